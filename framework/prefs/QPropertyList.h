#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

// One setting: integers are 64-bit, float and double settings are reals
// (a float kept at 32 bits until written), texts are UTF-8.
using QPropertyValue = std::variant<std::int64_t, float, double, bool, std::string>;
using QPropertyTable = std::map<std::string, QPropertyValue>;

class QPropertyListEditor;

// A named settings store: the file name plus ".plist" in the documents
// folder, an XML property list with a dictionary at the top. The file is
// read once, when the store is made; a file that is missing or not such a
// dictionary gives an empty store.
class QPropertyList {
 public:
  explicit QPropertyList(std::string name);

  const std::string& getName() const { return mName; }
  const std::string& getPath() const { return mPath; }

  // An editor whose changes the store sees only after commit.
  QPropertyListEditor edit();

  // The stored value in the asked kind (numbers convert among themselves and
  // from booleans), or the default when the key holds none or a text.
  std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const;
  std::int64_t getLong(const std::string& key, std::int64_t defaultValue) const;
  float getFloat(const std::string& key, float defaultValue) const;
  double getDouble(const std::string& key, double defaultValue) const;
  bool getBoolean(const std::string& key, bool defaultValue) const;
  // The stored text, or the default when the key holds none or a number.
  std::string getString(const std::string& key, const std::string& defaultValue) const;

  std::string description() const;

 private:
  std::string mName;
  std::string mPath;
  std::shared_ptr<QPropertyTable> mValues;
};

// Stages changes on a copy of the store's table. Every operation but commit
// returns the editor, so calls chain.
class QPropertyListEditor {
 public:
  QPropertyListEditor(std::string path, std::shared_ptr<QPropertyTable> savedKeyValues);

  QPropertyListEditor& putInt(const std::string& key, std::int64_t value);
  QPropertyListEditor& putLong(const std::string& key, std::int64_t value);
  QPropertyListEditor& putFloat(const std::string& key, float value);
  QPropertyListEditor& putDouble(const std::string& key, double value);
  QPropertyListEditor& putBoolean(const std::string& key, bool value);
  QPropertyListEditor& putString(const std::string& key, std::string value);
  QPropertyListEditor& remove(const std::string& key);
  QPropertyListEditor& clear();

  // Writes the whole working table to the file atomically (a temporary file,
  // then a rename) and, only when that worked, makes it the store's table.
  // False when the file could not be written; store and file are then as
  // they were.
  bool commit();

 private:
  std::string mPath;
  std::shared_ptr<QPropertyTable> mSavedValues;
  QPropertyTable mWorkingValues;
};

// Any code opens a store by name; each call makes a new store object.
std::shared_ptr<QPropertyList> getPropertyList(const std::string& name);
