#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/BaseViewController.h"

// The one registry that makes screens by class name: the tab bar's tabs,
// the login gate and every screen that opens another it does not include.
// A screen not built yet is a placeholder under its class name, so the
// class-name rules (isKindOf, page names) already hold for it.
//
// Names are registered through the interface layer's class registry, so code
// of that layer that makes controllers by name finds them too. Main thread only.
class ScreenRegistry {
 public:
  using Factory = std::function<std::shared_ptr<ui::ViewController>()>;

  // The class names of the screens that are placeholders for now.
  static const std::vector<std::string>& placeholderNames();

  // Registers the application's screens and placeholders, each unless its
  // name already has a factory (a test's own); later calls do nothing.
  // create() calls it first.
  static void registerScreens();

  // Replaces whatever the name made before.
  static void registerScreen(const std::string& name, Factory factory);
  template <class T>
  static void registerScreen() {
    registerScreen(std::string(T::kClassName), [] { return std::make_shared<T>(); });
  }

  static bool isRegistered(std::string_view name);
  // A new screen of the class registered under the name; null (and a log
  // line) for a name nobody registered.
  static std::shared_ptr<ui::ViewController> create(std::string_view name);
  template <class T>
  static std::shared_ptr<T> create(std::string_view name) {
    return std::dynamic_pointer_cast<T>(create(name));
  }
};

// Stands for a screen that is not built yet: a plain screen whose class name
// is the one it stands for (page analytics, isKindOf) and whose title shows it.
class PlaceholderViewController : public BaseViewController {
 public:
  static constexpr std::string_view kClassName = "PlaceholderViewController";

  explicit PlaceholderViewController(std::string className);

  std::string_view className() const override { return name_; }
  bool isKindOf(std::string_view name) const override {
    return name == name_ || name == kClassName || BaseViewController::isKindOf(name);
  }
  using BaseViewController::isKindOf;

 private:
  std::string name_;
};
