#pragma once

#include <exception>
#include <string>

#include "platform/foundation/Log.h"

// The framework's diagnostic log: the process's one log of the platform
// layer, so a sink a test installs sees the lines of every layer. Callers
// never pass secrets here.
namespace qlog {

using Sink = fnd::LogSink;

inline void write(const std::string& line) { fnd::writeLog(line); }
// A developer's trace, kept off a user's terminal (see fnd::LogLevel).
inline void debug(const std::string& line) { fnd::writeDebugLog(line); }
// Installs a sink and returns the previous one; an empty sink restores stderr.
inline Sink setSink(Sink sink) { return fnd::setLogSink(std::move(sink)); }

// An exception as a log line may name it: a framework exception's logText,
// else the exception's type. Never the text of what(), which may carry a
// reply, a request body or a record.
std::string describe(const std::exception& e);

}  // namespace qlog
