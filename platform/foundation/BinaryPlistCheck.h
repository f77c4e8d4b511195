#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// libplist takes a binary property list on trust: a text holding U+0000
// fails an assertion (abort) when it is read, an object referred to many
// times is copied out as often (a small file expands without bound), nesting
// recurses on the stack, and an "ASCII" text may hold any byte (which is then
// no UTF-8, and written again as garbage). Bytes read from disk pass this
// check before libplist parses them.
namespace fnd {

// What the objects reachable from the root may come to in memory, shared
// ones counted each time they are referred to, and how deeply they may nest.
// Far above anything the application stores in such a file (and above what
// the keyed archive's writer makes of the most its reader accepts).
inline constexpr std::uint64_t kMaxPlistExpandedBytes = std::uint64_t{64} << 20;
inline constexpr int kMaxPlistDepth = 256;

// Why libplist must not parse `bytes` as a binary property list; none when it
// may (which does not mean that it will accept them).
std::optional<std::string> binaryPlistProblem(std::string_view bytes);

}  // namespace fnd
