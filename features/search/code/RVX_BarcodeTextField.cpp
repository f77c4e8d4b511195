/*
 * Shows the contents of a hidden text field as one digit per label, with a button on top that
 * catches the taps. Typing goes to the inner field, whose delegate asks shouldChangeCharacters
 * before each change. An accepted change is made by the field itself and reaches updateBoxes
 * through the editing event; a corrected one is written by this view, which then redraws the boxes
 * itself. The field's text is the only stored value, and the labels are derived from it.
 */
#include "features/search/code/RVX_BarcodeTextField.h"

#include <algorithm>

#include "platform/ui/Image.h"

// The inner field's delegate. The field holds it weakly and only this view
// holds it strongly, so it never outlives the view it points back to.
class RVX_BarcodeTextField::Delegate : public ui::TextFieldDelegate {
 public:
  explicit Delegate(RVX_BarcodeTextField* owner) : owner_(owner) {}
  bool textFieldShouldChangeCharacters(ui::TextField&, ui::TextRange range, const std::string& replacement) override {
    return owner_->shouldChangeCharacters(range, replacement);
  }
  void textChanged() { owner_->updateBoxes(); }
  void coverTapped() { owner_->coverBtnClick(); }

 private:
  RVX_BarcodeTextField* owner_;
};

RVX_BarcodeTextField::RVX_BarcodeTextField(const ui::Rect& frame) : ui::View(frame) {
  textField_ = std::make_shared<ui::TextField>(bounds());
  textField_->setKeyboardType(ui::KeyboardType::NumberPad);
  textField_->setBackground(ui::Image::named("search_input_barcodebg"));
  // Text and caret are both made clear, because the labels draw the digits and the field's own
  // text would show through behind them.
  textField_->setTextColor(ui::Color::clear());
  textField_->setTintColor(ui::Color::clear());
  delegate_ = std::make_shared<Delegate>(this);
  textField_->setDelegate(delegate_);
  // Each change the field lets through is drawn into the boxes afterwards.
  std::weak_ptr<Delegate> weak = delegate_;
  textField_->addTarget(
      [weak](ui::Control&) {
        if (auto d = weak.lock()) d->textChanged();
      },
      ui::ControlEvent::EditingChanged);
  addSubview(textField_);

  for (std::size_t i = 0; i < kLength; ++i) {
    auto label = std::make_shared<ui::Label>();
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setUserInteractionEnabled(true);
    label->setFont(ui::Font::systemFont(18));
    label->setTextColor(ui::Color::hex(0x333333));
    addSubview(label);
    labelArray_.push_back(std::move(label));
  }
  // Added last so that it lies above the field and the labels: a tap then opens the keyboard
  // instead of placing a caret in the invisible text.
  coverBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, bounds());
  coverBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto d = weak.lock()) d->coverTapped();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(coverBtn_);
}

bool RVX_BarcodeTextField::becomeFirstResponder() { return textField_->becomeFirstResponder(); }

bool RVX_BarcodeTextField::resignFirstResponder() { return textField_->resignFirstResponder(); }

// The boxes are redrawn directly here, so clearing does not depend on an editing event being sent
// for a text set by code.
void RVX_BarcodeTextField::clearText() {
  textField_->setText("");
  updateBoxes();
}

void RVX_BarcodeTextField::coverBtnClick() {
  if (!textField_->isFirstResponder()) textField_->becomeFirstResponder();
}

// The width is shared equally between the boxes: at 325 points each is 25 wide, and the third
// (index 2) starts at 50. Field and cover are resized too, so taps are caught over the whole new
// area.
void RVX_BarcodeTextField::layoutSubviews() {
  const double w = bounds().width();
  const double h = bounds().height();
  textField_->setFrame(bounds());
  for (std::size_t i = 0; i < labelArray_.size(); ++i) {
    labelArray_[i]->setFrame({static_cast<double>(i) * w / kLength, 0, w / kLength, h});
  }
  coverBtn_->setFrame(bounds());
}

// Returning true lets the field make the change; returning false means the result is already set,
// and the field must not apply it again. With "978" in the field and "7-04" pasted at the end, the
// digits are "704", the text becomes "978704" and the answer is false.
bool RVX_BarcodeTextField::shouldChangeCharacters(ui::TextRange range, const std::string& replacement) {
  // The text holds digits only, so UTF-16 positions are byte positions.
  const std::string& old = textField_->text();
  // Both ends are held within the text, since substr throws when its start lies past the end.
  const std::size_t start = std::min(range.location, old.size());
  const std::size_t end = std::min(range.end(), old.size());
  std::string digits;
  std::copy_if(replacement.begin(), replacement.end(), std::back_inserter(digits),
               [](char c) { return c >= '0' && c <= '9'; });
  // A deletion has an empty replacement, which equals its own filtered copy, so it passes. With 13
  // digits present, replacing one by one gives 13 - 1 + 1 = 13 and passes; adding one gives 14 and
  // goes on to the cut.
  if (digits == replacement && old.size() - (end - start) + digits.size() <= kLength) return true;
  std::string text = old.substr(0, start) + digits + old.substr(end);
  // The cut is made at the end, so a digit inserted into a full field pushes out the last one.
  if (text.size() > kLength) text.resize(kLength);
  textField_->setText(text);
  updateBoxes();
  return false;
}

void RVX_BarcodeTextField::updateBoxes() {
  const std::string& text = textField_->text();
  // Boxes past the end of the text are emptied, which removes digits left over from a longer text.
  for (std::size_t i = 0; i < labelArray_.size(); ++i) {
    labelArray_[i]->setText(i < text.size() ? std::string(1, text[i]) : std::string());
  }
}
