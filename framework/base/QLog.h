#pragma once

#include <functional>
#include <string>

// The framework's diagnostic log. Lines go to standard error unless a sink
// is installed (tests capture them). Callers never pass secrets here.
namespace qlog {

using Sink = std::function<void(const std::string&)>;

void write(const std::string& line);
// Installs a sink and returns the previous one; an empty sink restores stderr.
Sink setSink(Sink sink);

}  // namespace qlog
