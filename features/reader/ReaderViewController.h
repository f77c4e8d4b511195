#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "features/search/common/SearchScreens.h"
#include "features/reader/RVX_ReaderView.h"
#include "models/book/ZoneAnswers.h"
#include "platform/foundation/NotificationCenter.h"

// The answer reader screen: hosts the reader view and loads the answer's
// page list. Every list opens it the same way: make it by class name, give
// it the answer (setModel), push it. The list the answer came with is shown
// at once when it was loaded for the user now signed in (or for nobody in
// particular); otherwise the list is asked for again (110023), as it is
// after every change of sign-in. Landscape turns the screen's own view by
// 90 degrees and hides the status bar. Main thread only.
class ReaderViewController : public BaseViewController, public AnswerReaderScreen {
  UI_CLASS(ReaderViewController, BaseViewController)

 public:
  // Registers the screen under its class name (replacing what was there).
  static void registerScreen();

  ReaderViewController();
  ~ReaderViewController() override;

  std::shared_ptr<ZoneSelfAnswer> model() const override { return model_; }
  // May come before the view exists; decides whether the page list is asked for.
  void setModel(std::shared_ptr<ZoneSelfAnswer> answer) override;
  const std::vector<std::string>& dataSource() const { return dataSource_; }
  // Null until the view is loaded.
  std::shared_ptr<RVX_ReaderView> readerView() const { return readerView_.lock(); }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void convertDataSource();
  void setupReaderViewData();
  void answerPathListAndAnswerDetailRequest();
  void setupPortrait();
  void setupLanscape();

 private:
  void uploadFinishNotification(const fnd::Notification& notification);
  void loginNotification(const fnd::Notification& notification);

  std::shared_ptr<ZoneSelfAnswer> model_;
  std::vector<std::string> dataSource_;
  bool hasDataSource_ = false;
  std::weak_ptr<RVX_ReaderView> readerView_;
  std::vector<fnd::NotificationCenter::Token> tokens_;
};
