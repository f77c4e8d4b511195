#include "app/ScreenRegistry.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Responder.h"

namespace {

bool& screensRegistered() {
  static bool registered = false;
  return registered;
}

void registerUnlessTaken(const std::string& name, const ScreenRegistry::Factory& factory) {
  if (!ui::ClassRegistry::isRegistered(name)) ScreenRegistry::registerScreen(name, factory);
}

}  // namespace

const std::vector<std::string>& ScreenRegistry::placeholderNames() {
  static const std::vector<std::string> names = {
      BaseViewController::kLoginScreen,
  };
  return names;
}

void ScreenRegistry::registerScreens() {
  if (screensRegistered()) return;
  screensRegistered() = true;
  for (const auto& name : placeholderNames()) {
    registerUnlessTaken(name, [name] { return std::make_shared<PlaceholderViewController>(name); });
  }
}

void ScreenRegistry::registerScreen(const std::string& name, Factory factory) {
  ui::ClassRegistry::registerClass(name, [factory = std::move(factory)]() -> std::shared_ptr<ui::Responder> {
    return factory();
  });
}

bool ScreenRegistry::isRegistered(std::string_view name) {
  registerScreens();
  return ui::ClassRegistry::isRegistered(name);
}

std::shared_ptr<ui::ViewController> ScreenRegistry::create(std::string_view name) {
  registerScreens();
  auto screen = ui::ClassRegistry::create<ui::ViewController>(name);
  if (!screen) fnd::writeLog("ScreenRegistry: no screen is registered as " + std::string(name));
  return screen;
}

PlaceholderViewController::PlaceholderViewController(std::string className) : name_(std::move(className)) {
  setTitle(name_);
}
