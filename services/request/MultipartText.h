#pragma once

#include <string>

// A form part's name and file name stand between quotes in its header: a quote
// or a line break in them would end that header early.
inline bool unsafeInHeader(const std::string& text) { return text.find_first_of("\"\r\n") != std::string::npos; }
