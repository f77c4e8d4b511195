#include "platform/foundation/Keychain.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BinaryPlistCheck.h"
#include "platform/foundation/Log.h"

namespace fnd {
namespace {

std::mutex sharedMutex;
std::shared_ptr<Keychain> sharedKeychain;

}  // namespace

std::shared_ptr<Keychain> Keychain::shared() {
  std::lock_guard lock(sharedMutex);
  if (!sharedKeychain) {
    sharedKeychain = std::make_shared<FileKeychain>(AppFolders::documents().parent_path() / "Keychain");
  }
  return sharedKeychain;
}

void Keychain::setShared(std::shared_ptr<Keychain> keychain) {
  std::lock_guard lock(sharedMutex);
  sharedKeychain = std::move(keychain);
}

bool MemoryKeychain::save(const std::string& service, const std::string& account, const std::string& data) {
  std::lock_guard lock(mutex_);
  items_[{service, account}] = data;
  return true;
}

std::optional<std::string> MemoryKeychain::load(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  auto it = items_.find({service, account});
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

bool MemoryKeychain::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  return items_.erase({service, account}) != 0;
}

FileKeychain::FileKeychain(std::filesystem::path folder) : folder_(std::move(folder)) {}

// The file: a binary property list {service: {account: data}}.
FileKeychain::Items FileKeychain::read() const {
  Items items;
  std::string bytes;
  if (!readWholeFile(file(), bytes) || bytes.empty() || bytes.size() > UINT32_MAX) return items;
  plist_t root = nullptr;
  if (!binaryPlistProblem(bytes)) plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) {
    writeLog("keychain: the store file is unreadable; it is treated as empty");
    return items;
  }
  if (plist_get_node_type(root) == PLIST_DICT) {
    plist_dict_iter services = nullptr;
    plist_dict_new_iter(root, &services);
    for (;;) {
      char* service = nullptr;
      plist_t accounts = nullptr;
      plist_dict_next_item(root, services, &service, &accounts);
      if (!service) break;
      if (plist_get_node_type(accounts) == PLIST_DICT) {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(accounts, &iter);
        for (;;) {
          char* account = nullptr;
          plist_t data = nullptr;
          plist_dict_next_item(accounts, iter, &account, &data);
          if (!account) break;
          if (plist_get_node_type(data) == PLIST_DATA) {
            char* value = nullptr;
            uint64_t length = 0;
            plist_get_data_val(data, &value, &length);
            items[{service, account}] = std::string(value ? value : "", value ? length : 0);
            free(value);
          }
          free(account);
        }
        free(iter);
      }
      free(service);
    }
    free(services);
  }
  plist_free(root);
  return items;
}

bool FileKeychain::write(const Items& items) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (::chmod(folder_.c_str(), 0700) != 0) return false;
  plist_t root = plist_new_dict();
  for (const auto& [key, data] : items) {
    plist_t accounts = plist_dict_get_item(root, key.first.c_str());
    if (!accounts) {
      accounts = plist_new_dict();
      plist_dict_set_item(root, key.first.c_str(), accounts);
    }
    plist_dict_set_item(accounts, key.second.c_str(), plist_new_data(data.data(), data.size()));
  }
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  plist_free(root);
  if (!bytes) return false;
  std::string contents(bytes, length);
  free(bytes);
  return writeFileAtomically(file(), contents, 0600);
}

bool FileKeychain::save(const std::string& service, const std::string& account, const std::string& data) {
  std::lock_guard lock(mutex_);
  Items items = read();
  items[{service, account}] = data;
  return write(items);
}

std::optional<std::string> FileKeychain::load(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  Items items = read();
  auto it = items.find({service, account});
  if (it == items.end()) return std::nullopt;
  return it->second;
}

bool FileKeychain::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  Items items = read();
  if (items.erase({service, account}) == 0) return false;
  return write(items);
}

}  // namespace fnd
