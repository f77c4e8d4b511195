/*
 * A runtime cast selects the virtual logText, so subclass overrides decide the wording.
 */
#include "framework/base/QLog.h"

#include "framework/base/QException.h"

namespace qlog {

std::string describe(const std::exception& e) {
  if (const auto* named = dynamic_cast<const QException*>(&e)) return named->logText();
  return fnd::exceptionTypeName(e);
}

}  // namespace qlog
