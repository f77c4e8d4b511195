#include "platform/ui/Keyboard.h"

#include <algorithm>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

fnd::Duration animationDuration() {
  return std::chrono::duration_cast<fnd::Duration>(
      std::chrono::duration<double>(Keyboard::kAnimationDuration));
}

const Color kPanelColor = Color::hex(0xD1D5DB);
const Color kKeyColor = Color::white();
const Color kFunctionKeyColor = Color::hex(0xACB3BE);

void drawKey(Canvas& canvas, const Rect& key, const std::string& label, const Color& fill) {
  canvas.fillRoundedRect(key, 5, fill);
  if (label.empty()) return;
  Font font = Font::systemFont(label.size() > 1 ? 14 : 20);
  Size size = measureText(label, font);
  canvas.drawText(label, {key.midX() - size.width / 2, key.midY() - size.height / 2}, font, Color::black());
}

// The function keys are labelled in the input language: Chinese for pinyin, English otherwise.
void drawLetters(Canvas& canvas, const Rect& panel, ReturnKeyType returnKey, bool chinese) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const double gap = 6;
  const double keyWidth = (panel.width() - gap * 11) / 10;
  const double keyHeight = (panel.height() - gap * 5) / 4;
  for (int r = 0; r < 3; ++r) {
    std::string row = rows[r];
    double rowWidth = static_cast<double>(row.size()) * keyWidth + static_cast<double>(row.size() - 1) * gap;
    double x = panel.x() + (panel.width() - rowWidth) / 2;
    double y = panel.y() + gap + r * (keyHeight + gap);
    for (char c : row) {
      drawKey(canvas, {x, y, keyWidth, keyHeight}, std::string(1, c), kKeyColor);
      x += keyWidth + gap;
    }
    if (r == 2) {
      double side = (panel.width() - rowWidth) / 2 - gap * 2;
      drawKey(canvas, {panel.x() + gap, y, side, keyHeight}, "⇧", kFunctionKeyColor);
      drawKey(canvas, {panel.maxX() - gap - side, y, side, keyHeight}, "⌫", kFunctionKeyColor);
    }
  }
  double y = panel.y() + gap + 3 * (keyHeight + gap);
  double side = keyWidth * 2 + gap;
  drawKey(canvas, {panel.x() + gap, y, side, keyHeight}, "123", kFunctionKeyColor);
  drawKey(canvas, {panel.x() + side + gap * 2, y, panel.width() - side * 2 - gap * 4, keyHeight},
          chinese ? "空格" : "space", kKeyColor);
  const char* label = returnKey == ReturnKeyType::Search ? (chinese ? "搜索" : "Search")
                      : returnKey == ReturnKeyType::Done ? (chinese ? "完成" : "Done")
                      : returnKey == ReturnKeyType::Send ? (chinese ? "发送" : "Send")
                      : returnKey == ReturnKeyType::Next ? (chinese ? "下一项" : "Next")
                      : returnKey == ReturnKeyType::Go   ? (chinese ? "前往" : "Go")
                                                         : (chinese ? "换行" : "return");
  drawKey(canvas, {panel.maxX() - gap - side, y, side, keyHeight}, label, kFunctionKeyColor);
}

void drawDigits(Canvas& canvas, const Rect& panel) {
  static const char* const labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "⌫"};
  const double gap = 1;
  const double keyWidth = (panel.width() - gap * 2) / 3;
  const double keyHeight = (panel.height() - gap * 3) / 4;
  for (int i = 0; i < 12; ++i) {
    Rect key{panel.x() + (i % 3) * (keyWidth + gap), panel.y() + (i / 3) * (keyHeight + gap), keyWidth,
             keyHeight};
    bool function = i == 9 || i == 11;
    canvas.fillRect(key, function ? kPanelColor : kKeyColor);
    std::string label = labels[i];
    if (label.empty()) continue;
    Font font = Font::systemFont(24);
    Size size = measureText(label, font);
    canvas.drawText(label, {key.midX() - size.width / 2, key.midY() - size.height / 2}, font, Color::black());
  }
}

// The panel on screen: keys for the keyboard's type, and a surface that
// keeps the touches landing on it from whatever lies beneath.
class KeyboardView final : public View {
  UI_CLASS(KeyboardView, View)

 public:
  KeyboardView() { setBackgroundColor(kPanelColor); }

  void drawContent(Canvas& canvas) const override {
    const Keyboard& keyboard = Keyboard::shared();
    const KeyboardType type = keyboard.type();
    const bool digits =
        type == KeyboardType::NumberPad || type == KeyboardType::PhonePad || type == KeyboardType::DecimalPad;
    if (digits) {
      drawDigits(canvas, bounds());
    } else {
      drawLetters(canvas, bounds(), keyboard.returnKeyType(), keyboard.primaryLanguage().rfind("zh", 0) == 0);
    }
  }
};

// Where the panel goes: just above the topmost view that a screen owns (the
// root's view, a presented screen's), so that overlays added to the window
// over its content stay over the keyboard. A window without screens (a
// view-level test) gets it on top.
std::size_t panelIndex(const Window& window, const View& panel) {
  // Indexes count the window's other subviews, as insertSubview counts them.
  std::size_t others = 0;
  std::optional<std::size_t> aboveContent;
  for (const auto& sub : window.subviews()) {
    if (sub.get() == &panel) continue;
    ++others;
    if (sub->owningController()) aboveContent = others;
  }
  return aboveContent.value_or(others);
}

}  // namespace

