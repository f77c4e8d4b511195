#include "platform/foundation/BinaryPlistCheck.h"

#include <vector>

namespace fnd {
namespace {

// What one parsed object costs libplist besides its bytes (its node and data).
constexpr std::uint64_t kNodeCost = 64;
constexpr std::size_t kTrailerSize = 32;

// An unsigned big-endian number of `size` bytes at `at`; of a longer one,
// its last eight bytes, as libplist reads it.
std::uint64_t bigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
  if (size > 8) {
    at += size - 8;
    size = 8;
  }
  std::uint64_t value = 0;
  for (std::uint64_t i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

class Walk {
 public:
  explicit Walk(std::string_view bytes) : bytes_(bytes) {}

  std::optional<std::string> run() {
    if (bytes_.size() < 8 + kTrailerSize || bytes_.substr(0, 8) != "bplist00") return "not a binary property list";
    const std::uint64_t trailer = bytes_.size() - kTrailerSize;
    offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
    refSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
    count_ = bigEndian(bytes_, trailer + 8, 8);
    const std::uint64_t root = bigEndian(bytes_, trailer + 16, 8);
    table_ = bigEndian(bytes_, trailer + 24, 8);
    if (offsetSize_ == 0 || refSize_ == 0 || count_ == 0 || root >= count_ || table_ < 8 || table_ >= trailer ||
        count_ > (trailer - table_) / offsetSize_) {
      return "damaged trailer";
    }
    expanded_.assign(count_, 0);
    onPath_.assign(count_, false);
    return walkFrom(root);
  }

 private:
  struct Frame {
    std::uint64_t index;
    std::uint64_t refs;  // where its references start
    std::uint64_t children;
    std::uint64_t next = 0;
    std::uint64_t total = kNodeCost;
  };

  // Depth first from the root, each object's expanded size worked out once.
  std::optional<std::string> walkFrom(std::uint64_t root) {
    std::vector<Frame> path;
    std::uint64_t rootSize = 0;
    if (auto problem = enter(root, path, rootSize)) return problem;
    while (!path.empty()) {
      Frame& frame = path.back();
      if (frame.next == frame.children) {
        expanded_[frame.index] = frame.total;
        onPath_[frame.index] = false;
        const std::uint64_t size = frame.total;
        path.pop_back();
        if (!path.empty()) {
          path.back().total += size;
          if (path.back().total > kMaxPlistExpandedBytes) return "expands too far";
        }
        continue;
      }
      const std::uint64_t child = bigEndian(bytes_, frame.refs + frame.next * refSize_, refSize_);
      ++frame.next;
      if (child >= count_) return "object reference out of range";
      if (expanded_[child] != 0) {
        frame.total += expanded_[child];
        if (frame.total > kMaxPlistExpandedBytes) return "expands too far";
        continue;
      }
      if (onPath_[child]) return "an object contains itself";
      if (path.size() >= static_cast<std::size_t>(kMaxPlistDepth)) return "nested too deeply";
      std::uint64_t leafSize = 0;
      if (auto problem = enter(child, path, leafSize)) return problem;
      if (leafSize != 0) {
        Frame& parent = path.back();  // enter() pushed nothing for a leaf
        parent.total += leafSize;
        if (parent.total > kMaxPlistExpandedBytes) return "expands too far";
      }
    }
    return std::nullopt;
  }

  // Reads object `index`: a container joins the path, a leaf's size goes to `leafSize`.
  std::optional<std::string> enter(std::uint64_t index, std::vector<Frame>& path, std::uint64_t& leafSize) {
    const std::uint64_t offset = bigEndian(bytes_, table_ + index * offsetSize_, offsetSize_);
    if (offset >= table_) return "object outside the file";
    const auto marker = static_cast<unsigned char>(bytes_[offset]);
    const unsigned type = marker >> 4;
    std::uint64_t length = marker & 0x0F;
    std::uint64_t at = offset + 1;
    const bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD;
    if (counted && length == 0x0F) {
      if (at >= table_) return "object outside the file";
      const auto sizeMarker = static_cast<unsigned char>(bytes_[at]);
      if ((sizeMarker >> 4) != 0x1) return "damaged object length";
      const std::uint64_t sizeBytes = std::uint64_t{1} << (sizeMarker & 0x0F);
      ++at;
      if (sizeBytes > table_ - at) return "object outside the file";
      length = bigEndian(bytes_, at, sizeBytes);
      at += sizeBytes;
    }
    const std::uint64_t room = table_ - at;
    switch (type) {
      case 0x4:  // data
        if (length > room) return "object outside the file";
        leafSize = kNodeCost + length;
        break;
      case 0x5: {  // ASCII text; other bytes would not be UTF-8, which libplist's writer mangles
        if (length > room) return "object outside the file";
        for (char c : bytes_.substr(at, length)) {
          if (c == '\0') return "a text holds a zero character";
          if (static_cast<unsigned char>(c) >= 0x80) return "an ASCII text holds other bytes";
        }
        leafSize = kNodeCost + length;
        break;
      }
      case 0x6:  // UTF-16 text: up to four bytes a unit while libplist converts it
        if (length > room / 2) return "object outside the file";
        for (std::uint64_t i = 0; i < length; ++i) {
          if (bytes_[at + 2 * i] == '\0' && bytes_[at + 2 * i + 1] == '\0') return "a text holds a zero character";
        }
        leafSize = kNodeCost + 4 * (length + 1);
        break;
      case 0xA:  // array
      case 0xC:  // set, read as an array
      case 0xD: {  // dictionary: keys, then values
        const std::uint64_t refs = type == 0xD ? 2 * length : length;
        if (length > room || refs > room / refSize_) return "object outside the file";
        onPath_[index] = true;
        path.push_back(Frame{index, at, refs});
        leafSize = 0;
        return std::nullopt;
      }
      default:  // numbers, dates, booleans, references, and what libplist refuses itself
        leafSize = kNodeCost;
        break;
    }
    if (leafSize > kMaxPlistExpandedBytes) return "expands too far";
    expanded_[index] = leafSize;
    return std::nullopt;
  }

  std::string_view bytes_;
  std::uint64_t offsetSize_ = 0;
  std::uint64_t refSize_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t table_ = 0;
  std::vector<std::uint64_t> expanded_;
  std::vector<bool> onPath_;
};

}  // namespace

std::optional<std::string> binaryPlistProblem(std::string_view bytes) { return Walk(bytes).run(); }

}  // namespace fnd
