#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/Reachability.h"
#include "tests/peer/TempDir.h"

namespace {

using namespace std::chrono_literals;
using net::ReachabilityStatus;
using Statuses = std::vector<ReachabilityStatus>;

TEST(ReachabilityStatusTest, CarriesTheNumbersTheApplicationStores) {
  EXPECT_EQ(static_cast<int>(ReachabilityStatus::NotDetermined), -1);
  EXPECT_EQ(static_cast<int>(ReachabilityStatus::None), 0);
  EXPECT_EQ(static_cast<int>(ReachabilityStatus::Cellular), 1);
  EXPECT_EQ(static_cast<int>(ReachabilityStatus::WiFi), 2);
}

TEST(ScriptedReachabilityTest, ReportsTheFirstStatusAndEachChangeToTheBlockOnTheMainQueue) {
  fnd::ScopedMainQueue main;
  net::ScriptedReachabilityMonitor monitor(ReachabilityStatus::WiFi);
  Statuses seen;
  monitor.setStatusChangeBlock([&](ReachabilityStatus status) {
    EXPECT_TRUE(fnd::isMainThread());
    seen.push_back(status);
  });

  monitor.setStatus(ReachabilityStatus::Cellular);  // before the start: nothing is reported
  main->runUntilIdle();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(monitor.status(), ReachabilityStatus::NotDetermined);

  monitor.startMonitoring();
  EXPECT_TRUE(seen.empty()) << "reports wait for the queue";
  main->runUntilIdle();
  EXPECT_EQ(seen, Statuses{ReachabilityStatus::Cellular});

  for (auto status : {ReachabilityStatus::Cellular, ReachabilityStatus::WiFi, ReachabilityStatus::WiFi,
                      ReachabilityStatus::None, ReachabilityStatus::NotDetermined}) {
    monitor.setStatus(status);
  }
  main->runUntilIdle();
  EXPECT_EQ(seen, (Statuses{ReachabilityStatus::Cellular, ReachabilityStatus::WiFi, ReachabilityStatus::None,
                            ReachabilityStatus::NotDetermined}));
  EXPECT_EQ(monitor.status(), ReachabilityStatus::NotDetermined);
  EXPECT_FALSE(monitor.isReachable());

  monitor.stopMonitoring();
  monitor.setStatus(ReachabilityStatus::WiFi);
  main->runUntilIdle();
  EXPECT_EQ(seen.size(), 4u);

  monitor.startMonitoring();  // a new start reports where things stand
  main->runUntilIdle();
  EXPECT_EQ(seen.back(), ReachabilityStatus::WiFi);
  EXPECT_TRUE(monitor.isReachableViaWiFi());
}

TEST(ScriptedReachabilityTest, AnUndeterminedFirstStatusIsReportedToo) {
  fnd::ScopedMainQueue main;
  net::ScriptedReachabilityMonitor monitor;
  Statuses seen;
  monitor.setStatusChangeBlock([&](ReachabilityStatus status) { seen.push_back(status); });
  monitor.startMonitoring();
  main->runUntilIdle();
  EXPECT_EQ(seen, Statuses{ReachabilityStatus::NotDetermined});
}

// A made-up /sys/class/net and /proc/net.
class FakeMachine {
 public:
  FakeMachine() {
    std::filesystem::create_directories(sys());
    std::filesystem::create_directories(proc());
  }

  std::filesystem::path sys() const { return dir_.path() / "sys"; }
  std::filesystem::path proc() const { return dir_.path() / "proc"; }

  // kind: "" (a cable), "wireless" or "wwan".
  FakeMachine& interface(const std::string& name, const std::string& operstate, const std::string& kind = "",
                         const std::string& flags = "0x1003") {
    const auto dir = sys() / name;
    std::filesystem::create_directories(dir);
    write(dir / "operstate", operstate + "\n");
    write(dir / "flags", flags + "\n");
    write(dir / "carrier", "1\n");
    std::string uevent = "INTERFACE=" + name + "\n";
    if (kind == "wireless") {
      std::filesystem::create_directories(dir / "wireless");
      uevent += "DEVTYPE=wlan\n";
    }
    if (kind == "wwan") uevent += "DEVTYPE=wwan\n";
    write(dir / "uevent", uevent);
    return *this;
  }

  // IPv4 routes as "iface destination metric" (destination and mask both "00000000" for a default).
  FakeMachine& routes(const std::vector<std::string>& rows) {
    std::string text =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    for (const auto& row : rows) text += row + "\n";
    write(proc() / "route", text);
    return *this;
  }
  static std::string defaultRoute(const std::string& iface, int metric = 0) {
    return iface + "\t00000000\t010200C0\t0003\t0\t0\t" + std::to_string(metric) + "\t00000000\t0\t0\t0";
  }
  static std::string subnetRoute(const std::string& iface) {
    return iface + "\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0";
  }

