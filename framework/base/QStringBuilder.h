#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A growing text of UTF-16 code units with the count of units appended and
// their running string hash kept beside it.
class QStringBuilder {
 public:
  QStringBuilder& append(char16_t unit);
  // Appends the units of `text` at positions [start, end) (UTF-16 positions).
  QStringBuilder& append(std::u16string_view text, std::size_t start, std::size_t end);
  QStringBuilder& append(std::string_view utf8Text, std::size_t start, std::size_t end);

  void clear();
  bool isEmpty() const { return mSize == 0; }
  std::uint64_t getSize() const { return mSize; }
  std::int64_t getHashCode() const { return mHash; }

  // The built text as UTF-8.
  std::string description() const;
  const std::u16string& units() const { return mText; }

 private:
  std::u16string mText;
  std::uint64_t mSize = 0;
  std::int32_t mHash = 0;
};
