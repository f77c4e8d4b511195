#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A file named by a path, with its size taken once when the handle is made.
class QFile {
 public:
  explicit QFile(std::string path);

  std::int64_t length() const { return mLength; }
  const std::string& getPath() const { return mPath; }
  bool isFileExist() const;
  bool isDirectoryExist() const;
  // Removes the item at the path; logs and returns false when that fails.
  bool deleteFile() const;

 private:
  std::string mPath;
  std::int64_t mLength = 0;
};

class QTimeUtil {
 public:
  // Wall-clock milliseconds since 1970-01-01 00:00 UTC.
  static std::int64_t getTimeMillis();
  static std::string getTimeMillisText();
};

class QStringUtil {
 public:
  static bool isNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
  static bool isNullOrEmpty(std::string_view text) { return text.empty(); }
  // The 32-bit string hash over UTF-16 units, sign-extended.
  static std::int64_t getHashCode(std::string_view text);
};

class QUUIDUtil {
 public:
  // A new random UUID: 36 characters, upper-case hexadecimal, 8-4-4-4-12.
  static std::string getUUID();
  static std::string getUUIDFileName(std::string_view suffix);
  // The process-wide identify code: read from the file on first use, or made
  // and written there when the file does not exist yet.
  static std::string getIdentifyCodeWithPath(const std::string& path);
  static std::string getIdentifyCodeWithFile(const QFile& file);

  // Forgets the process-wide code, so tests can play a second run.
  static void resetIdentifyCodeForTesting();
};
