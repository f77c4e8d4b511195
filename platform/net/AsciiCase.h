#pragma once

namespace net {

// Header names and URL schemes are ASCII; the C library's tolower would follow the locale.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace net
