#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"

namespace ui {

class ViewController;

// The application-wide keyboard policy set up at start: while the keyboard
// is up, the window's root view slides up just enough to keep the input
// keyboardDistanceFromTextField above the keyboard (and back when it goes),
// and a tap outside the input resigns it. Screens whose classes (or their
// subclasses) are switched off handle the keyboard themselves and get
// neither. Taps are watched by a recogniser on the keyboard's window that
// runs alongside every other recogniser and takes nothing from the touched
// views; taps that land on a control (a button, a text field) are left to
// the control, and taps on the keyboard's keys resign nothing.
class KeyboardManager : public GestureRecognizerDelegate,
                        public std::enable_shared_from_this<KeyboardManager> {
 public:
  static KeyboardManager& shared();

  // Off until enabled.
  bool isEnabled() const { return enabled_; }
  void setEnable(bool enabled);
  // No toolbar is drawn above the simulated keyboard either way; kept for start-up's settings.
  bool isEnableAutoToolbar() const { return autoToolbar_; }
  void setEnableAutoToolbar(bool enabled) { autoToolbar_ = enabled; }
  bool shouldResignOnTouchOutside() const { return resignOnTouchOutside_; }
  void setShouldResignOnTouchOutside(bool resign) { resignOnTouchOutside_ = resign; }

  double keyboardDistanceFromTextField() const { return distance_; }
  void setKeyboardDistanceFromTextField(double distance) { distance_ = distance; }

  // Screens of these classes, looked up by name, are left alone.
  const std::set<std::string>& disabledClasses() const { return disabledClasses_; }
  void addDisabledClass(const std::string& className) { disabledClasses_.insert(className); }
  void removeDisabledClass(const std::string& className) { disabledClasses_.erase(className); }
  // Whether the policy applies to `controller` (the application's top screen when null).
  bool isEnabledFor(const ViewController* controller) const;

  // Off, with the default settings (tests).
  void reset();

  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;
  bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
    return true;
  }

 private:
  KeyboardManager() = default;
  static std::shared_ptr<KeyboardManager> create();
  void keyboardChanged(bool shown);
  void detachTap();
  void tapped(GestureRecognizer& recognizer);
  void slideForInput();
  void slideBack();

  bool enabled_ = false;
  bool autoToolbar_ = true;
  bool resignOnTouchOutside_ = false;
  std::set<std::string> disabledClasses_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  Keyboard::ListenerId listener_ = 0;
  double distance_ = 10;
  // The root view moved up, where it was and by how much.
  std::weak_ptr<View> moved_;
  Point restingCenter_;
  double shift_ = 0;
};

}  // namespace ui
