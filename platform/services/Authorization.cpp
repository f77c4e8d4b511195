#include "platform/services/Authorization.h"

namespace svc {

std::optional<AuthorizationStatus> parseAuthorizationStatus(const std::string& text) {
  if (text == "notDetermined" || text == "0") return AuthorizationStatus::NotDetermined;
  if (text == "restricted" || text == "1") return AuthorizationStatus::Restricted;
  if (text == "denied" || text == "2") return AuthorizationStatus::Denied;
  if (text == "authorized" || text == "3") return AuthorizationStatus::Authorized;
  return std::nullopt;
}

}  // namespace svc
