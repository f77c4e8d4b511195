#pragma once

#include <optional>
#include <string>

namespace svc {

// The platform's answer to "may the application use this?", with the
// platform's numbers: the screens compare against 1 and 2.
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// "notDetermined", "restricted", "denied", "authorized" or the number; none otherwise.
std::optional<AuthorizationStatus> parseAuthorizationStatus(const std::string& text);

// Restricted and denied refuse; not determined still lets the platform ask.
inline bool allowsUse(AuthorizationStatus status) {
  return status != AuthorizationStatus::Restricted && status != AuthorizationStatus::Denied;
}

}  // namespace svc
