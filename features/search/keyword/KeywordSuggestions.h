#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// The live keyword suggestions under a search field, shared by the keyword
// search and the keyword results: a dimmed panel over the screen's list
// with the suggestions of the search server for the text typed so far.
//
// Every request carries the next request index, which the server echoes; a
// reply is shown only when its index is above the one on display, so a late
// reply to an older text never replaces newer suggestions. While a Chinese
// input method is composing, nothing is asked until the text is committed.
// Main thread only; the screen owns it.
class KeywordSuggestions : public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public std::enable_shared_from_this<KeywordSuggestions> {
 public:
  static constexpr const char* kChineseLanguage = "zh-Hans";
  static constexpr double kMaskAlpha = 0.4;

  // What a tapped suggestion does (the screen's search runs with it); the
  // panel hides afterwards.
  using Choose = std::function<void(const std::string& suggestion)>;

  // The panel, hidden, at (0, top) over the rest of `screenView`, following
  // the text changes of `field`.
  static std::shared_ptr<KeywordSuggestions> setupKeyWordTableView(const std::shared_ptr<ui::View>& screenView,
                                                                   double top,
                                                                   const std::shared_ptr<ui::TextField>& field,
                                                                   Choose choose);
  ~KeywordSuggestions() override = default;
  KeywordSuggestions(const KeywordSuggestions&) = delete;
  KeywordSuggestions& operator=(const KeywordSuggestions&) = delete;

  void textFieldTextDidChange(const fnd::Notification& notification);
  // An empty text hides the panel and asks nothing.
  void keyWordListRequest(const std::string& text);
  // A reply: the suggestions joined by "|" and the index the server echoed.
  void applyKeywordSuggestions(const std::string& joined, std::int64_t index);
  void keyWordTableViewReloadData(std::int64_t index);
  void hide();

  const std::shared_ptr<ui::TableView>& keyWordTableView() const { return keyWordTableView_; }
  const std::shared_ptr<ui::View>& keyWordMaskView() const { return keyWordMaskView_; }
  std::int64_t keyWordListRequestIndex() const { return keyWordListRequestIndex_; }
  std::int64_t currentKeyWordListIndex() const { return currentKeyWordListIndex_; }
  const std::vector<std::string>& keyWordDataSource() const { return keyWordDataSource_; }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  KeywordSuggestions() = default;

  std::weak_ptr<ui::TextField> field_;
  Choose choose_;
  std::shared_ptr<ui::View> keyWordMaskView_;
  std::shared_ptr<ui::TableView> keyWordTableView_;
  std::int64_t keyWordListRequestIndex_ = 0;
  std::int64_t currentKeyWordListIndex_ = -1;
  std::vector<std::string> keyWordDataSource_;
  fnd::ObserverRegistration observer_;
};
