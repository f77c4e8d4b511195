#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// The secure credential store: items of bytes by service and account. The
// application keeps its secrets (the login password, the device identifier)
// here and nowhere else; no implementation logs an item's data.
namespace fnd {

class Keychain {
 public:
  virtual ~Keychain() = default;

  // Replaces any item of that service and account. False when it could not be stored.
  virtual bool save(const std::string& service, const std::string& account, const std::string& data) = 0;
  virtual std::optional<std::string> load(const std::string& service, const std::string& account) = 0;
  // True when an item was there.
  virtual bool remove(const std::string& service, const std::string& account) = 0;

  // The process's store: a FileKeychain in the data root's "Keychain" folder
  // unless one was installed.
  static std::shared_ptr<Keychain> shared();
  // Installs a store (tests install a MemoryKeychain); nullptr restores the default.
  static void setShared(std::shared_ptr<Keychain> keychain);
};

// Items kept in memory only (tests).
class MemoryKeychain : public Keychain {
 public:
  bool save(const std::string& service, const std::string& account, const std::string& data) override;
  std::optional<std::string> load(const std::string& service, const std::string& account) override;
  bool remove(const std::string& service, const std::string& account) override;

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> items_;
};

// Items in one file, "items.plist", inside a folder only the user may enter
// (0700); the file is readable by the user only (0600) and replaced
// atomically, so a crash never leaves half a store. Folder and file modes are
// put right on every write, should someone have widened them.
class FileKeychain : public Keychain {
 public:
  explicit FileKeychain(std::filesystem::path folder);

  bool save(const std::string& service, const std::string& account, const std::string& data) override;
  std::optional<std::string> load(const std::string& service, const std::string& account) override;
  bool remove(const std::string& service, const std::string& account) override;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file() const { return folder_ / "items.plist"; }

 private:
  using Items = std::map<std::pair<std::string, std::string>, std::string>;
  Items read() const;
  bool write(const Items& items);

  std::mutex mutex_;
  std::filesystem::path folder_;
};

}  // namespace fnd