  FakeMachine& routes6(const std::vector<std::string>& rows) {
    std::string text;
    for (const auto& row : rows) text += row + "\n";
    write(proc() / "ipv6_route", text);
    return *this;
  }
  static std::string defaultRoute6(const std::string& iface, const std::string& flags = "00000003") {
    const std::string zero(32, '0');
    return zero + " 00 " + zero + " 00 fd000000000000000000000000000001 00000400 00000003 00000000 " + flags +
           "     " + iface;
  }

  ReachabilityStatus read() const { return net::SystemReachabilityMonitor::read(sys(), proc()); }

  static void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
  }

 private:
  peer::TempDir dir_;
};

TEST(SystemReachabilityTest, ReadsTheDefaultRoutesInterfaceAndItsKind) {
  using M = FakeMachine;
  struct Row {
    const char* name;
    std::function<void(FakeMachine&)> setUp;
    ReachabilityStatus expected;
  };
  const std::vector<Row> rows = {
      {"a cable with a default route counts as Wi-Fi",
       [](M& m) { m.interface("eth0", "up").routes({M::defaultRoute("eth0")}); }, ReachabilityStatus::WiFi},
      {"a wireless interface",
       [](M& m) { m.interface("wlan0", "up", "wireless").routes({M::defaultRoute("wlan0")}); },
       ReachabilityStatus::WiFi},
      {"mobile broadband",
       [](M& m) { m.interface("wwan0", "up", "wwan").routes({M::defaultRoute("wwan0")}); },
       ReachabilityStatus::Cellular},
      {"the lowest metric wins",
       [](M& m) {
         m.interface("eth0", "up").interface("wwan0", "up", "wwan");
         m.routes({M::defaultRoute("eth0", 100), M::defaultRoute("wwan0", 50)});
       },
       ReachabilityStatus::Cellular},
      {"a default route through a down interface falls to the next",
       [](M& m) {
         m.interface("wwan0", "down", "wwan").interface("eth0", "up");
         m.routes({M::defaultRoute("wwan0", 50), M::defaultRoute("eth0", 100)});
       },
       ReachabilityStatus::WiFi},
      {"up, but no default route",
       [](M& m) { m.interface("eth0", "up").routes({M::subnetRoute("eth0")}).routes6({}); },
       ReachabilityStatus::None},
      {"the only default route's interface is down",
       [](M& m) { m.interface("eth0", "down").routes({M::defaultRoute("eth0")}); }, ReachabilityStatus::None},
      {"an IPv6 default route alone",
       [](M& m) {
         m.interface("eth0", "up").routes({M::subnetRoute("eth0")}).routes6({M::defaultRoute6("eth0")});
       },
       ReachabilityStatus::WiFi},
      {"the loopback's IPv6 reject route is no way out",
       [](M& m) {
         m.interface("lo", "unknown", "", "0x9").routes({}).routes6({M::defaultRoute6("lo", "00200200")});
       },
       ReachabilityStatus::None},
      {"a tunnel whose state is unknown but which is up and carries",
       [](M& m) { m.interface("tun0", "unknown", "", "0x1091").routes({M::defaultRoute("tun0")}); },
       ReachabilityStatus::WiFi},
      {"no routing tables: an interface that is up",
       [](M& m) { m.interface("lo", "unknown", "", "0x9").interface("eth0", "up"); },
       ReachabilityStatus::WiFi},
      {"no routing tables and nothing up", [](M& m) { m.interface("eth0", "down"); },
       ReachabilityStatus::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeMachine machine;
    row.setUp(machine);
    EXPECT_EQ(machine.read(), row.expected);
  }
  EXPECT_EQ(net::SystemReachabilityMonitor::read("/nonexistent/sys", "/nonexistent/proc"),
            ReachabilityStatus::NotDetermined);
}

TEST(SystemReachabilityTest, TheMonitorLooksAgainOnTheClockAndReportsOnlyChanges) {
  fnd::ScopedMainQueue main;
  FakeMachine machine;
  machine.interface("eth0", "up").routes({FakeMachine::defaultRoute("eth0")});
  net::SystemReachabilityMonitor::Options options;
  options.sysClassNet = machine.sys();
  options.procNet = machine.proc();
  options.interval = 2000ms;
  net::SystemReachabilityMonitor monitor(options);
  Statuses seen;
  monitor.setStatusChangeBlock([&](ReachabilityStatus status) { seen.push_back(status); });

  monitor.startMonitoring();
  main->runUntilIdle();
  EXPECT_EQ(seen, Statuses{ReachabilityStatus::WiFi});

  FakeMachine::write(machine.sys() / "eth0" / "operstate", "down\n");
  main->advance(1999ms);
  EXPECT_EQ(seen.size(), 1u);
  main->advance(1ms);
  EXPECT_EQ(seen, (Statuses{ReachabilityStatus::WiFi, ReachabilityStatus::None}));
  main->advance(10s);
  EXPECT_EQ(seen.size(), 2u) << "no change, no report";

  monitor.stopMonitoring();
  FakeMachine::write(machine.sys() / "eth0" / "operstate", "up\n");
  main->advance(10s);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(main->pendingTimerCount(), 0u);
}

}  // namespace
