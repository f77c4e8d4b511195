#include "platform/foundation/BinaryPlistCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/KeyedArchive.h"
#include "tests/support/HandMadePlist.h"

namespace {

using tests::HandMadePlist;

std::string sharedText(std::size_t size, int references) {
  HandMadePlist p;
  const auto text = p.ascii(std::string(size, 'x'));
  return p.bytes(p.array(std::vector<HandMadePlist::Ref>(static_cast<std::size_t>(references), text)));
}

// Each level an array holding the level below twice: 2^levels leaves in a few hundred bytes.
std::string doubling(int levels) {
  HandMadePlist p;
  auto below = p.ascii("leaf");
  for (int i = 0; i < levels; ++i) below = p.array({below, below});
  return p.bytes(below);
}

std::string nested(int depth) {
  HandMadePlist p;
  auto inner = p.array({});
  for (int i = 1; i < depth; ++i) inner = p.array({inner});
  return p.bytes(inner);
}

std::string withText(std::u16string_view text) {
  HandMadePlist p;
  return p.bytes(p.dict({{p.ascii("key"), p.utf16(text)}}));
}

std::string cyclic() {
  HandMadePlist p;
  const auto outer = p.arrayToFill(1);
  p.fill(outer, 0, p.array({outer}));
  return p.bytes(outer);
}

TEST(BinaryPlistCheck, RefusesWhatWouldAbortExpandOrOverflowLibplist) {
  const std::string written =
      fnd::KeyedArchiver::archivedData(fnd::ArchiveObject{"TqnAppData", {{"account", fnd::ArchiveValue("学生01")}}});
  const std::string good = withText(u"数学");
  const struct {
    const char* label;
    std::string bytes;
    const char* problem;  // null: none
  } cases[] = {
      {"an archive as the writer makes it", written, nullptr},
      {"a UTF-16 text", good, nullptr},
      {"a UTF-16 text holding U+0000", withText(std::u16string(u"数\0学", 3)), "a text holds a zero character"},
      {"a UTF-16 key holding U+0000",
       [] {
         HandMadePlist p;
         return p.bytes(p.dict({{p.utf16(std::u16string(u"k\0", 2)), p.ascii("v")}}));
       }(),
       "a text holds a zero character"},
      {"an ASCII text holding a zero byte",
       [] {
         HandMadePlist p;
         return p.bytes(p.array({p.ascii(std::string("a\0b", 3))}));
       }(),
       "a text holds a zero character"},
      {"an ASCII text holding a byte beyond ASCII",
       [] {
         HandMadePlist p;
         return p.bytes(p.array({p.ascii("caf\xe9")}));
       }(),
       "an ASCII text holds other bytes"},
      {"1 MB referred to 10 times", sharedText(1 << 20, 10), nullptr},
      {"1 MB referred to 100 times", sharedText(1 << 20, 100), "expands too far"},
      {"2^64 leaves", doubling(64), "expands too far"},
      {"nested as deep as allowed", nested(fnd::kMaxPlistDepth), nullptr},
      {"nested one deeper", nested(fnd::kMaxPlistDepth + 1), "nested too deeply"},
      {"nested 100000 deep", nested(100000), "nested too deeply"},
      {"an array inside itself", cyclic(), "an object contains itself"},
      {"cut short", good.substr(0, good.size() - 1), "damaged trailer"},
      {"no binary property list", "<?xml version=\"1.0\"?><plist/>", "not a binary property list"},
  };
  for (const auto& c : cases) {
    const auto problem = fnd::binaryPlistProblem(c.bytes);
    if (c.problem) {
      EXPECT_EQ(problem, c.problem) << c.label;
    } else {
      EXPECT_EQ(problem, std::nullopt) << c.label;
    }
  }
}

}  // namespace
