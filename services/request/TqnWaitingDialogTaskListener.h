#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/Request/QReqTaskListener.h"
#include "services/request/TqnRequestFeedback.h"
#include "services/request/TqnTaskListener.h"

// A listener that shows a loading view over its screen while the request
// runs and tells the user why a request failed. The three blocks are always
// wrapped: setting one again replaces its wrapper, never the loading view's part.
class TqnWaitingDialogTaskListener : public QUISecurityReqTaskListener {
 public:
  // Failure codes with texts of their own.
  static constexpr std::int64_t kCodeWrongPassword = 5002;
  static constexpr std::int64_t kCodeAccountExists = 5000;
  static constexpr std::int64_t kCodeAccountExistsOld = 100;
  static constexpr std::int64_t kCodeNoNetwork = -5004;
  static constexpr const char* kWrongPasswordText = "账号或密码错误";
  static constexpr const char* kAccountExistsText = "账号已存在";

  static std::shared_ptr<TqnWaitingDialogTaskListener> listenerWithController(
      std::shared_ptr<ui::ViewController> controller, SucceedCallback callback);

  TqnWaitingDialogTaskListener();
  TqnWaitingDialogTaskListener(std::shared_ptr<ui::ViewController> controller, SucceedCallback callback);
  // A request may let go of its listener on a worker thread: the screen and the
  // loading view it holds then go on the main thread, as interface objects must.
  ~TqnWaitingDialogTaskListener() override;

  void setStartedCallback(StartedCallback callback) override;
  void setSucceedCallback(SucceedCallback callback) override;
  void setFailedCallback(FailedCallback callback) override;

  const std::shared_ptr<ui::ViewController>& mController() const { return mState->controller; }
  void setMController(std::shared_ptr<ui::ViewController> controller) {
    mState->controller = std::move(controller);
  }
  const std::shared_ptr<TqnLoadingIndicator>& loadingView() const { return mState->loadingView; }
  void setLoadingView(std::shared_ptr<TqnLoadingIndicator> view) { mState->loadingView = std::move(view); }

  // What the user is told of a failure; the controller goes with a no-network notice.
  static void report(std::int64_t code, const std::optional<std::string>& description,
                     const std::shared_ptr<ui::ViewController>& controller);

 private:
  // The wrappers hold this weakly: once the listener is gone they skip the
  // loading view and the controller, and still call the caller's block.
  struct State {
    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<TqnLoadingIndicator> loadingView;
  };
  static void dismiss(const std::weak_ptr<State>& state);

  std::shared_ptr<State> mState = std::make_shared<State>();
};
