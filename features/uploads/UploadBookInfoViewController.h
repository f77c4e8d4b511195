#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "features/uploads/UploadInfoModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// The book information form: the textbook name, its edition, grade with
// term, subject and textbook year, checked in that order, then a new answer
// record goes to the cover step (type 1) with the barcode the caller gave,
// if any. Main thread only.
class UploadBookInfoViewController : public BaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
  UI_CLASS(UploadBookInfoViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "书籍信息";
  static constexpr const char* kNameRow = "课本名称";
  static constexpr const char* kVersionRow = "配套版本";
  static constexpr const char* kGradeRow = "年级";
  static constexpr const char* kSubjectRow = "科目";
  static constexpr const char* kYearRow = "课本年份";
  static constexpr const char* kNotSet = "未设置";
  static constexpr const char* kNamePlaceholder = "请输入课本名称";
  static constexpr const char* kNextTitle = "下一步";
  static constexpr const char* kCellIdentifier = "UploadBookInfoViewControllerCell";
  static constexpr std::size_t kNameLimit = 20;  // UTF-16 units

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void setupDataSource();
  void setupUI();
  std::optional<std::string> getSubTitleWithTitle(const std::string& title) const;
  static std::uint64_t getSelectInfoTypeWithTitle(const std::string& title);
  void nextBtnClick();
  // The first failing check's text, none when the form is complete.
  std::optional<std::string> failedCheck() const;
  void textFieldTextDidChange();
  // The text's first `limit` UTF-16 units, never splitting a character.
  static std::string cutName(const std::string& text, std::size_t limit = kNameLimit);

  const std::shared_ptr<ui::TextField>& textField();
  const std::shared_ptr<UploadInfoModel>& infoModel() const { return infoModel_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::optional<std::string>& barCode() const { return barCode_; }
  void setBarCode(std::optional<std::string> code) { barCode_ = std::move(code); }

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int) override { return 10; }
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, int) override { return 0.1; }

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::vector<std::string>> titleGroupDataSource_;
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<UploadInfoModel> infoModel_;
  std::optional<std::string> barCode_;
  fnd::ObserverRegistration textObserver_;
};
