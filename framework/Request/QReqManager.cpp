/*
 * Routes requests to requesters registered by name and turns protocol-number calls into envelopes.
 * Both protocol-number forms pack their arguments into a ProtocolCall; request then runs the
 * installed replacement or requestDefault, which builds the envelope and passes it to the QReqData
 * form, where the name is looked up. The replacement is shared by all managers, while requesters
 * and configuration belong to one.
 */
#include "framework/Request/QReqManager.h"

#include <mutex>

#include "framework/Request/QCommUtil.h"

namespace {
// Read on any issuing thread while a test may install another: under a lock.
std::mutex gReplacementMutex;
// The reference is unguarded, so callers hold gReplacementMutex while they use it.
QReqManager::RequestReplacement& requestReplacement() {
  static QReqManager::RequestReplacement replacement;
  return replacement;
}
}  // namespace

void QReqManager::add(const std::string& name, std::shared_ptr<IQRequester> requester) {
  // The old requester is told to stop before the new one starts. The map is written last, so a
  // start that raises leaves the name unregistered.
  remove(name);
  requester->start();
  mRequesters[name] = std::move(requester);
}

void QReqManager::remove(const std::string& name) {
  const auto it = mRequesters.find(name);
  if (it == mRequesters.end()) return;
  // Moving the pointer out keeps the requester alive through stop, after its entry is gone.
  const std::shared_ptr<IQRequester> requester = std::move(it->second);
  mRequesters.erase(it);
  requester->stop();
}

void QReqManager::clear() {
  for (const auto& [name, requester] : mRequesters) requester->stop();
  mRequesters.clear();
}

void QReqManager::requestWithIOName(const std::string& name, std::shared_ptr<QReqData> reqData,
                                    std::shared_ptr<IQReqTaskListener> listener) {
  const auto it = mRequesters.find(name);
  if (it != mRequesters.end()) {
    it->second->request(std::move(reqData), mConfigs, std::move(listener));
    return;
  }
  if (!listener) return;
  // No requester will report for an unknown name, so both listener calls are made here. The
  // result's times stay 0.
  listener->taskStarted();
  auto result = std::make_shared<QReqResultContext>(QCommUtil::createRespDataWithReqData(
      reqData.get(), AQRequester::kCodeNoRequester, "该Requester找不到,先调用add方法:" + name, nullptr));
  result->setConfigs(mConfigs);
  listener->taskFinished(result);
}

void QReqManager::requestWithIOName(const std::string& name, std::int64_t protocol,
                                    const QArgsBuilder* argsBuilder, std::shared_ptr<QFilesData> files,
                                    std::shared_ptr<IQReqTaskListener> listener) {
  request({name, protocol, std::nullopt, argsBuilder, std::move(files), std::move(listener)});
}

void QReqManager::requestWithIOName(const std::string& name, std::int64_t protocol, std::int64_t channel,
                                    const QArgsBuilder* argsBuilder, std::shared_ptr<QFilesData> files,
                                    std::shared_ptr<IQReqTaskListener> listener) {
  request({name, protocol, channel, argsBuilder, std::move(files), std::move(listener)});
}

void QReqManager::request(const ProtocolCall& call) {
  RequestReplacement replacement;
  {
    // The lock covers only the copy. A replacement may call replaceRequest or a protocol-number
    // form again, and holding this non-recursive mutex meanwhile would deadlock.
    std::lock_guard lock(gReplacementMutex);
    replacement = requestReplacement();
  }
  if (replacement) {
    replacement(*this, call);
    return;
  }
  requestDefault(call);
}

void QReqManager::requestDefault(const ProtocolCall& call) {
  // argsBuilder is a plain pointer, so a replacement that defers this call must keep the builder
  // alive.
  auto reqData = QCommUtil::createReqDataWithProtocol(call.protocol, call.argsBuilder);
  if (call.channel) reqData->setChannel(*call.channel);
  if (call.files) reqData->setFiles(call.files);
  requestWithIOName(call.name, std::move(reqData), call.listener);
}

QReqManager::RequestReplacement QReqManager::replaceRequest(RequestReplacement replacement) {
  std::lock_guard lock(gReplacementMutex);
  // After the swap the parameter holds the previous function, empty if none was installed.
  std::swap(requestReplacement(), replacement);
  return replacement;
}
