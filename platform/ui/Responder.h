#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Touch;
class Event;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Declares a class's name for isKindOf/isExactly and the class registry:
// `class Button : public Control { UI_CLASS(Button, Control) ... };`.
// Application classes (screens, cells) use it too, so code can ask whether a
// controller is, say, a feedback screen or one of its subclasses.
#define UI_CLASS(Name, Base)                                                          \
 public:                                                                             \
  static constexpr std::string_view kClassName = #Name;                              \
  std::string_view className() const override { return kClassName; }                \
  bool isKindOf(std::string_view name) const override {                              \
    return name == kClassName || Base::isKindOf(name);                               \
  }                                                                                  \
  using Base::isKindOf;                                                              \
                                                                                     \
 private:

// Something that takes part in the chain of events: views, controllers, the
// application. Touches a responder does not handle go to the next one.
// Responders belong to the main thread.
class Responder : public std::enable_shared_from_this<Responder> {
 public:
  static constexpr std::string_view kClassName = "Responder";
  Responder() = default;
  virtual ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  virtual std::string_view className() const { return kClassName; }
  // This class or a subclass of it, by name.
  virtual bool isKindOf(std::string_view name) const { return name == kClassName; }
  template <class T>
  bool isKindOf() const {
    return isKindOf(T::kClassName);
  }
  // This class exactly.
  bool isExactly(std::string_view name) const { return className() == name; }

  // The view's superview or owning controller, a controller's parent, ...
  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  // By default each passes the touches on to the next responder.
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

  // One first responder at a time (the input being typed into). Becoming it
  // first asks the current one to resign; either may refuse.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<Responder> currentFirstResponder();

  // Values other code attaches to a responder (a property it adds to every
  // controller or view), kept as long as the responder. `key` is the address
  // of a static of the attaching code, so keys never clash; one key, one type.
  template <class T>
  std::shared_ptr<T> associatedObject(const void* key) const {
    auto it = associated_.find(key);
    return it == associated_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  // Null removes the value.
  void setAssociatedObject(const void* key, std::shared_ptr<void> value) {
    if (value) {
      associated_[key] = std::move(value);
    } else {
      associated_.erase(key);
    }
  }
  // Resigns the current first responder even if it would refuse (endEditing(true)).
  // Subclasses that ask a delegate before resigning skip the question while
  // forcingResignation() is true.
  static bool forceResignFirstResponder();
  static bool forcingResignation();

 private:
  std::map<const void*, std::shared_ptr<void>> associated_;
};

// Creates responders (controllers, cells, views) by class name, for code that
// is handed a name: tab bar entries, table cells registered by class.
// Registration is explicit (a static initialiser in a static library may be
// dropped by the linker).
class ClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Responder>()>;
  static void registerClass(std::string name, Factory factory);
  template <class T>
  static void registerClass() {
    registerClass(std::string(T::kClassName), [] { return std::make_shared<T>(); });
  }
  static bool isRegistered(std::string_view name);
  // Null for an unknown name.
  static std::shared_ptr<Responder> create(std::string_view name);
  // Null for an unknown name or one that makes no T.
  template <class T>
  static std::shared_ptr<T> create(std::string_view name) {
    return std::dynamic_pointer_cast<T>(create(name));
  }
};

}  // namespace ui
