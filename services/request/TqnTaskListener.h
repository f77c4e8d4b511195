#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/Request/QReqTaskListener.h"
#include "platform/ui/ViewController.h"

// The names the request listeners and the request gate post under.
namespace tqnnote {
// Posted when a request could not reach the network (or the user's
// Wi-Fi-only switch held it back). userInfo: none, or the controller whose
// request failed under kNoNetWorkController.
inline constexpr const char* kRequestNoNetWorkError = "RequestNoNetWorkErrorNotification";
// Value type: std::shared_ptr<ui::ViewController>.
inline constexpr const char* kNoNetWorkController = "NoNetWorkController";
}  // namespace tqnnote

// The plain application listener: success and failure blocks on the main
// thread, nothing shown.
class TqnTaskListener : public QUISecurityReqTaskListener {
 public:
  static std::shared_ptr<TqnTaskListener> listener(SucceedCallback succeed, FailedCallback failed = {});

  void taskFailed(std::int64_t code, const std::optional<std::string>& description,
                  const std::shared_ptr<QReqResultContext>& context) override;
};
