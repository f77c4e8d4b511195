#include "services/request/TqnRequestGate.h"

#include "framework/Request/QCommUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/request/TqnTaskListener.h"

bool TqnRequestGate::couldRequest(const Inputs& inputs) {
  if (!inputs.onlyWifi || !inputs.onlyWifi()) return true;
  if (inputs.netWorkStyle && inputs.netWorkStyle() == 2) return true;
  if (inputs.hasGetNetWorkType && inputs.hasGetNetWorkType()) {
    fnd::NotificationCenter::defaultCenter().post(tqnnote::kRequestNoNetWorkError);
    return false;
  }
  // No status yet: the first requests of a launch go out.
  return true;
}

void TqnRequestGate::install(Inputs inputs) {
  QReqManager::replaceRequest(
      [inputs = std::move(inputs)](QReqManager& manager, const QReqManager::ProtocolCall& call) {
        if (couldRequest(inputs)) {
          manager.requestDefault(call);
        } else {
          deliverDropped(call.listener);
        }
      });
}

void TqnRequestGate::uninstall() { QReqManager::replaceRequest({}); }

void TqnRequestGate::deliverDropped(const std::shared_ptr<IQReqTaskListener>& listener) {
  if (!listener) return;
  listener->taskFinished(std::make_shared<QReqResultContext>(
      QCommUtil::createRespDataWithReqData(nullptr, kCodeDropped, std::nullopt, nullptr)));
}
