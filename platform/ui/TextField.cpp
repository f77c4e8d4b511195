/*
 * Draws and edits a single line of text with optional side views, a clear button and bullets for
 * secure text. Typed input runs through TextEditor, which calls back allowsTextChange() and
 * userChangedText() to reach the delegate, control targets and notification center.
 * updateAccessories() decides which accessories are hidden and the rect methods read those flags,
 * so it must run after a change of mode, text or editing state. Font fitting, tap handling and
 * drawing all start from textRect(), which keeps their idea of the available width the same.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kClearButtonGap = 5;
constexpr double kCaretWidth = 2;
// Three bytes in UTF-8. Tap handling and drawing cut bullet strings at characters * 3, so another
// symbol must keep that length or change them too.
const char* const kBullet = "\xE2\x80\xA2";  // U+2022

// The grey round button with a cross that empties the field.
class TextFieldClearButton : public Control {
  UI_CLASS(TextFieldClearButton, Control)

 public:
  using Control::Control;
  void drawContent(Canvas& canvas) const override {
    Rect b = bounds();
    // The smaller side sets the diameter, so the button stays round in any frame. At 19 by 19 each
    // arm of the cross reaches 3.8 from the center.
    double d = std::min(b.width(), b.height());
    Rect circle{b.midX() - d / 2, b.midY() - d / 2, d, d};
    canvas.fillEllipse(circle, Color::gray(isHighlighted() ? 0.45 : 0.7));
    double arm = d * 0.2;
    Point c = circle.center();
    canvas.strokeLine({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, Color::white(), 1.5);
    canvas.strokeLine({c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, Color::white(), 1.5);
  }
};

double horizontalPadding(TextBorderStyle style) { return style == TextBorderStyle::None ? 0 : 7; }

}  // namespace

TextField::TextField() : TextField(Rect{}) {}

TextField::TextField(const Rect& frame) : Control(frame) {
  clearButton_ = std::make_shared<TextFieldClearButton>(Rect{0, 0, kClearButtonSize, kClearButtonSize});
  clearButton_->setHidden(true);
  // The field is looked up from the button's parent at tap time. Capturing a shared_ptr to it
  // would make a cycle, since the field owns the button.
  clearButton_->addTarget(
      [](Control& button) {
        if (auto field = std::dynamic_pointer_cast<TextField>(button.superview())) field->clear();
      },
      ControlEvent::TouchUpInside);
  addSubview(clearButton_);
  setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

TextField::~TextField() {
  // A field destroyed while editing has not gone through resignFirstResponder(), so the keyboard
  // is taken down here.
  if (editing_) Keyboard::shared().hide(*this);
}

// Empty when no shared_ptr holds the field, as in its constructor and destructor.
std::shared_ptr<TextField> TextField::self() {
  return std::static_pointer_cast<TextField>(Responder::weak_from_this().lock());
}

// A change by the program: no delegate question, no event. The accessories still need updating
// because the clear button depends on the text being non-empty.
void TextField::setText(const std::string& text) {
  resetText(text);
  updateAccessories();
}

void TextField::setBorderStyle(TextBorderStyle style) {
  setNeedsDisplay();
  borderStyle_ = style;
  setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  updateAccessories();
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
  updateAccessories();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
  leftViewMode_ = mode;
  updateAccessories();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
  rightViewMode_ = mode;
  updateAccessories();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
  clearButtonMode_ = mode;
  updateAccessories();
}

bool TextField::showsFor(TextFieldViewMode mode) const {
  switch (mode) {
    case TextFieldViewMode::Never:
      return false;
    case TextFieldViewMode::WhileEditing:
      return editing_;
    case TextFieldViewMode::UnlessEditing:
      return !editing_;
    case TextFieldViewMode::Always:
      return true;
  }
  return false;
}

void TextField::updateAccessories() {
  if (leftView_) leftView_->setHidden(!showsFor(leftViewMode_));
  if (rightView_) rightView_->setHidden(!showsFor(rightViewMode_));
  // The mode alone is not enough: with no text there is nothing to clear, so the button stays
  // hidden even for Always.
  clearButton_->setHidden(!(showsFor(clearButtonMode_) && !text_.empty()));
  setNeedsLayout();
}

Rect TextField::leftViewRect() const {
  if (!leftView_) return {};
  // Only the size is taken from the view and the position is computed here, so repeated layouts
  // give the same result.
  Size s = leftView_->bounds().size;
  return {0, (bounds().height() - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRect() const {
  if (!rightView_) return {};
  Size s = rightView_->bounds().size;
  return {bounds().width() - s.width, (bounds().height() - s.height) / 2, s.width, s.height};
}

Rect TextField::clearButtonRect() const {
  // A visible right view pushes the button inward. In a field 200 wide its left edge is at 200 - 5
  // - 19 = 176, or at 146 beside a right view 30 wide.
  double right = rightView_ && !rightView_->isHidden() ? rightViewRect().minX() : bounds().width();
  return {right - kClearButtonGap - kClearButtonSize, (bounds().height() - kClearButtonSize) / 2,
          kClearButtonSize, kClearButtonSize};
}

Rect TextField::textRect() const {
  double pad = horizontalPadding(borderStyle_);
  // A visible left view replaces the padding instead of adding to it.
  double left = leftView_ && !leftView_->isHidden() ? leftViewRect().maxX() : pad;
  double right = bounds().width() - pad;
  // The button already stands left of any visible right view, so its edge alone bounds the text.
  if (!clearButton_->isHidden()) {
    right = clearButtonRect().minX();
  } else if (rightView_ && !rightView_->isHidden()) {
    right = rightViewRect().minX();
  }
  // In a field narrower than its accessories the width stops at zero rather than going negative.
  return {left, 0, std::max(0.0, right - left), bounds().height()};
}

void TextField::layoutSubviews() {
  if (leftView_) leftView_->setFrame(leftViewRect());
  if (rightView_) rightView_->setFrame(rightViewRect());
  clearButton_->setFrame(clearButtonRect());
}

// Secure text gets one bullet per code point, not per byte: a two-byte letter shows as one bullet.
std::string TextField::displayText() const {
  if (!secure_) return text_;
  std::string bullets;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // One bullet per character: count the lead bytes only.
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) bullets += kBullet;
  }
  return bullets;
}

Font TextField::displayFont() const {
  if (!adjustsFontSize_ || text_.empty()) return font_;
  double width = textRect().width();
  std::string shown = displayText();
  Font font = font_;
  // A floor of at least 1 makes the loop end even when no minimum is set.
  double floor = minimumFontSize_ > 0 ? minimumFontSize_ : 1;
  while (font.pointSize() > floor && textMeasurer().advance(shown, font) > width) {
    // Steps down by half a point and lands exactly on the floor. If the text is still too wide
    // there, drawContent() shows only part of it.
    font = font.withSize(std::max(floor, font.pointSize() - 0.5));
  }
  return font;
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!isEnabled()) return false;
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  // Holds the field alive through the callbacks below, which may drop the last other reference.
  auto keep = self();
  {
    // The handoff lasts just for this block: it covers taking first responder and showing the
    // keyboard, and is over before the delegate is told.
    Keyboard::Handoff handoff;
    if (!Control::becomeFirstResponder()) return false;
    // Must precede updateAccessories(), which reads it for the WhileEditing and UnlessEditing
    // modes.
    editing_ = true;
    // Clearing here asks no delegate and sends no change event. The cursor is placed afterwards,
    // so it lands at 0 in the emptied text.
    if (clearsOnBeginEditing_) text_.clear();
    placeCursorAtEnd();
    updateAccessories();
    Keyboard::shared().show(keep, window(), keyboardType_, returnKeyType_, secure_);
  }
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(ControlEvent::EditingDidBegin);
  fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, keep);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  // A forced resignation skips the delegate's veto.
  if (!Responder::forcingResignation()) {
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  }
  auto keep = self();
  if (!Control::resignFirstResponder()) return false;
  // Leaving the field keeps what the input method had composed.
  if (marked_) unmarkText();
  // Cleared only after a kept composition has been reported, so its EditingChanged comes before
  // EditingDidEnd.
  editing_ = false;
  updateAccessories();
  Keyboard::shared().hide(*this);
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(ControlEvent::EditingDidEnd);
  fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, keep);
  return true;
}

bool TextField::allowsTextChange(TextRange range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->textFieldShouldChangeCharacters(*this, range, replacement);
}

void TextField::userChangedText() {
  setNeedsDisplay();
  // A target or observer may release the field while it is being told, so it is held until the
  // last post.
  auto keep = self();
  updateAccessories();
  sendActions(ControlEvent::EditingChanged);
  fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, keep);
}

void TextField::insertText(const std::string& text) {
  // Only a string that is exactly one newline counts as the return key. It never enters the text,
  // and it does not itself end editing here.
  if (text == "\n") {
    auto d = delegate();
    if (!d || d->textFieldShouldReturn(*this)) sendActions(ControlEvent::EditingDidEndOnExit);
    return;
  }
  TextEditor::insertText(text);
}

void TextField::clear() {
  // The delegate is asked even when the field is empty. This question stands in for
  // allowsTextChange(), which is not called.
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
  if (text_.empty()) return;
  text_.clear();
  marked_.reset();
  selection_ = {};
  userChangedText();
}

void TextField::endTracking(const Touch& touch, const Event& event) {
  Control::endTracking(touch, event);
  if (!isTouchInside()) return;
  if (!isFirstResponder()) {
    // The tap that starts editing leaves the cursor at the end; only later taps place it.
    becomeFirstResponder();
    return;
  }
  // While composing, the cursor belongs to the input method, so taps do not move it.
  if (marked_) return;
  // A tap in the text puts the cursor at the nearest character boundary.
  Rect r = textRect();
  double x = touch.locationInView(this).x - r.x();
  std::string shown = displayText();
  Font font = displayFont();
  std::size_t best = 0;
  // Position 0 is the first candidate. Later ones must be strictly closer, so a tie keeps the
  // earlier boundary.
  double bestDistance = std::abs(x);
  std::size_t pos = 0;
  std::size_t units = 0;
  std::size_t characters = 0;
  while (pos < text_.size()) {
    std::size_t before = pos;
    // Steps over one whole UTF-8 character, so the cursor cannot land inside its bytes.
    do {
      ++pos;
    } while (pos < text_.size() && (static_cast<unsigned char>(text_[pos]) & 0xC0) == 0x80);
    // The cursor counts UTF-16 units, not characters: a four-byte emoji adds 2.
    units += utf16Length(text_.substr(before, pos - before));
    ++characters;
    // The whole prefix is measured each time, just as drawContent() does for the cursor, so both
    // agree on where a boundary lies.
    double advance = secure_ ? textMeasurer().advance(std::string_view(shown).substr(0, characters * 3), font)
                             : textMeasurer().advance(std::string_view(text_).substr(0, pos), font);
    // With boundaries at 0, 10 and 20, a tap at 14 has distances 14, 4 and 6 and picks the one at
    // 10.
    if (std::abs(x - advance) < bestDistance) {
      bestDistance = std::abs(x - advance);
      best = units;
    }
  }
  selection_ = {best, 0};
}

void TextField::drawContent(Canvas& canvas) const {
  Rect b = bounds();
  // A background image replaces the border and its fill altogether.
  if (background_) {
    canvas.drawImage(*background_, b);
  } else {
    switch (borderStyle_) {
      case TextBorderStyle::None:
        break;
      case TextBorderStyle::Line:
        // Half a point inward keeps the one-point stroke, centered on its path, inside the bounds.
        canvas.strokeRect(b.inset(0.5, 0.5), Color::black(), 1);
        break;
      case TextBorderStyle::Bezel:
        canvas.strokeRect(b.inset(0.5, 0.5), Color::gray(0.5), 1);
        break;
      case TextBorderStyle::RoundedRect:
        // The rounded style comes with its own white fill.
        canvas.fillRoundedRect(b, 5, Color::white());
        canvas.strokeRoundedRect(b.inset(0.25, 0.25), 5, Color::gray(0.8), 0.5);
        break;
    }
  }

  Rect r = textRect();
  Font font = displayFont();
  double lineHeight = font.lineHeight();
  double y = r.y() + (r.height() - lineHeight) / 2;
  bool showPlaceholder = text_.empty();
  std::string shown = showPlaceholder ? placeholder_ : displayText();
  double width = textMeasurer().advance(shown, font);

  // Display offsets of the cursor and the marked text (bullets count as characters).
  auto advanceTo = [&](std::size_t index16) {
    // The placeholder is not text, so the cursor stays at its start.
    if (showPlaceholder) return 0.0;
    std::size_t bytes = byteOffsetOfUtf16(text_, index16);
    if (!secure_) return textMeasurer().advance(std::string_view(text_).substr(0, bytes), font);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++characters;
    }
    return textMeasurer().advance(std::string_view(shown).substr(0, characters * 3), font);
  };

  double x = r.x();
  if (width <= r.width()) {
    if (alignment_ == TextAlignment::Center) x += (r.width() - width) / 2;
    if (alignment_ == TextAlignment::Right) x += r.width() - width;
  } else if (editing_) {
    // Too long to show whole: keep the cursor in sight.
    double caret = advanceTo(selection_.location);
    // With room for 100 and the caret at 130, the limit is 98, so the text moves left by 32 and
    // the caret sits at the right edge.
    if (caret > r.width() - kCaretWidth) x -= caret - (r.width() - kCaretWidth);
  }

  // Paired with restore() below, so the clip that keeps long text off the accessories does not
  // outlive this drawing.
  canvas.save();
  canvas.clipRect(r.inset(0, 0));
  if (!shown.empty()) canvas.drawText(shown, {x, y}, font, showPlaceholder ? placeholderColor_ : textColor_);
  // The composition is underlined, in bullets too, since advanceTo() measures what is displayed.
  if (marked_ && !showPlaceholder) {
    double from = x + advanceTo(marked_->location);
    double to = x + advanceTo(marked_->end());
    canvas.strokeLine({from, y + lineHeight}, {to, y + lineHeight}, textColor_, 1);
  }
  if (editing_) {
    double cx = x + advanceTo(selection_.location);
    // Text that exactly fills the width puts the caret at the right edge, where the clip would
    // hide it; the limit pulls it back by its own width.
    canvas.fillRect({std::min(cx, r.maxX() - kCaretWidth), y + 1, kCaretWidth, lineHeight - 2}, tintColor());
  }
  canvas.restore();
}

}  // namespace ui
