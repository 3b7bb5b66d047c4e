// Repeated runs on a busy machine: the fastest repetition is the least disturbed one.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vonde {

inline void with_min_statistic(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
}

}  // namespace vonde
