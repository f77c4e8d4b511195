#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The table of every configurable value (server addresses, client keys and
// secrets, bundle values, ...). Code that owns a value registers it with its
// built-in default; the start-up overrides come from a settings file named by
// TQN_SETTINGS_FILE and from TQN_SETTING_<NAME> variables, the environment
// winning over the file. Secrets carry no default here and are never written
// out: describe() masks them and nothing in this class logs a value.
namespace fnd {

class Settings {
 public:
  // The process's table.
  static Settings& shared();

  // Adds a setting. A secret must have an empty default (its value is given
  // from outside); registering a name again with the same default and flag is
  // harmless, with different ones it is a programming error. Both throw
  // std::invalid_argument.
  void define(const std::string& name, const std::string& defaultValue, bool secret = false);

  // Reads the overrides from the process environment. Overrides of names not
  // yet registered are kept and apply once the name is registered.
  void loadOverrides();
  // The same with an environment given as "NAME=value" texts (tests).
  void loadOverrides(const std::vector<std::string>& environment);
  // Reads `name = value` lines; blank lines and lines starting with '#' are
  // skipped, malformed lines are ignored with a log line naming only their
  // number. Returns false when the file cannot be read.
  bool loadFile(const std::string& path);

  // The current value; throws std::out_of_range for a name never registered.
  std::string value(const std::string& name) const;
  // "1", "true", "yes" and "on" (any case) read as true; anything else false.
  bool boolValue(const std::string& name) const;
  // False for a secret nobody has given yet.
  bool hasValue(const std::string& name) const;
  bool isDefined(const std::string& name) const;

  // Replaces a value at run time (tests, and values measured at start).
  void set(const std::string& name, const std::string& value);

  // One "name = value" line per setting in name order, secrets shown as
  // "<set>" or "<unset>" and never as their value.
  std::string describe() const;

  // Forgets every registration and override (tests).
  void reset();

  // The environment variable that overrides a setting: TQN_SETTING_ and the
  // name in upper case, every character other than a letter or digit as '_'.
  static std::string environmentName(const std::string& name);

 private:
  struct Definition {
    std::string defaultValue;
    bool secret = false;
  };
  std::optional<std::string> overrideOf(const std::string& name) const;

  mutable std::mutex mutex_;
  std::map<std::string, Definition> definitions_;
  std::map<std::string, std::string> fileValues_;  // by setting name
  std::map<std::string, std::string> envValues_;   // by environment name
  std::map<std::string, std::string> setValues_;   // by setting name
};

}  // namespace fnd
