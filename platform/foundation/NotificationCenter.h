#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Named notifications within the process: a sender posts a name with an
// object (usually itself) and a userInfo of values under string keys; the
// observers of that name, optionally only for that object, hear it.
namespace fnd {

using UserInfo = std::map<std::string, std::any>;

// The object a notification is about. It keeps the pointer as given (a
// std::shared_ptr<T> or a plain T*) for the observer to take back with
// Notification::object<T>(), and the address alone for matching observers.
class NotificationObject {
 public:
  NotificationObject() = default;
  NotificationObject(std::nullptr_t) {}  // NOLINT: post(name, nullptr) reads best
  template <class T>
  NotificationObject(std::shared_ptr<T> object)  // NOLINT
      : identity_(object.get()), value_(std::move(object)) {}
  template <class T>
  NotificationObject(T* object)  // NOLINT
      : identity_(object), value_(object) {}

  const void* identity() const { return identity_; }
  const std::any& value() const { return value_; }

 private:
  const void* identity_ = nullptr;
  std::any value_;
};

class Notification {
 public:
  Notification(std::string name, NotificationObject object = {}, UserInfo userInfo = {})
      : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}

  const std::string& name() const { return name_; }
  const void* objectIdentity() const { return object_.identity(); }
  // The object when it was posted as a std::shared_ptr<T>, else null.
  template <class T>
  std::shared_ptr<T> object() const {
    if (auto p = std::any_cast<std::shared_ptr<T>>(&object_.value())) return *p;
    return nullptr;
  }
  const UserInfo& userInfo() const { return userInfo_; }
  // The value under `key` when it is there and a T, else null.
  template <class T>
  const T* value(const std::string& key) const {
    auto it = userInfo_.find(key);
    return it == userInfo_.end() ? nullptr : std::any_cast<T>(&it->second);
  }

 private:
  std::string name_;
  NotificationObject object_;
  UserInfo userInfo_;
};

// Observers are called on the main thread, in the order they were added; a
// post from another thread is delivered on the main queue. An observer
// removed while a notification is being delivered is not called for it.
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
 public:
  using Token = std::uint64_t;
  using Observer = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();
  // Installs `center` (null: a fresh one on next use); returns the previous one.
  static std::shared_ptr<NotificationCenter> setDefault(std::shared_ptr<NotificationCenter> center);

  // An empty name hears every notification; a null `object` hears every sender.
  // Capture the observing object weakly and remove the token when it goes.
  Token addObserver(std::string name, const void* object, Observer observer);
  Token addObserver(std::string name, Observer observer) {
    return addObserver(std::move(name), nullptr, std::move(observer));
  }
  // Unknown or already removed tokens are ignored.
  void removeObserver(Token token);
  std::size_t observerCount() const;

  // Any thread. From another thread the centre must be held by a shared_ptr
  // (the default one is), so a delivery never outlives it.
  void post(const Notification& notification);
  void post(std::string name, NotificationObject object = {}, UserInfo userInfo = {}) {
    post(Notification(std::move(name), std::move(object), std::move(userInfo)));
  }

 private:
  struct Entry {
    Token token;
    std::string name;
    const void* object;
    std::shared_ptr<Observer> observer;
  };
  void deliver(const Notification& notification);
  bool stillObserving(Token token) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  Token next_ = 1;
};

// Removes its observer when it goes.
class ObserverRegistration {
 public:
  ObserverRegistration() = default;
  ObserverRegistration(NotificationCenter& center, NotificationCenter::Token token)
      : center_(&center), token_(token) {}
  ~ObserverRegistration() { reset(); }
  ObserverRegistration(ObserverRegistration&& other) noexcept { *this = std::move(other); }
  ObserverRegistration& operator=(ObserverRegistration&& other) noexcept {
    if (this != &other) {
      reset();
      center_ = other.center_;
      token_ = other.token_;
      other.center_ = nullptr;
    }
    return *this;
  }
  void reset() {
    if (center_) center_->removeObserver(token_);
    center_ = nullptr;
  }

 private:
  NotificationCenter* center_ = nullptr;
  NotificationCenter::Token token_ = 0;
};

// For tests: a fresh default centre for the scope, the previous one back after it.
class ScopedNotificationCenter {
 public:
  ScopedNotificationCenter()
      : center_(std::make_shared<NotificationCenter>()), previous_(NotificationCenter::setDefault(center_)) {}
  ~ScopedNotificationCenter() { NotificationCenter::setDefault(previous_); }
  ScopedNotificationCenter(const ScopedNotificationCenter&) = delete;
  ScopedNotificationCenter& operator=(const ScopedNotificationCenter&) = delete;
  NotificationCenter& operator*() const { return *center_; }
  NotificationCenter* operator->() const { return center_.get(); }

 private:
  std::shared_ptr<NotificationCenter> center_;
  std::shared_ptr<NotificationCenter> previous_;
};

}  // namespace fnd
