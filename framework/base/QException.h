#pragma once

#include <exception>
#include <string>

// Base of the framework's named exceptions: every one carries a name and a
// reason text, as callers (and request listeners) report them.
class QException : public std::exception {
 public:
  QException(std::string name, std::string reason) : mName(std::move(name)), mReason(std::move(reason)) {}

  const std::string& name() const noexcept { return mName; }
  const std::string& reason() const noexcept { return mReason; }
  const char* what() const noexcept override { return mReason.c_str(); }
  // What a log line may say of this exception. A reason may quote a reply,
  // a request or a record (a reader's error quotes its whole input), so by
  // default only the name; a subclass adds what it knows to be harmless.
  virtual std::string logText() const { return mName; }

 private:
  std::string mName;
  std::string mReason;
};
