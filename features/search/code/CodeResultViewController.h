#pragma once

#include <memory>
#include <string>

#include "features/search/common/AnswerListViewController.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

// The answers found for one book barcode, under a count header. Scan mode
// (after the scanner) offers "重扫" and goes back straight to the search
// tab; typed mode (after the code input) has a field with the code to
// search another one in place. Without answers a picture invites the user
// to submit the book, which opens the cover upload. Main thread only.
class CodeResultViewController : public AnswerListViewController, public ui::TextFieldDelegate {
  UI_CLASS(CodeResultViewController, AnswerListViewController)

 public:
  static constexpr std::uint64_t kScanPosition = 6;
  static constexpr std::uint64_t kTypedPosition = 7;
  static constexpr double kSectionHeaderHeight = 30;
  static constexpr const char* kRescanTitle = "重扫";
  static constexpr const char* kCountFormatBefore = "共找到";
  static constexpr const char* kCountFormatAfter = "本书";
  static constexpr const char* kWrongLengthText = "请输入正确的条形码";
  static constexpr const char* kSubmitTitle = "提交";
  static constexpr const char* kSubmitHint = "或提交这本书的信息给舟舟,让舟舟帮你找";
  static constexpr std::size_t kCodeLength = 13;
  // `setType:` of the cover upload when it comes from a search without result.
  static constexpr int kUploadFromNoResult = 2;

  bool fromScanSearch() const { return fromScanSearch_; }
  void setFromScanSearch(bool fromScan) { fromScanSearch_ = fromScan; }
  const std::string& codeString() const { return codeString_; }
  void setCodeString(std::string code) { codeString_ = std::move(code); }

  void viewDidLoad() override;
  // Scan mode goes back to the root of the stack, past the scanner.
  void backBtnClick(ui::Control* sender) override;

  void createNav();
  void tableViewReloadData();
  void rightSearch();
  void requestBookList();
  void rightBtnClick();
  void noResultSubmitBtnClick();

  const std::shared_ptr<ZoneSelfAnswer>& requestAnswer() const { return requestAnswer_; }
  const std::shared_ptr<ZoneSelfAnswerList>& requestList() const { return requestList_; }
  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  const std::shared_ptr<ui::ImageView>& noResultView();
  const std::shared_ptr<ui::ImageView>& existingNoResultView() const { return noResultView_; }
  const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

 private:
  void setupUI();

  bool fromScanSearch_ = false;
  std::string codeString_;
  std::shared_ptr<ZoneSelfAnswer> requestAnswer_;
  std::shared_ptr<ZoneSelfAnswerList> requestList_ = std::make_shared<ZoneSelfAnswerList>();
  std::shared_ptr<ui::ImageView> noResultView_;
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<ui::View> countHeader_;
  std::shared_ptr<ui::Label> countLabel_;
};
