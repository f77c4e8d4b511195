#pragma once

#include <exception>
#include <functional>
#include <string>

// The process's diagnostic log (the framework's qlog writes here too). Lines
// go to standard error unless a sink is installed (tests capture them).
// Callers never pass secrets here.
namespace fnd {

using LogSink = std::function<void(const std::string&)>;

void writeLog(const std::string& line);
// Installs a sink and returns the previous one; an empty sink restores stderr.
LogSink setLogSink(LogSink sink);

// The exception's type, readable ("std::runtime_error"), for log lines that
// must not quote what() (which may carry a reply or a record).
std::string exceptionTypeName(const std::exception& e);

}  // namespace fnd
