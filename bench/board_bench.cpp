// A full board view: 15 x 15 pictures of 32 x 32 drawn pixel by pixel, as the board is drawn.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_stats.h"
#include "platform/graphics.h"

namespace vonde {
namespace {

void BM_BoardView225Pictures(benchmark::State& state) {
  const auto& pictures = bench_pictures();
  if (pictures.empty()) {
    state.SkipWithError("no pictures in " VONDE_BENCH_DATA_DIR);
    return;
  }
  reset_graphics();
  for (auto _ : state) {
    draw_board_view(pictures);
    benchmark::DoNotOptimize(g_screen.pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["pictures"] = 225;
  state.counters["per_picture"] =
      benchmark::Counter(225, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoardView225Pictures)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

// The same pictures with every pixel drawn: what the pixel writes cost without the
// transparency test, to tell the two apart.
void BM_BoardView225PicturesOpaque(benchmark::State& state) {
  std::vector<BenchPicture> pictures = bench_pictures();
  if (pictures.empty()) {
    state.SkipWithError("no pictures in " VONDE_BENCH_DATA_DIR);
    return;
  }
  for (BenchPicture& p : pictures)
    for (uint8_t& c : p)
      if (c >= 254) c = 0;
  reset_graphics();
  for (auto _ : state) {
    draw_board_view(pictures);
    benchmark::DoNotOptimize(g_screen.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BoardView225PicturesOpaque)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

}  // namespace
}  // namespace vonde
