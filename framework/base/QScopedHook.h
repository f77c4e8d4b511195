#pragma once

#include <utility>

// Installs a process-wide replacement hook for the length of a scope and
// puts back the one it replaced, whatever ends the scope. For tests; the
// application installs its hooks once at start. Works with every installer
// that returns the hook it replaces:
//
//   QScopedHook sender(&QHttpPostRequester::replaceRequestContext,
//                      [](QHttpPostRequester& requester, const auto& context) { ... });
//   QScopedHook log(&qlog::setSink, [&](const std::string& line) { lines.push_back(line); });
//
// Scopes nest: each puts back what was there when it began, so they must end
// in the reverse order of their beginning (as scopes do).
template <class Hook>
class QScopedHook {
 public:
  using Installer = Hook (*)(Hook);

  QScopedHook(Installer install, Hook hook) : mInstall(install), mPrevious(install(std::move(hook))) {}
  ~QScopedHook() { mInstall(std::move(mPrevious)); }
  QScopedHook(const QScopedHook&) = delete;
  QScopedHook& operator=(const QScopedHook&) = delete;

 private:
  Installer mInstall;
  Hook mPrevious;
};

template <class Hook, class Replacement>
QScopedHook(Hook (*)(Hook), Replacement) -> QScopedHook<Hook>;
