#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"

// Whether the network can be reached, and over what. A monitor reports each
// new status to its block on the main queue; the application keeps one
// monitor (shared()), which tests replace with a scripted one.
namespace net {

// The numbers are the ones the application stores and compares.
enum class ReachabilityStatus : int {
  NotDetermined = -1,
  None = 0,
  Cellular = 1,
  WiFi = 2,
};

const char* describe(ReachabilityStatus status);

// Posted on the main queue after each status a monitor reports; userInfo:
// kReachabilityStatusItem, the status as an int.
inline constexpr const char* kReachabilityDidChangeNotification = "ReachabilityDidChangeNotification";
inline constexpr const char* kReachabilityStatusItem = "ReachabilityNotificationStatusItem";

class ReachabilityMonitor {
 public:
  using StatusBlock = std::function<void(ReachabilityStatus)>;

  // Reports go to `queue`; null: the process's main queue at construction.
  explicit ReachabilityMonitor(std::shared_ptr<fnd::MainQueue> queue = nullptr);
  virtual ~ReachabilityMonitor();
  ReachabilityMonitor(const ReachabilityMonitor&) = delete;
  ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

  // Main thread. Called with the first status after startMonitoring() and then
  // with every change; never twice in a row with the same status.
  void setStatusChangeBlock(StatusBlock block);
  // Main thread.
  virtual void startMonitoring() = 0;
  virtual void stopMonitoring() = 0;

  // The last status reported (NotDetermined before the first). Any thread.
  ReachabilityStatus status() const;
  bool isReachable() const;
  bool isReachableViaWiFi() const { return status() == ReachabilityStatus::WiFi; }

  // The monitor the application uses; a SystemReachabilityMonitor unless one
  // was installed. Main thread.
  static std::shared_ptr<ReachabilityMonitor> shared();
  // Installs `monitor` (null: back to the default); returns the previous one.
  static std::shared_ptr<ReachabilityMonitor> setShared(std::shared_ptr<ReachabilityMonitor> monitor);

 protected:
  // Any thread: the status goes to the block on the main queue, unless it is
  // the one last reported, or monitoring has stopped by then.
  void report(ReachabilityStatus status);
  bool monitoring() const { return monitoring_->load(); }
  void setMonitoring(bool on);
  fnd::MainQueue& queue() const { return *queue_; }

 private:
  struct Reporter;

  std::shared_ptr<fnd::MainQueue> queue_;
  std::shared_ptr<Reporter> reporter_;  // outlives the monitor in posted tasks
  std::shared_ptr<std::atomic<bool>> monitoring_;
};

// Reads the machine's network state: a default route (IPv4 or IPv6) through an
// interface that is up. A wireless interface is Wi-Fi, a mobile-broadband one
// (DEVTYPE=wwan) is cellular, any other (a cable, say) counts as Wi-Fi: a
// desktop has no metered link the application should spare. Looked at again
// every `interval` on the main queue's clock.
class SystemReachabilityMonitor : public ReachabilityMonitor {
 public:
  struct Options {
    std::filesystem::path sysClassNet = "/sys/class/net";
    std::filesystem::path procNet = "/proc/net";  // route and ipv6_route
    fnd::Duration interval{2000};
    std::shared_ptr<fnd::MainQueue> queue;  // null: the process's main queue
  };

  SystemReachabilityMonitor();
  explicit SystemReachabilityMonitor(Options options);
  ~SystemReachabilityMonitor() override;

  void startMonitoring() override;
  void stopMonitoring() override;

  // The state as the files show it now.
  static ReachabilityStatus read(const std::filesystem::path& sysClassNet,
                                 const std::filesystem::path& procNet);

 private:
  void poll();

  Options options_;
  fnd::TimerHandle timer_;
};

// For tests: reports what the test sets, once monitoring has started.
class ScriptedReachabilityMonitor : public ReachabilityMonitor {
 public:
  explicit ScriptedReachabilityMonitor(ReachabilityStatus initial = ReachabilityStatus::NotDetermined,
                                       std::shared_ptr<fnd::MainQueue> queue = nullptr);

  void startMonitoring() override;
  void stopMonitoring() override;
  // Any thread; reported on the main queue while monitoring.
  void setStatus(ReachabilityStatus status);

 private:
  std::atomic<ReachabilityStatus> scripted_;
};

}  // namespace net
