#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace ui {

class TextView;

// Posted with the view (a std::shared_ptr<TextView>) as the object.
inline constexpr const char* kTextViewTextDidBeginEditingNotification =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification =
    "UITextViewTextDidEndEditingNotification";

// All optional; held weakly.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  // `range` in UTF-16 units; "\n" for the return key, which a text view types.
  virtual bool textViewShouldChangeText(TextView&, TextRange range, const std::string& replacement) {
    (void)range;
    (void)replacement;
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
};

// Editable text on several lines, wrapped to the width inside the container
// inset. Changes by the user are offered to the delegate, made, then told to
// the delegate (textViewDidChange) and the text-did-change notification;
// setText tells neither, but the text observers (the platform's key-value
// observation of "text") hear of it.
class TextView : public View, public TextEditor {
  UI_CLASS(TextView, View)

 public:
  // The platform's default inset, and the padding each line keeps at both ends.
  static constexpr EdgeInsets kDefaultContainerInset{8, 0, 8, 0};
  static constexpr double kLineFragmentPadding = 5;

  TextView();
  explicit TextView(const Rect& frame);
  ~TextView() override;

  void setText(const std::string& text);
  using TextObserver = std::function<void(const std::string& text)>;
  using ObserverId = std::uint64_t;
  ObserverId addTextObserver(TextObserver observer);
  void removeTextObserver(ObserverId id);

  const Font& font() const { return font_; }
  virtual void setFont(const Font& font) {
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
  const EdgeInsets& textContainerInset() const { return inset_; }
  virtual void setTextContainerInset(const EdgeInsets& inset) {
    inset_ = inset;
    setNeedsDisplay();
  }
  const Color& tintColor() const { return tintColor_; }
  void setTintColor(const Color& color) {
    tintColor_ = color;
    setNeedsDisplay();
  }

  // Not editable: no keyboard, no typing.
  bool isEditable() const { return editable_; }
  virtual void setEditable(bool editable);
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }

  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<TextViewDelegate>& delegate) { delegate_ = delegate; }

  bool isEditing() const { return editing_; }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // The text as laid out inside the inset and padding.
  TextLayout textLayout() const;
  // Where the text lines start, in the view's bounds.
  Point textOrigin() const;

  // A tap starts editing (touches on a view that cannot edit go up the chain).
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void drawContent(Canvas& canvas) const override;

 private:
  // Nothing changes while the view is not editable.
  bool allowsTextChange(TextRange range, const std::string& replacement) override;
  void userChangedText() override;
  void editedTextNeedsDisplay() override { setNeedsDisplay(); }
  std::shared_ptr<TextView> self();

  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::black();
  Color tintColor_ = Color::hex(0x007AFF);
  TextAlignment alignment_ = TextAlignment::Left;
  EdgeInsets inset_ = kDefaultContainerInset;
  bool editable_ = true;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  std::weak_ptr<TextViewDelegate> delegate_;
  bool editing_ = false;
  std::vector<std::pair<ObserverId, TextObserver>> observers_;
  ObserverId nextObserver_ = 1;
};

}  // namespace ui
