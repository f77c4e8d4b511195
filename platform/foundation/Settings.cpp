#include "platform/foundation/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/foundation/Log.h"

extern char** environ;

namespace fnd {
namespace {

constexpr const char* kEnvPrefix = "TQN_SETTING_";
constexpr const char* kFileVariable = "TQN_SETTINGS_FILE";

std::string trim(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  auto begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

}  // namespace

Settings& Settings::shared() {
  static Settings settings;
  return settings;
}

std::string Settings::environmentName(const std::string& name) {
  std::string result = kEnvPrefix;
  for (unsigned char c : name) {
    result += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
  }
  return result;
}

void Settings::define(const std::string& name, const std::string& defaultValue, bool secret) {
  if (name.empty()) throw std::invalid_argument("a setting needs a name");
  if (secret && !defaultValue.empty()) {
    throw std::invalid_argument("secret setting " + name + " must not have a built-in value");
  }
  std::lock_guard lock(mutex_);
  auto [it, inserted] = definitions_.try_emplace(name, Definition{defaultValue, secret});
  if (!inserted && (it->second.defaultValue != defaultValue || it->second.secret != secret)) {
    throw std::invalid_argument("setting " + name + " registered twice with different defaults");
  }
}

void Settings::loadOverrides() {
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    environment.emplace_back(*entry);
  loadOverrides(environment);
}

void Settings::loadOverrides(const std::vector<std::string>& environment) {
  std::map<std::string, std::string> found;
  std::optional<std::string> file;
  const std::string prefix = kEnvPrefix;
  const std::string fileKey = std::string(kFileVariable) + "=";
  for (const auto& entry : environment) {
    if (entry.compare(0, fileKey.size(), fileKey) == 0) {
      file = entry.substr(fileKey.size());
    } else if (entry.compare(0, prefix.size(), prefix) == 0) {
      auto equals = entry.find('=');
      if (equals != std::string::npos) found[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
  }
  if (file && !file->empty() && !loadFile(*file)) {
    writeLog("settings: cannot read the settings file " + *file);
  }
  std::lock_guard lock(mutex_);
  for (auto& [key, value] : found) envValues_[key] = std::move(value);
}

bool Settings::loadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::map<std::string, std::string> values;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string text = trim(line);
    if (text.empty() || text[0] == '#') continue;
    auto equals = text.find('=');
    std::string name = equals == std::string::npos ? "" : trim(text.substr(0, equals));
    if (name.empty()) {
      // The line may hold a secret: name only its number.
      writeLog("settings: line " + std::to_string(number) + " of " + path + " ignored");
      continue;
    }
    values[name] = trim(text.substr(equals + 1));
  }
  std::lock_guard lock(mutex_);
  for (auto& [name, value] : values) fileValues_[name] = std::move(value);
  return true;
}

std::optional<std::string> Settings::overrideOf(const std::string& name) const {
  if (auto it = setValues_.find(name); it != setValues_.end()) return it->second;
  if (auto it = envValues_.find(environmentName(name)); it != envValues_.end()) return it->second;
  if (auto it = fileValues_.find(name); it != fileValues_.end()) return it->second;
  return std::nullopt;
}

std::string Settings::value(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = definitions_.find(name);
  if (it == definitions_.end()) throw std::out_of_range("unknown setting " + name);
  return overrideOf(name).value_or(it->second.defaultValue);
}

bool Settings::boolValue(const std::string& name) const {
  std::string text = value(name);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text == "1" || text == "true" || text == "yes" || text == "on";
}

bool Settings::hasValue(const std::string& name) const { return !value(name).empty(); }

bool Settings::isDefined(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return definitions_.count(name) != 0;
}

void Settings::set(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (definitions_.count(name) == 0) throw std::out_of_range("unknown setting " + name);
  setValues_[name] = value;
}

std::string Settings::describe() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& [name, definition] : definitions_) {
    std::string value = overrideOf(name).value_or(definition.defaultValue);
    if (definition.secret) value = value.empty() ? "<unset>" : "<set>";
    out += name + " = " + value + "\n";
  }
  return out;
}

void Settings::reset() {
  std::lock_guard lock(mutex_);
  definitions_.clear();
  fileValues_.clear();
  envValues_.clear();
  setValues_.clear();
}

}  // namespace fnd
