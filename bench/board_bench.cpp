// A full board view: 15 x 15 pictures of 32 x 32 drawn pixel by pixel, as the board is drawn.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_stats.h"
#include "core/game_state.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/pictures.h"

namespace vonde {
namespace {

// Whether there are pictures to draw; without them the benchmark is skipped, saying why.
bool have_pictures(benchmark::State& state, const std::vector<BenchPicture>& pictures) {
  if (!pictures.empty()) return true;
  state.SkipWithError("no pictures in " VONDE_BENCH_DATA_DIR);
  return false;
}

// Times the full view of `pictures` drawn pixel by pixel.
void time_board_view(benchmark::State& state, const std::vector<BenchPicture>& pictures) {
  reset_graphics();
  for (auto _ : state) {
    draw_board_view(pictures);
    benchmark::DoNotOptimize(g_screen.pixels.data());
    benchmark::ClobberMemory();
  }
}

void BM_BoardView225Pictures(benchmark::State& state) {
  const auto& pictures = bench_pictures();
  if (!have_pictures(state, pictures)) return;
  time_board_view(state, pictures);
  state.counters["pictures"] = 225;
  state.counters["per_picture"] =
      benchmark::Counter(225, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoardView225Pictures)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

// The same pictures with every pixel drawn: what the pixel writes cost without the
// transparency test, to tell the two apart.
void BM_BoardView225PicturesOpaque(benchmark::State& state) {
  std::vector<BenchPicture> pictures = bench_pictures();
  if (!have_pictures(state, pictures)) return;
  for (BenchPicture& p : pictures)
    for (uint8_t& c : p)
      if (c >= 254) c = 0;
  time_board_view(state, pictures);
}
BENCHMARK(BM_BoardView225PicturesOpaque)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

// The same 225 pictures through the row-at-a-time picture operation.
void BM_BoardView225PicturesByRows(benchmark::State& state) {
  const auto& pictures = bench_pictures();
  if (!have_pictures(state, pictures)) return;
  reset_graphics();
  for (auto _ : state) {
    for (int sy = 0; sy < 15; ++sy)
      for (int sx = 0; sx < 15; ++sx)
        putpicture32(sx * 32, sy * 32, pictures[(sy * 15 + sx) % pictures.size()].data(),
                     ((sx + sy) & 1) != 0, 254, 9 + (sx + sy) % 4, -1, 0);
    benchmark::DoNotOptimize(g_screen.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BoardView225PicturesByRows)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

// The game's own board view: every square with terrain, most of them with a creature of one of
// four players, drawn by drawmap with the real pictures.
void BM_DrawmapFullView(benchmark::State& state) {
  set_up_full_board();
  for (auto _ : state) {
    drawmap(7, 7);
    benchmark::DoNotOptimize(g_screen.pixels.data());
    benchmark::ClobberMemory();
  }
  release_pictures();
}
BENCHMARK(BM_DrawmapFullView)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

}  // namespace
}  // namespace vonde
