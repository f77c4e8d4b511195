/*
 * Turns a finished request into a success or failure callback and, for QUISecurityReqTaskListener,
 * moves that step to the main thread. taskFinished goes by the context's verdict to taskSucceed or
 * taskFailed. taskFailed prefers the replacement shared by all listeners and otherwise runs
 * taskFailedDefault, which calls the listener's own failure callback.
 */
#include "framework/Request/QReqTaskListener.h"

#include <mutex>

#include "framework/base/QException.h"
#include "framework/base/QLog.h"
#include "platform/foundation/MainQueue.h"

namespace {
// Read wherever outcomes arrive while a test may install another: under a lock.
std::mutex gFailedMutex;
// Use the returned reference only while holding gFailedMutex.
QReqTaskListener::TaskFailedReplacement& failedReplacement() {
  static QReqTaskListener::TaskFailedReplacement replacement;
  return replacement;
}

std::string reasonOf(const std::exception& e) {
  if (const auto* named = dynamic_cast<const QException*>(&e)) return named->reason();
  return e.what();
}
}  // namespace

void AQTaskListener::taskStarted() {
  if (mStartedCallback) mStartedCallback();
}

void QReqTaskListener::taskFinished(const std::shared_ptr<QReqResultContext>& context) {
  if (!context->isSucceed()) {
    taskFailed(context->getCode(), context->getDescription(), context);
    return;
  }
  // Kept outside the try so that taskFailed runs after the handlers; what it raises goes to the
  // caller and is not taken for a taskSucceed error.
  std::string reason;
  try {
    taskSucceed(context);
    return;
  } catch (const std::exception& e) {
    reason = reasonOf(e);
  } catch (...) {
    reason = "unknown exception";
  }
  // The success callback may already have done part of its work when this runs, so one request can
  // reach both callbacks. The code passed is -5000, though the context itself was judged a
  // success.
  taskFailed(-5000, "taskSucceed运行异常:" + reason, context);
}

void QReqTaskListener::taskSucceed(const std::shared_ptr<QReqResultContext>& context) {
  if (mSucceedCallback) mSucceedCallback(context);
}

void QReqTaskListener::taskFailed(std::int64_t code, const std::optional<std::string>& description,
                                  const std::shared_ptr<QReqResultContext>& context) {
  TaskFailedReplacement replacement;
  {
    std::lock_guard lock(gFailedMutex);
    // Copied so that it runs without the lock: it may call replaceTaskFailed, and another thread
    // may swap it meanwhile.
    replacement = failedReplacement();
  }
  if (replacement) {
    replacement(*this, code, description, context);
    return;
  }
  taskFailedDefault(code, description, context);
}

// A replacement can call this to keep the usual callback; calling taskFailed instead would lead
// back into the replacement.
void QReqTaskListener::taskFailedDefault(std::int64_t code, const std::optional<std::string>& description,
                                         const std::shared_ptr<QReqResultContext>& context) {
  if (mFailedCallback) mFailedCallback(code, description, context);
}

QReqTaskListener::TaskFailedReplacement QReqTaskListener::replaceTaskFailed(
    TaskFailedReplacement replacement) {
  std::lock_guard lock(gFailedMutex);
  std::swap(failedReplacement(), replacement);
  return replacement;
}

void QUISecurityReqTaskListener::taskFinished(const std::shared_ptr<QReqResultContext>& context) {
  // The post holds the listener, so it outlives the request that held it.
  auto self = std::static_pointer_cast<QUISecurityReqTaskListener>(shared_from_this());
  fnd::postToMain([self, context] {
    // The issuer's call stack is gone by now, so exceptions end here in the log. Those from
    // taskSucceed were already turned into taskFailed, which leaves the ones raised on the failure
    // path.
    try {
      self->taskFinishedOnMainThread(context);
    } catch (const std::exception& e) {
      qlog::write("request listener raised on the main thread " + qlog::describe(e));
    } catch (...) {
      qlog::write("request listener raised on the main thread");
    }
  });
}

void QUISecurityReqTaskListener::taskFinishedOnMainThread(const std::shared_ptr<QReqResultContext>& context) {
  // The qualified name bypasses virtual dispatch; a plain taskFinished would post to the main
  // queue again, without end.
  QReqTaskListener::taskFinished(context);
}
