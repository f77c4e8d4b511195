/*
 * Runs the editing session of a text view and draws its wrapped text and caret. A finished tap
 * leads to becomeFirstResponder, which asks the delegate, takes focus, shows the keyboard and then
 * announces the start; resignFirstResponder undoes this in a similar order. User edits are cleared
 * by allowsTextChange beforehand and announced by userChangedText afterwards. The shared editing_
 * flag decides whether the caret is drawn and whether destruction must hide the keyboard.
 */
#include "platform/ui/TextView.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Window.h"

namespace ui {

TextView::TextView() : TextView(Rect{}) {}

TextView::TextView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

TextView::~TextView() {
  if (editing_) Keyboard::shared().hide(*this);
}

// Null when no shared_ptr owns the view, as during construction or destruction.
std::shared_ptr<TextView> TextView::self() {
  return std::static_pointer_cast<TextView>(Responder::weak_from_this().lock());
}

void TextView::setText(const std::string& text) {
  resetText(text);
  // Looping over a copy lets an observer add or remove observers during the call. One removed
  // midway is still called this round; one added waits for the next change.
  auto observers = observers_;
  for (const auto& [id, observer] : observers) observer(text_);
}

TextView::ObserverId TextView::addTextObserver(TextObserver observer) {
  ObserverId id = nextObserver_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void TextView::removeTextObserver(ObserverId id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void TextView::setEditable(bool editable) {
  setNeedsDisplay();
  editable_ = editable;
  if (!editable && isFirstResponder()) resignFirstResponder();
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!editable_) return false;
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  // Keeps the view alive if a callback below drops the last outside reference.
  auto keep = self();
  {
    // The inner braces end the handoff before the delegate and the notification hear of the
    // change.
    Keyboard::Handoff handoff;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    placeCursorAtEnd();
    Keyboard::shared().show(keep, window(), keyboardType_, returnKeyType_);
  }
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  fnd::NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, keep);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  // A forced resignation skips the delegate's veto.
  if (!Responder::forcingResignation()) {
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
  }
  auto keep = self();
  if (!View::resignFirstResponder()) return false;
  // Runs while editing_ is still true and before the keyboard is told to hide.
  if (marked_) unmarkText();
  editing_ = false;
  Keyboard::shared().hide(*this);
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  fnd::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, keep);
  return true;
}

bool TextView::allowsTextChange(TextRange range, const std::string& replacement) {
  if (!editable_) return false;
  auto d = delegate();
  return !d || d->textViewShouldChangeText(*this, range, replacement);
}

void TextView::userChangedText() {
  setNeedsDisplay();
  auto keep = self();
  if (auto d = delegate()) d->textViewDidChange(*this);
  fnd::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, keep);
}

Point TextView::textOrigin() const { return {inset_.left + kLineFragmentPadding, inset_.top}; }

TextLayout TextView::textLayout() const {
  TextLayoutOptions options;
  options.font = font_;
  options.color = textColor_;
  // A 320-wide view with the default inset wraps at 320 - 0 - 0 - 10 = 310. The floor of 1 keeps a
  // very narrow view from giving a zero or negative width. drawContent repeats this sum, and the
  // two must agree or the caret leaves the text.
  options.maxWidth = std::max(1.0, bounds().width() - inset_.left - inset_.right - 2 * kLineFragmentPadding);
  return layoutText(text_, options);
}

void TextView::touchesBegan(const TouchSet& touches, const Event& event) {
  if (!editable_) View::touchesBegan(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!editable_) {
    View::touchesEnded(touches, event);
    return;
  }
  becomeFirstResponder();
}

void TextView::drawContent(Canvas& canvas) const {
  Point origin = textOrigin();
  double width = std::max(1.0, bounds().width() - inset_.left - inset_.right - 2 * kLineFragmentPadding);
  TextLayout layout = textLayout();
  if (!text_.empty()) canvas.drawText(layout, origin, width, alignment_);
  if (!editing_) return;
  // The caret ends the text before the cursor laid out the same way.
  TextLayoutOptions options;
  options.font = font_;
  options.maxWidth = width;
  // The cursor counts UTF-16 units but substr counts bytes: in UTF-8 "éa", location 1 is byte 2.
  std::string before = text_.substr(0, byteOffsetOfUtf16(text_, selection_.location));
  TextLayout upTo = layoutText(before, options);
  double lineHeight = font_.lineHeight();
  double x = origin.x;
  double y = origin.y;
  if (!upTo.lines.empty()) {
    const TextLine& last = upTo.lines.back();
    x += last.width;
    y += last.y;
    // After "ab\n" the caret belongs on the next line, so x returns to the left edge and y drops
    // by one line height.
    if (!before.empty() && before.back() == '\n') {
      x = origin.x;
      y += last.height;
    }
  }
  // Trimmed by 1 at top and bottom: a line height of 14 gives a caret 12 tall.
  canvas.fillRect({x, y + 1, 2, lineHeight - 2}, tintColor_);
}

}  // namespace ui
