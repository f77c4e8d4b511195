#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The process's diagnostic log (the framework's qlog writes here too). Lines
// go to standard error unless a sink is installed (tests capture them).
// Callers never pass secrets here.
//
// A line has a level. Debug lines (what a developer traces: an object going,
// a service's callback) reach standard error only once the level is lowered
// to Debug, so a user's terminal shows what went wrong and nothing else; a
// sink gets every line.
namespace fnd {

using LogSink = std::function<void(const std::string&)>;

enum class LogLevel { Debug, Info, Warning, Error };

// At level Info.
void writeLog(const std::string& line);
void writeLog(LogLevel level, const std::string& line);
inline void writeDebugLog(const std::string& line) { writeLog(LogLevel::Debug, line); }
// Installs a sink and returns the previous one; an empty sink restores stderr.
LogSink setLogSink(LogSink sink);
// The lowest level standard error shows (Info unless set); returns the previous one.
LogLevel setStderrLogLevel(LogLevel level);
// "debug", "info", "warning" or "error" (any case); nullopt for other text.
std::optional<LogLevel> logLevelNamed(std::string_view name);

// The exception's type, readable ("std::runtime_error"), for log lines that
// must not quote what() (which may carry a reply or a record).
std::string exceptionTypeName(const std::exception& e);

}  // namespace fnd
