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

namespace {
// What the gate was put in front of, put back when it goes.
struct Installed {
  bool on = false;
  QReqManager::RequestReplacement previous;
};
Installed& installedGate() {
  static Installed state;
  return state;
}
}  // namespace

void TqnRequestGate::install(Inputs inputs) {
  Installed& state = installedGate();
  // A second install replaces the gate, not what stands behind it.
  if (!state.on) {
    state.previous = QReqManager::replaceRequest(nullptr);
    state.on = true;
  }
  QReqManager::replaceRequest([inputs = std::move(inputs), next = state.previous](
                                  QReqManager& manager, const QReqManager::ProtocolCall& call) {
    if (!couldRequest(inputs)) {
      deliverDropped(call.listener);
    } else if (next) {
      next(manager, call);
    } else {
      manager.requestDefault(call);
    }
  });
}

void TqnRequestGate::uninstall() {
  Installed& state = installedGate();
  // Not in front of anything: another's replacement stays.
  if (!state.on) return;
  QReqManager::replaceRequest(std::move(state.previous));
  state = {};
}

void TqnRequestGate::deliverDropped(const std::shared_ptr<IQReqTaskListener>& listener) {
  if (!listener) return;
  listener->taskFinished(std::make_shared<QReqResultContext>(
      QCommUtil::createRespDataWithReqData(nullptr, kCodeDropped, std::nullopt, nullptr)));
}
