#include "platform/ui/Responder.h"

#include <map>
#include <string>
#include <vector>

#include "platform/ui/Inventory.h"

namespace ui {
namespace {

std::weak_ptr<Responder>& firstResponder() {
  static std::weak_ptr<Responder> current;
  return current;
}

std::map<std::string, ClassRegistry::Factory, std::less<>>& factories() {
  static std::map<std::string, ClassRegistry::Factory, std::less<>> registry;
  return registry;
}

bool forcing = false;

}  // namespace

Responder::~Responder() = default;

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto current = firstResponder().lock()) {
    if (!current->resignFirstResponder()) return false;
  }
  firstResponder() = weak_from_this();
  return true;
}

bool Responder::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!forcing && !canResignFirstResponder()) return false;
  firstResponder().reset();
  return true;
}

bool Responder::isFirstResponder() const { return firstResponder().lock().get() == this; }

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstResponder().lock(); }

bool Responder::forceResignFirstResponder() {
  auto current = firstResponder().lock();
  if (!current) return true;
  forcing = true;
  bool resigned = current->resignFirstResponder();
  forcing = false;
  if (!resigned && current->isFirstResponder()) firstResponder().reset();
  return true;
}

bool Responder::forcingResignation() { return forcing; }

void ClassRegistry::registerClass(std::string name, Factory factory) { factories()[std::move(name)] = std::move(factory); }

bool ClassRegistry::isRegistered(std::string_view name) { return factories().find(name) != factories().end(); }

std::vector<std::string> registeredClassNames() {
  std::vector<std::string> all;
  for (const auto& entry : factories()) all.push_back(entry.first);
  return all;
}

std::shared_ptr<Responder> ClassRegistry::create(std::string_view name) {
  auto it = factories().find(name);
  return it == factories().end() ? nullptr : it->second();
}

}  // namespace ui