Keyboard& Keyboard::shared() {
  static Keyboard* keyboard = new Keyboard();  // lives for the process, like the panel it keeps
  return *keyboard;
}

Keyboard::Keyboard() : view_(std::make_shared<KeyboardView>()) {
  fnd::Settings::shared().define(kLanguageSetting, kDefaultLanguage);
}

std::string Keyboard::primaryLanguage() const {
  if (language_) return *language_;
  return fnd::Settings::shared().value(kLanguageSetting);
}

void Keyboard::setPrimaryLanguage(std::string language) {
  language_ = std::move(language);
  view_->setNeedsDisplay();
}

bool Keyboard::isPartOfKeyboard(const View& view) const { return view.isDescendantOf(*view_); }

void Keyboard::place(const std::shared_ptr<Window>& window, bool slide) {
  if (!window) return;
  const Rect shown = frameIn(window.get(), true);
  const bool inWindow = view_->superview() == window;
  // Out of the previous window, at once.
  if (!inWindow) {
    view_->removeFromSuperview();
    slide = true;
  }
  window->insertSubview(view_, panelIndex(*window, *view_));
  if (!slide || view_->frame() == shown) {
    view_->setFrame(shown);
    return;
  }
  if (!inWindow) view_->setFrame(frameIn(window.get(), false));
  animate(kAnimationDuration, [&] { view_->setFrame(shown); });
}

Rect Keyboard::frameIn(const Window* window, bool shown) const {
  Size size = window ? window->bounds().size : Screen::size();
  return {0, shown ? size.height - kHeight : size.height, size.width, kHeight};
}

Rect Keyboard::frame() const {
  auto w = window();
  return frameIn(w.get(), visible_);
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) const {
  fnd::NotificationCenter::defaultCenter().post(name, nullptr,
                                                {{kKeyboardFrameBeginUserInfoKey, begin},
                                                 {kKeyboardFrameEndUserInfoKey, end},
                                                 {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                                                 {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve}});
}

void Keyboard::show(const std::shared_ptr<Responder>& input, const std::shared_ptr<Window>& window,
                    KeyboardType type, ReturnKeyType returnKey) {
  hidePending_ = false;
  bool wasVisible = visible_;
  auto previousWindow = this->window();
  Rect begin = wasVisible ? frameIn(previousWindow.get(), true) : frameIn(window.get(), false);
  input_ = input;
  window_ = window;
  type_ = type;
  returnKey_ = returnKey;
  visible_ = true;
  Rect end = frameIn(window.get(), true);
  pendingDid_.cancel();
  ++slides_;
  place(window, !wasVisible || previousWindow != window);
  post(kKeyboardWillShowNotification, begin, end);
  // A listener or observer may already have hidden it again.
  if (!visible_) return;
  notifyListeners(true);
  if (!visible_) return;
  pendingDid_ = fnd::MainQueue::main()->postAfter(animationDuration(), [this, begin, end] {
    if (visible_) post(kKeyboardDidShowNotification, begin, end);
  });
}

void Keyboard::hide(const Responder& input) {
  // An input being destroyed can no longer be locked: its hide still counts.
  auto current = input_.lock();
  if (!visible_ || (current && current.get() != &input)) return;
  if (handoffDepth_ > 0) {
    hidePending_ = true;
    return;
  }
  hideNow();
}

void Keyboard::hideNow() {
  hidePending_ = false;
  if (!visible_) return;
  auto w = window();
  Rect begin = frameIn(w.get(), true);
  Rect end = frameIn(w.get(), false);
  visible_ = false;
  input_.reset();
  pendingDid_.cancel();
  // The panel slides out and then leaves the window, unless it is shown again first.
  if (view_->superview()) {
    const std::uint64_t slide = ++slides_;
    animate(
        kAnimationDuration, [&] { view_->setFrame(end); },
        [this, slide](bool) {
          if (!visible_ && slide == slides_) view_->removeFromSuperview();
        });
  }
  post(kKeyboardWillHideNotification, begin, end);
  if (visible_) return;
  notifyListeners(false);
  if (visible_) return;
  pendingDid_ = fnd::MainQueue::main()->postAfter(animationDuration(), [this, begin, end] {
    if (!visible_) post(kKeyboardDidHideNotification, begin, end);
  });
}

Keyboard::Handoff::Handoff() { ++Keyboard::shared().handoffDepth_; }

Keyboard::Handoff::~Handoff() {
  Keyboard& k = Keyboard::shared();
  if (--k.handoffDepth_ == 0 && k.hidePending_) k.hideNow();
}

Keyboard::ListenerId Keyboard::addListener(Listener listener) {
  ListenerId id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Keyboard::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Keyboard::notifyListeners(bool shown) {
  auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener(shown);
}

void Keyboard::reset() {
  pendingDid_.cancel();
  visible_ = false;
  hidePending_ = false;
  handoffDepth_ = 0;
  input_.reset();
  window_.reset();
  type_ = KeyboardType::Default;
  returnKey_ = ReturnKeyType::Default;
  language_.reset();
  ++slides_;
  view_->removeFromSuperview();
  detail::forgetAnimations(*view_);
}

}  // namespace ui
