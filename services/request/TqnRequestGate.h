#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Request/QReqManager.h"

// In front of every protocol request: when the user allows the network only
// over Wi-Fi and the phone is known to be on another network, the request is
// dropped. A dropped request posts the no-network notice and then fails
// locally with kCodeDropped and no text, so its listener still hears one
// outcome (loading views come down, waiting callers go on).
class TqnRequestGate {
 public:
  static constexpr std::int64_t kCodeDropped = -5006;

  struct Inputs {
    std::function<bool()> onlyWifi;           // the user's Wi-Fi-only switch
    std::function<int()> netWorkStyle;        // last reachability status: -1, 0, 1, 2
    std::function<bool()> hasGetNetWorkType;  // a status has arrived
  };

  // May post the notice; on the caller's thread.
  static bool couldRequest(const Inputs& inputs);
  // Puts the gate in front of both protocol-number request forms; a
  // replacement installed before (a test's counter) stays behind it and
  // sees the requests that pass.
  static void install(Inputs inputs);
  // Puts back what the gate stood in front of.
  static void uninstall();
  // The local failure of a dropped request.
  static void deliverDropped(const std::shared_ptr<IQReqTaskListener>& listener);
};
