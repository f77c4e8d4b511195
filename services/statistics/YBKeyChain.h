#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Keychain.h"
#include "platform/foundation/KeyedArchive.h"

// A small archived value in the secure store, under one name used as both
// service and account.
class YBKeyChain {
 public:
  static void save(const std::string& name, const fnd::ArchiveValue& data,
                   const std::shared_ptr<fnd::Keychain>& keychain = fnd::Keychain::shared());
  // None when there is no item or it cannot be unarchived (which is logged).
  static std::optional<fnd::ArchiveValue> load(
      const std::string& name, const std::shared_ptr<fnd::Keychain>& keychain = fnd::Keychain::shared());
  static void remove(const std::string& name,
                     const std::shared_ptr<fnd::Keychain>& keychain = fnd::Keychain::shared());
};
