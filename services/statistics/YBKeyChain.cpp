#include "services/statistics/YBKeyChain.h"

#include "framework/base/QLog.h"

void YBKeyChain::save(const std::string& name, const fnd::ArchiveValue& data,
                      const std::shared_ptr<fnd::Keychain>& keychain) {
  if (!keychain) return;
  keychain->remove(name, name);
  keychain->save(name, name, fnd::KeyedArchiver::archivedData(data));
}

std::optional<fnd::ArchiveValue> YBKeyChain::load(const std::string& name,
                                                  const std::shared_ptr<fnd::Keychain>& keychain) {
  if (!keychain) return std::nullopt;
  const auto bytes = keychain->load(name, name);
  if (!bytes) return std::nullopt;
  try {
    return fnd::KeyedArchiver::unarchive(*bytes);
  } catch (const std::exception& e) {
    qlog::write("Unarchive of " + name + " failed: " + qlog::describe(e));
    return std::nullopt;
  }
}

void YBKeyChain::remove(const std::string& name, const std::shared_ptr<fnd::Keychain>& keychain) {
  if (keychain) keychain->remove(name, name);
}
