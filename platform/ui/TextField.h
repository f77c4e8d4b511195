#pragma once

#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextMeasurer.h"

namespace ui {

class TextField;

// Posted with the field (a std::shared_ptr<TextField>) as the object.
inline constexpr const char* kTextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

// Same values as the platform's.
enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// All optional; held weakly (usually the screen).
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // `range` in UTF-16 units of the current text (marked text included).
  virtual bool textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) {
    (void)range;
    (void)replacement;
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// One line of editable text.
//
// A tap on the field, or becomeFirstResponder, starts editing (if the
// delegate agrees) and shows the keyboard; resigning ends it. Typing arrives
// through TextInput: each change the user makes is first offered to the
// delegate's shouldChangeCharacters, then made, then announced by the
// editing-changed control event and the text-did-change notification.
// setText changes the text without asking or announcing, as on the platform.
class TextField : public Control, public TextEditor {
  UI_CLASS(TextField, Control)

 public:
  TextField();
  explicit TextField(const Rect& frame);
  ~TextField() override;

  // Ends any composition; the cursor goes to the end.
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
  }
  // The platform's placeholder grey until set.
  const Color& placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const Color& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
  }

  const Font& font() const { return font_; }
  void setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
  }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
  }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
  }
  // The caret is drawn in the tint colour (Control::tintColor).

  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style);
  // Stretched over the field, in place of the border.
  const ImagePtr& background() const { return background_; }
  void setBackground(ImagePtr image) {
    background_ = std::move(image);
    setNeedsDisplay();
  }

  // Accessory views at the ends, vertically centred, keeping their size.
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode mode);
  // Shown (with text only) before the right view.
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode);
  // The clear button (a Control; a tap calls clear()).
  const std::shared_ptr<Control>& clearButton() const { return clearButton_; }
  // Empties the field as the user would, if the delegate's shouldClear agrees.
  void clear();
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }

  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  // Drawn as bullets.
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
  }
  // Shrinks the font, down to minimumFontSize, until the text fits the width.
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
  }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double size) {
    minimumFontSize_ = size;
    setNeedsDisplay();
  }

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }

  bool isEditing() const { return editing_; }

  // Editing starts only when enabled and the delegate agrees.
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // The return key asks the delegate's shouldReturn instead of typing.
  void insertText(const std::string& text) override;

  // Layout of the parts, in the field's bounds.
  Rect borderRect() const { return bounds(); }
  Rect textRect() const;
  Rect leftViewRect() const;
  Rect rightViewRect() const;
  Rect clearButtonRect() const;
  // The text as drawn: bullets when secure.
  std::string displayText() const;
  // The font the text is drawn in, after any shrinking.
  Font displayFont() const;

  void layoutSubviews() override;
  void drawContent(Canvas& canvas) const override;

 protected:
  void endTracking(const Touch& touch, const Event& event) override;

 private:
  bool allowsTextChange(TextRange range, const std::string& replacement) override;
  void userChangedText() override;
  void editedTextNeedsDisplay() override { setNeedsDisplay(); }
  bool showsFor(TextFieldViewMode mode) const;
  void updateAccessories();
  std::shared_ptr<TextField> self();

  std::string placeholder_;
  Color placeholderColor_ = Color::gray(0.7);
  Font font_;
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  ImagePtr background_;
  std::shared_ptr<View> leftView_;
  std::shared_ptr<View> rightView_;
  std::shared_ptr<Control> clearButton_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
  TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  bool clearsOnBeginEditing_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  bool secure_ = false;
  bool adjustsFontSize_ = false;
  double minimumFontSize_ = 0;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
};

}  // namespace ui
