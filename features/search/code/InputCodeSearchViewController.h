#pragma once

#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "features/search/code/RVX_BarcodeTextField.h"

// Typing a book's barcode instead of scanning it: 13 digit boxes and
// "搜索", which opens the code result for a code of 13 digits beginning
// 9787. Main thread only.
class InputCodeSearchViewController : public BaseViewController {
  UI_CLASS(InputCodeSearchViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "输入条形码";
  static constexpr const char* kInvalidText = "请输入正确的图书条形码";
  static constexpr const char* kResultScreen = "CodeResultViewController";

  void viewDidLoad() override;
  void searchBtnClick();
  static bool validateBookBarcode(const std::string& text);

  const std::shared_ptr<RVX_BarcodeTextField>& fieldCode() const { return fieldCode_; }
  const std::shared_ptr<ui::Button>& searchButton() const { return searchButton_; }

 private:
  std::shared_ptr<RVX_BarcodeTextField> fieldCode_;
  std::shared_ptr<ui::Button> searchButton_;
};
