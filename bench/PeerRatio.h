#pragma once

// Prints, after the usual table, each benchmark's time beside its peer's in
// the same run and the ratio of the two against the target, so a reader sees
// at a glance whether it holds. Times are the median of repetitions when a
// benchmark repeats, else its one run; both in milliseconds, wall time
// unless the pair asks for CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct PeerPair {
  std::string ours;  // benchmark names as the table shows them ("BM_Pipeline/1")
  // Empty: `limit` is a time in milliseconds rather than a ratio.
  std::string peer;
  // The peer's time is multiplied by this first (5 for a peer that does a fifth of the work).
  double peerScale = 1;
  double limit = 1;  // the target: ours / (peer x scale) at most this
  std::string what;
  // CPU time rather than wall time: for work on the calling thread alone,
  // which on a busy machine waits for a processor as long again as it runs.
  bool cpu = false;
};

inline std::vector<PeerPair>& peerPairs() {
  static std::vector<PeerPair> pairs;
  return pairs;
}

inline void comparePeer(PeerPair pair) { peerPairs().push_back(std::move(pair)); }

class PeerRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      if (!median && medians_.count(name)) continue;
      const double toMs = benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
      // Single runs of a repeated benchmark come first; its median replaces them.
      if (median) medians_[name] = true;
      times_[name] = run.GetAdjustedRealTime() * toMs;
      cpuTimes_[name] = run.GetAdjustedCPUTime() * toMs;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (peerPairs().empty()) return;
    std::printf("\n%-44s %12s %12s %8s %8s\n", "ours vs peer", "ours ms", "peer ms", "ratio", "target");
    for (const PeerPair& pair : peerPairs()) {
      const auto& times = pair.cpu ? cpuTimes_ : times_;
      const auto ours = times.find(pair.ours);
      if (ours == times.end()) continue;
      double peer = pair.limit;
      double ratio = 0;
      if (pair.peer.empty()) {
        ratio = ours->second / pair.limit;
      } else {
        const auto found = times.find(pair.peer);
        if (found == times.end()) continue;
        peer = found->second * pair.peerScale;
        ratio = ours->second / peer;
      }
      const std::string target = "<=" + format(pair.limit) + (pair.peer.empty() ? "ms" : "x");
      const bool met = pair.peer.empty() ? ours->second <= pair.limit : ratio <= pair.limit;
      std::printf("%-44s %12.4f %12.4f %7.2fx %8s %s  %s\n", pair.ours.c_str(), ours->second, peer, ratio,
                  target.c_str(), met ? "met" : "MISSED", (pair.what + (pair.cpu ? " (CPU time)" : "")).c_str());
    }
    std::fflush(stdout);
  }

 private:
  static std::string format(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> cpuTimes_;
  std::map<std::string, bool> medians_;
};

// Each benchmark and its peer run in turns, in random order, three times
// over: one that ran first would otherwise pay for the memory and caches the
// other finds warm. Flags given on the command line win.
inline int runWithPeerRatios(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char repetitions[] = "--benchmark_repetitions=3";
  std::vector<char*> args{argv[0], interleave, repetitions};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PeerRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
