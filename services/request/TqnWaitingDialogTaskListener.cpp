#include "services/request/TqnWaitingDialogTaskListener.h"

#include <mutex>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnRequestGate.h"

std::shared_ptr<TqnWaitingDialogTaskListener> TqnWaitingDialogTaskListener::listenerWithController(
    std::shared_ptr<ui::ViewController> controller, SucceedCallback callback) {
  return std::make_shared<TqnWaitingDialogTaskListener>(std::move(controller), std::move(callback));
}

TqnWaitingDialogTaskListener::TqnWaitingDialogTaskListener() : TqnWaitingDialogTaskListener(nullptr, {}) {}

TqnWaitingDialogTaskListener::~TqnWaitingDialogTaskListener() {
  if (!mState || fnd::isMainThread()) return;
  // The screen and its loading view go on the main thread only. The task
  // holds them through a holder this thread keeps too, so a post that fails
  // frees nothing here.
  auto holder = std::make_shared<std::shared_ptr<State>>(std::move(mState));
  try {
    fnd::postToMain([holder] { holder->reset(); });
  } catch (...) {
    // No main queue (the process is ending): they are kept, never freed on
    // this thread while the main one may still use them.
    static std::mutex mutex;
    static auto* never = new std::vector<std::shared_ptr<State>>;
    std::lock_guard lock(mutex);
    never->push_back(std::move(*holder));
  }
}

TqnWaitingDialogTaskListener::TqnWaitingDialogTaskListener(std::shared_ptr<ui::ViewController> controller,
                                                           SucceedCallback callback) {
  mState->controller = std::move(controller);
  mState->loadingView = TqnRequestFeedback::current()->loadingView(mState->controller);
  // All three wrappers are always in place, so the loading view comes down
  // whichever way the request ends.
  TqnWaitingDialogTaskListener::setSucceedCallback(std::move(callback));
  TqnWaitingDialogTaskListener::setStartedCallback(nullptr);
  TqnWaitingDialogTaskListener::setFailedCallback(nullptr);
}

void TqnWaitingDialogTaskListener::dismiss(const std::weak_ptr<State>& weak) {
  if (const auto state = weak.lock(); state && state->loadingView) state->loadingView->dismiss();
}

void TqnWaitingDialogTaskListener::setStartedCallback(StartedCallback callback) {
  std::weak_ptr<State> weak = mState;
  QUISecurityReqTaskListener::setStartedCallback([weak, callback = std::move(callback)] {
    if (const auto state = weak.lock(); state && state->loadingView) state->loadingView->show();
    if (callback) callback();
  });
}

void TqnWaitingDialogTaskListener::setSucceedCallback(SucceedCallback callback) {
  std::weak_ptr<State> weak = mState;
  QUISecurityReqTaskListener::setSucceedCallback(
      [weak, callback = std::move(callback)](const std::shared_ptr<QReqResultContext>& context) {
        dismiss(weak);
        if (callback) callback(context);
      });
}

void TqnWaitingDialogTaskListener::setFailedCallback(FailedCallback callback) {
  std::weak_ptr<State> weak = mState;
  QUISecurityReqTaskListener::setFailedCallback(
      [weak, callback = std::move(callback)](std::int64_t code, const std::optional<std::string>& description,
                                             const std::shared_ptr<QReqResultContext>& context) {
        dismiss(weak);
        const auto state = weak.lock();
        report(code, description, state ? state->controller : nullptr);
        if (callback) callback(code, description, context);
      });
}

void TqnWaitingDialogTaskListener::report(std::int64_t code, const std::optional<std::string>& description,
                                          const std::shared_ptr<ui::ViewController>& controller) {
  const auto show = [](const std::string& text) { TqnRequestFeedback::current()->showOnlyText(text); };
  switch (code) {
    case kCodeWrongPassword:
      show(kWrongPasswordText);
      return;
    case kCodeAccountExists:
    case kCodeAccountExistsOld:
      show(kAccountExistsText);
      return;
    case -5000:
    case -6000:
    case -6001:
    // The gate has told the user already; the stale-timestamp hook has shown
    // the server's text once.
    case TqnRequestGate::kCodeDropped:
    case TqnNetTime::kCodeStaleTimestamp:
      return;
    case kCodeNoNetwork: {
      fnd::UserInfo info;
      if (controller) info[tqnnote::kNoNetWorkController] = controller;
      fnd::NotificationCenter::defaultCenter().post(tqnnote::kRequestNoNetWorkError, nullptr,
                                                    std::move(info));
      return;
    }
    default:
      if (description && !description->empty()) show(*description);
  }
}
