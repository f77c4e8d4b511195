#include "platform/foundation/Device.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"

namespace fnd {
namespace {

constexpr const char* kIdentifierFile = ".device-identifiers";

std::string randomUuid() {
  std::random_device random;
  unsigned char bytes[16];
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random() & 0xff);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string text;
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    text += hex;
  }
  return text;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

Device::Device(Settings& settings) : settings_(settings) {
  settings_.define(kVendorIdentifierSetting, "");
  settings_.define(kAdvertisingIdentifierSetting, "");
  settings_.define(kModelSetting, "iPhone");
  settings_.define(kSystemNameSetting, "iOS");
  settings_.define(kSystemVersionSetting, "9.3");
  settings_.define(kIdiomSetting, "phone");
}

Device& Device::current() {
  static Device device(Settings::shared());
  return device;
}

std::string Device::identifier(const char* setting, const char* key) const {
  if (auto given = settings_.value(setting); !given.empty()) return upper(given);

  std::lock_guard lock(mutex_);
  const auto file = AppFolders::documents() / kIdentifierFile;
  std::string contents;
  readWholeFile(file, contents);  // a missing file just means nothing was made yet
  const std::string prefix = std::string(key) + "=";
  std::istringstream lines(contents);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0 && line.size() > prefix.size()) {
      return line.substr(prefix.size());
    }
  }
  const auto made = randomUuid();
  if (!contents.empty() && contents.back() != '\n') contents += '\n';
  contents += prefix + made + "\n";
  writeFileAtomically(file, contents, 0600);  // unwritable: the value still serves this run
  return made;
}

std::string Device::identifierForVendor() const { return identifier(kVendorIdentifierSetting, "vendor"); }

std::string Device::advertisingIdentifier() const {
  return identifier(kAdvertisingIdentifierSetting, "advertising");
}

std::string Device::model() const { return settings_.value(kModelSetting); }

std::string Device::systemName() const { return settings_.value(kSystemNameSetting); }

std::string Device::systemVersion() const { return settings_.value(kSystemVersionSetting); }

double Device::systemVersionNumber() const {
  // The leading decimal number only: "9.3.1" reads as 9.3, text without a number as 0.
  const auto text = systemVersion();
  std::size_t end = 0;
  bool dot = false;
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) || (text[end] == '.' && !dot))) {
    if (text[end] == '.') dot = true;
    ++end;
  }
  return end == 0 ? 0.0 : std::strtod(text.substr(0, end).c_str(), nullptr);
}

InterfaceIdiom Device::idiom() const {
  const auto value = settings_.value(kIdiomSetting);
  if (value == "phone") return InterfaceIdiom::Phone;
  if (value == "pad") return InterfaceIdiom::Pad;
  return InterfaceIdiom::Unspecified;
}

}  // namespace fnd
