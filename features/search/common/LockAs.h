#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

// The screen a block holds weakly, as its own class; null once it is gone.
template <class T>
std::shared_ptr<T> lockAs(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<T>(weak.lock());
}
