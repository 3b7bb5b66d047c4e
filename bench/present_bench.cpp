// Turning the 8-bit screen into the window's 32-bit pixels, beside SDL's own blit of the same
// picture (an 8-bit surface with the same palette blitted into an ARGB8888 surface).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_stats.h"
#include "platform/graphics.h"
#include "platform/picture_output.h"
#include "platform/window_frame.h"

namespace vonde {
namespace {

// The board view on a plain background, with the start palette.
bool make_screen(benchmark::State& state) {
  if (bench_pictures().empty()) {
    state.SkipWithError("no pictures in " VONDE_BENCH_DATA_DIR);
    return false;
  }
  reset_graphics();
  setfillstyle(SOLID_FILL, 2);
  bar(0, 0, SCREEN_W - 1, SCREEN_H - 1);
  draw_board_view(bench_pictures());
  return true;
}

void BM_ScreenToArgb(benchmark::State& state) {
  if (!make_screen(state)) return;
  std::vector<uint32_t> out(SCREEN_W * SCREEN_H);
  for (auto _ : state) {
    screen_to_argb(g_screen, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScreenToArgb)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

// What a window frame costs when the whole screen changed: the table is kept between frames.
void BM_IndexedToArgbTableReady(benchmark::State& state) {
  if (!make_screen(state)) return;
  uint32_t lut[256];
  palette_to_argb(g_screen.palette, lut);
  std::vector<uint32_t> out(SCREEN_W * SCREEN_H);
  for (auto _ : state) {
    indexed_to_argb(g_screen.pixels.data(), SCREEN_W * SCREEN_H, lut, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IndexedToArgbTableReady)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

void BM_SdlBlitIndex8ToArgb(benchmark::State& state) {
  if (!make_screen(state)) return;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!src || !dst) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  uint32_t lut[256];
  palette_to_argb(g_screen.palette, lut);
  SDL_Color colors[256];
  for (int i = 0; i < 256; ++i)
    colors[i] = {uint8_t(lut[i] >> 16), uint8_t(lut[i] >> 8), uint8_t(lut[i]), 255};
  SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
  for (int y = 0; y < SCREEN_H; ++y)
    std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, &g_screen.pixels[y * SCREEN_W],
                SCREEN_W);

  // The same picture both ways, or the comparison means nothing.
  SDL_BlitSurface(src, nullptr, dst, nullptr);
  std::vector<uint32_t> ours(SCREEN_W * SCREEN_H);
  screen_to_argb(g_screen, ours.data());
  for (int y = 0; y < SCREEN_H; ++y) {
    if (std::memcmp(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch, &ours[y * SCREEN_W],
                    SCREEN_W * 4) != 0) {
      state.SkipWithError("SDL's blit gives a different picture");
      break;
    }
  }
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_SdlBlitIndex8ToArgb)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

// The window's whole-screen redraw, scaled by a whole factor as it is shown.
void BM_WindowFullRedraw(benchmark::State& state) {
  if (!make_screen(state)) return;
  const int k = int(state.range(0));
  const int w = SCREEN_W * k, h = SCREEN_H * k;
  std::vector<uint32_t> target(size_t(w) * h);
  ShownFrame frame;
  frame.update(g_screen, true);
  const FrameLayout layout = fit_layout(w, h);
  const FrameRect all{0, 0, SCREEN_W, SCREEN_H};
  for (auto _ : state) {
    draw_scaled(frame.pixels(), frame.argb(), all, layout, target.data(), w, h, w);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WindowFullRedraw)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

// A frame in which only the orbs' palette entries changed: finding the tiles that use them.
void BM_WindowPaletteOnlyFrame(benchmark::State& state) {
  if (!make_screen(state)) return;
  ShownFrame frame;
  frame.update(g_screen, true);
  int step = 0;
  for (auto _ : state) {
    setrgbpalette(247, step & 31, step & 31, step & 31);
    ++step;
    benchmark::DoNotOptimize(frame.update(g_screen, false).size());
  }
}
BENCHMARK(BM_WindowPaletteOnlyFrame)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

}  // namespace
}  // namespace vonde
