#pragma once

// The application's requests sent to the server stand-ins as start-up sends
// them to the servers: signed with the device's id and the network time, the
// request manager told who is signed in; and the stand-in's actions counted,
// so a test knows when the server side is done with its data.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Request/QHttpPostRequester.h"
#include "platform/foundation/MainQueue.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnSignedSender.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"
#include "tests/peer/AppServer.h"

namespace apptest {

// Requests signed as the application signs them; undone by uninstallSignedSending.
inline void installSignedSending(const std::shared_ptr<TqnNetTime>& netTime, const std::string& uuid) {
  TqnNetTime::setShared(netTime);
  TqnSignedSender::Environment env;
  env.macCode = [uuid] { return uuid; };
  env.netTime = netTime;
  TqnSignedSender::setEnvironment(env);
  TqnSignedSender::install();
}

inline void uninstallSignedSending() {
  QHttpPostRequester::replaceRequestContext({});
  TqnSignedSender::setEnvironment({});
  TqnNetTime::setShared(nullptr);
}

// What the request manager asks of the application: the user signed in, the
// device and the version. A fixture adds what its screens need before it
// hands the environment to the manager.
inline TqnReqManager::Environment requestEnvironment(const std::shared_ptr<TqnAppData>& appData,
                                                     const std::shared_ptr<TqnGlobalData>& global,
                                                     const std::string& uuid) {
  TqnReqManager::Environment requests;
  requests.userIdText = [appData] { return appData->userId().value_or(""); };
  // Weakly: the global state owns the manager.
  requests.user = [weak = std::weak_ptr<TqnGlobalData>(global)]() -> QModelPtr {
    auto held = weak.lock();
    return held ? held->user : nullptr;
  };
  requests.macCode = [uuid] { return uuid; };
  requests.shortVersion = [] { return std::string("3.2"); };
  requests.idfaCode = [] { return std::optional<std::string>(); };
  return requests;
}

// Stand-in actions counted as they begin and end. Each request that reaches
// an action also wakes the main queue, so a test waiting there for it (one
// the action holds back, say) sees it arrive at once. The counts are shared
// with the actions: a server thread may still hold one as the test ends.
class CountedActions {
 public:
  peer::AppServer::Action wrap(peer::AppServer::Action action) const {
    return [counts = counts_, action = std::move(action)](const peer::AppRequest& request) {
      counts->begun.fetch_add(1);
      fnd::postToMain([] {});
      auto reply = action(request);
      counts->ended.fetch_add(1, std::memory_order_release);
      return reply;
    };
  }
  // Every action begun has returned. The actions touch the test's data; this
  // is where the main thread learns that they are done with it (the reply's
  // way back through the socket is not seen by ThreadSanitizer).
  bool allEnded() const { return counts_->ended.load(std::memory_order_acquire) == counts_->begun.load(); }

 private:
  struct Counts {
    std::atomic<std::size_t> begun{0};
    std::atomic<std::size_t> ended{0};
  };
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

// The requests of one action the stand-in has received, oldest first.
inline std::vector<peer::AppRequest> requestsOf(const peer::AppServer& server, std::int64_t protocol) {
  std::vector<peer::AppRequest> found;
  for (auto& request : server.requests()) {
    if (request.protocol == protocol) found.push_back(request);
  }
  return found;
}

}  // namespace apptest
