#pragma once

#include <memory>

#include "features/adverts/AdvertBaseViewController.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/TableView.h"

// The base of the search's answer lists (the code results, the hot answers
// and the search results): a row a displayed row, an advert row drawn and
// tapped as the advert base does, every other row an answer cell whose tap
// opens the answer in the reader. Main thread only.
class AnswerListViewController : public AdvertBaseViewController {
  UI_CLASS(AnswerListViewController, AdvertBaseViewController)

 public:
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  // A tapped answer just before the reader opens it; the default leaves it as it is.
  virtual void answerWillOpen(ZoneSelfAnswer&) {}
};
