/*
 * Encodes a binary property list for tests. Each adding call stores one finished object in
 * objects_ and returns its index, which arrays and dicts take as a reference. bytes() then joins
 * the header, objects, offset table and trailer around the chosen root. Children are normally
 * added before their parents; arrayToFill() and fill() allow a reference to something added later.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tests {

// A binary property list put together object by object, in shapes libplist's
// writer never makes: one object referred to many times, texts holding
// U+0000, nesting as deep as asked. References and offsets take four bytes.
class HandMadePlist {
 public:
  using Ref = std::uint32_t;

  Ref ascii(std::string_view text) { return add(counted(0x50, text.size()) + std::string(text)); }
  // The count is in 16-bit units, not bytes, and the high byte goes first.
  Ref utf16(std::u16string_view text) {
    std::string body;
    for (char16_t unit : text) {
      body += static_cast<char>(unit >> 8);
      body += static_cast<char>(unit & 0xFF);
    }
    return add(counted(0x60, text.size()) + body);
  }
  Ref uid(std::uint32_t value) { return add("\x83" + bigEndian(value)); }
  Ref array(const std::vector<Ref>& items) {
    std::string object = counted(0xA0, items.size());
    for (Ref item : items) object += bigEndian(item);
    return add(object);
  }
  // The format wants all key references first, then all values in the same order.
  Ref dict(const std::vector<std::pair<Ref, Ref>>& entries) {
    std::string object = counted(0xD0, entries.size());
    for (const auto& entry : entries) object += bigEndian(entry.first);
    for (const auto& entry : entries) object += bigEndian(entry.second);
    return add(object);
  }
  // An array whose items are given later (for cycles).
  Ref arrayToFill(std::size_t count) { return add(counted(0xA0, count) + std::string(4 * count, '\0')); }
  void fill(Ref array, std::size_t item, Ref value) {
    std::string& object = objects_[array];
    // The references are the object's last bytes, so counting back from the end avoids the
    // header's varying length: with 3 items, item 1 starts 8 bytes before the end. item must be
    // below the count.
    object.replace(object.size() - 4 * (countOf(object) - item), 4, bigEndian(value));
  }

  std::string bytes(Ref root) const {
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (const auto& object : objects_) {
      offsets.push_back(static_cast<std::uint32_t>(out.size()));
      out += object;
    }
    const auto table = static_cast<std::uint64_t>(out.size());
    for (std::uint32_t offset : offsets) out += bigEndian(offset);
    // With the two size bytes and three 8-byte numbers, this makes the 32-byte trailer.
    out += std::string(6, '\0');
    out += '\x04';  // offset size
    out += '\x04';  // reference size
    out += bigEndian64(objects_.size()) + bigEndian64(root) + bigEndian64(table);
    return out;
  }

 private:
  static std::string bigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  }
  static std::string bigEndian64(std::uint64_t v) {
    return bigEndian(static_cast<std::uint32_t>(v >> 32)) + bigEndian(static_cast<std::uint32_t>(v));
  }
  static std::string counted(unsigned marker, std::size_t count) {
    // Counts up to 14 fit in the marker's low half. From 15 on, that half is F and a four-byte
    // integer follows: 20 items give AF 12 00 00 00 14.
    if (count < 15) return std::string(1, static_cast<char>(marker | count));
    return std::string(1, static_cast<char>(marker | 0x0F)) + "\x12" + bigEndian(static_cast<std::uint32_t>(count));
  }
  static std::size_t countOf(const std::string& object) {
    const auto low = static_cast<unsigned char>(object[0]) & 0x0F;
    if (low < 15) return low;
    std::uint32_t count = 0;
    // Skips the marker and the 0x12 byte.
    for (int i = 2; i < 6; ++i) count = (count << 8) | static_cast<unsigned char>(object[static_cast<std::size_t>(i)]);
    return count;
  }
  Ref add(std::string object) {
    objects_.push_back(std::move(object));
    return static_cast<Ref>(objects_.size() - 1);
  }

  std::vector<std::string> objects_;
};

}  // namespace tests
