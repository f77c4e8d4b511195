#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// A barcode field drawn as a row of 13 single-digit boxes over an invisible
// text field. It takes digits only and never more than 13: a paste is
// filtered and cut, and the boxes are drawn again from the text after every
// change. A tap anywhere on it opens the number pad. Main thread only.
class RVX_BarcodeTextField : public ui::View {
  UI_CLASS(RVX_BarcodeTextField, View)

 public:
  static constexpr std::size_t kLength = 13;

  explicit RVX_BarcodeTextField(const ui::Rect& frame = {});

  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  const std::vector<std::shared_ptr<ui::Label>>& labelArray() const { return labelArray_; }
  const std::shared_ptr<ui::Button>& coverBtn() const { return coverBtn_; }
  const std::string& text() const { return textField_->text(); }

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void clearText();
  void coverBtnClick();

  void layoutSubviews() override;

  // The change a typed or pasted text makes: whether it may go through as it
  // is; otherwise the field's new text is set here (digits only, cut).
  bool shouldChangeCharacters(ui::TextRange range, const std::string& replacement);

 private:
  class Delegate;
  void updateBoxes();

  std::shared_ptr<ui::TextField> textField_;
  std::vector<std::shared_ptr<ui::Label>> labelArray_;
  std::shared_ptr<ui::Button> coverBtn_;
  std::shared_ptr<Delegate> delegate_;
};
