#include "services/request/TqnTaskListener.h"

std::shared_ptr<TqnTaskListener> TqnTaskListener::listener(SucceedCallback succeed, FailedCallback failed) {
  auto listener = std::make_shared<TqnTaskListener>();
  listener->setSucceedCallback(std::move(succeed));
  listener->setFailedCallback(std::move(failed));
  return listener;
}

void TqnTaskListener::taskFailed(std::int64_t code, const std::optional<std::string>& description,
                                 const std::shared_ptr<QReqResultContext>& context) {
  QUISecurityReqTaskListener::taskFailed(code, description, context);
}
