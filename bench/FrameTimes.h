#pragma once

// Each frame's time, for the median and the 99th percentile of a run, and
// the median's share of the 16.7-ms frame (budget_used).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

inline constexpr double kFrameBudgetMs = 1000.0 / 60;

// The value below which the share `q` of the sorted values lies (the
// nearest-rank percentile); the values are not empty.
inline double quantileOfSorted(const std::vector<double>& sorted, double q) {
  const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
  return sorted[std::min(i, sorted.size() - 1)];
}

class FrameTimes {
 public:
  template <class Frame>
  void time(Frame&& frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    samples_.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  void report(benchmark::State& state) {
    if (samples_.empty()) return;
    std::sort(samples_.begin(), samples_.end());
    state.counters["median_ms"] = quantileOfSorted(samples_, 0.5);
    state.counters["p99_ms"] = quantileOfSorted(samples_, 0.99);
    state.counters["budget_used"] = quantileOfSorted(samples_, 0.5) / kFrameBudgetMs;
  }

 private:
  std::vector<double> samples_;
};

}  // namespace bench
