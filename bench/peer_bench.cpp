// The speed figures, each timed against a peer in the same run: what the machine does with
// the same bytes in the plainest way (a memcpy, SDL's own blit, a plain write, starting the
// program). Subject and peer take turns in every iteration, so that a busy machine slows both;
// the fastest of each is kept and their ratio printed as `ratio` (subject / peer).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "core/game_state.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/picture_output.h"
#include "platform/processes.h"
#include "platform/system.h"
#include "platform/window_frame.h"
#include "screen/board_view.h"
#include "screen/pictures.h"

namespace vonde {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds, of the wall clock or of this thread's own processor time.
double seconds(bool cpu) {
  if (!cpu) return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Processor time of this thread and of the programs it ran and waited for: what a subject
// costs whoever waits for the processor on a busy machine.
double processor_seconds() {
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  auto s = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(true) + s(children.ru_utime) + s(children.ru_stime);
}

// cpu: count only the time this thread works, not what it waits for (the display's server).
// best_cpu_us is the subject's least processor time (processor_seconds) in any case. before,
// when given, runs untimed ahead of the subject and ahead of the peer.
template <class Subject, class Peer>
void against_peer(benchmark::State& state, Subject&& subject, Peer&& peer, bool cpu = false,
                  const std::function<void()>& before = {}) {
  double best = 1e30, best_peer = 1e30, best_cpu = 1e30;
  for (auto _ : state) {
    if (before) before();
    const double c0 = processor_seconds();
    const double t0 = seconds(cpu);
    subject();
    benchmark::ClobberMemory();
    const double t1 = seconds(cpu);
    best_cpu = std::min(best_cpu, processor_seconds() - c0);
    if (before) before();
    const double t2 = seconds(cpu);
    peer();
    benchmark::ClobberMemory();
    const double t3 = seconds(cpu);
    best = std::min(best, t1 - t0);
    best_peer = std::min(best_peer, t3 - t2);
    state.SetIterationTime(t1 - t0);
  }
  state.counters["best_us"] = best * 1e6;
  state.counters["peer_us"] = best_peer * 1e6;
  state.counters["ratio"] = best / best_peer;
  state.counters["best_cpu_us"] = best_cpu * 1e6;
}

// The full board of bench_pictures.h, or an error when the pictures are not there.
bool set_up_board(benchmark::State& state) {
  set_up_full_board();
  if (bench_pictures().empty()) {
    state.SkipWithError("no pictures in " VONDE_BENCH_DATA_DIR);
    return false;
  }
  return true;
}

std::vector<uint8_t> frame_bytes() { return std::vector<uint8_t>(g_screen.pixels.begin(), g_screen.pixels.end()); }

void BM_DrawmapAgainstMemcpy(benchmark::State& state) {
  if (!set_up_board(state)) return;
  std::vector<uint8_t> from = frame_bytes(), to(from.size());
  against_peer(state, [] { drawmap(7, 7); },
               [&] { std::memcpy(to.data(), from.data(), from.size()); benchmark::DoNotOptimize(to.data()); });
  release_pictures();
}
BENCHMARK(BM_DrawmapAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 225 pictures a row at a time, every one mirrored, against the same unmirrored.
void BM_MirroredPicturesAgainstUnmirrored(benchmark::State& state) {
  const auto& pictures = bench_pictures();
  if (pictures.empty()) {
    state.SkipWithError("no pictures in " VONDE_BENCH_DATA_DIR);
    return;
  }
  reset_graphics();
  auto view = [&](bool mirrored) {
    for (int sy = 0; sy < 15; ++sy)
      for (int sx = 0; sx < 15; ++sx)
        putpicture32(sx * 32, sy * 32, pictures[(sy * 15 + sx) % pictures.size()].data(), mirrored, 254,
                     9 + (sx + sy) % 4, -1, 0);
    benchmark::DoNotOptimize(g_screen.pixels.data());
  };
  against_peer(state, [&] { view(true); }, [&] { view(false); });
}
BENCHMARK(BM_MirroredPicturesAgainstUnmirrored)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The board view as the screen, in the start palette, and the same in an SDL INDEX8 surface.
struct SdlPicture {
  SDL_Surface* src = nullptr;
  SDL_Surface* dst = nullptr;
  ~SdlPicture() {
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
  }
  bool make(benchmark::State& state) {
    src = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 8, SDL_PIXELFORMAT_INDEX8);
    dst = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!src || !dst) {
      state.SkipWithError(SDL_GetError());
      return false;
    }
    uint32_t lut[256];
    palette_to_argb(g_screen.palette, lut);
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = {uint8_t(lut[i] >> 16), uint8_t(lut[i] >> 8), uint8_t(lut[i]), 255};
    SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
    for (int y = 0; y < SCREEN_H; ++y)
      std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, &g_screen.pixels[y * SCREEN_W], SCREEN_W);
    return true;
  }
  void blit() {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
  }
};

void BM_ScreenToArgbAgainstSdlBlit(benchmark::State& state) {
  if (!set_up_board(state)) return;
  drawmap(7, 7);
  release_pictures();
  SdlPicture sdl;
  if (!sdl.make(state)) return;
  std::vector<uint32_t> out(SCREEN_W * SCREEN_H);
  uint32_t lut[256];
  against_peer(state,
               [&] {
                 palette_to_argb(g_screen.palette, lut);
                 indexed_to_argb(g_screen.pixels.data(), SCREEN_W * SCREEN_H, lut, out.data());
                 benchmark::DoNotOptimize(out.data());
               },
               [&] { sdl.blit(); });
  // The same picture both ways, or the comparison means nothing.
  for (int y = 0; y < SCREEN_H; ++y)
    if (std::memcmp(static_cast<uint8_t*>(sdl.dst->pixels) + y * sdl.dst->pitch, &out[y * SCREEN_W], SCREEN_W * 4)) {
      state.SkipWithError("SDL's blit gives a different picture");
      break;
    }
}
BENCHMARK(BM_ScreenToArgbAgainstSdlBlit)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole new screen presented in a window at twice the size, as the window back end does it
// (take the changes, convert and scale them, hand them over), against a memcpy of the window's
// bytes: the game's own processor time, not the display server's. Needs a display (Xvfb will
// do); skipped without one.
void BM_FramePresentedAt2xAgainstMemcpy(benchmark::State& state) {
  if (!set_up_board(state)) return;
  drawmap(7, 7);
  release_pictures();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the game has it: no OpenGL
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("vonde bench", 0, 0, 2 * SCREEN_W, 2 * SCREEN_H, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4) {
    state.SkipWithError("no 32-bit window surface");
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  std::vector<uint8_t> screens[2] = {frame_bytes(), frame_bytes()};
  for (uint8_t& p : screens[1]) p ^= 1;
  ShownFrame frame;
  frame.update(g_screen, true);
  std::vector<uint32_t> copy(size_t(surface->pitch / 4) * surface->h);
  int turn = 0;
  std::vector<SDL_Rect> rects;
  against_peer(
      state,
      [&] {
        std::memcpy(g_screen.pixels.data(), screens[++turn & 1].data(), SCREEN_W * SCREEN_H);
        g_screen.touch(0, 0, SCREEN_W - 1, SCREEN_H - 1);
        const FrameLayout layout = fit_layout(surface->w, surface->h);
        rects.clear();
        for (const FrameRect& r : frame.update(g_screen, false)) {
          draw_scaled(frame.pixels(), frame.argb(), r, layout, static_cast<uint32_t*>(surface->pixels), surface->w,
                      surface->h, surface->pitch / 4);
          const FrameRect d = scaled_rect(r, layout, surface->w, surface->h);
          rects.push_back({d.x, d.y, d.w, d.h});
        }
        SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
      },
      [&] {
        std::memcpy(surface->pixels, copy.data(), copy.size() * 4);
        benchmark::DoNotOptimize(surface->pixels);
      },
      true);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_FramePresentedAt2xAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame of the title's running border as the window shows it at 2x: the twenty rectangles
// drawn, the changed blocks found and converted into the window's pixels, against a memset of
// the same window pixels. Between two frames the display's server and other programs run, so
// both start from caches that hold none of it.
void BM_TitleBorderFrameAgainstMemset(benchmark::State& state) {
  reset_graphics();
  constexpr int W = 2 * SCREEN_W, H = 2 * SCREEN_H;
  std::vector<uint32_t> window(size_t(W) * H);
  std::vector<uint8_t> others(size_t(64) << 20);
  const FrameLayout layout = fit_layout(W, H);
  ShownFrame frame;
  frame.update(g_screen, true);
  uint8_t step = 0;
  std::vector<FrameRect> shown;
  against_peer(
      state,
      [&] {
        for (int i = 0; i < 20; ++i) {
          const int k = (step + i + 16) % 32;
          setcolor(k < 16 ? 240 + k : 270 - k);
          rectangle(i, i, SCREEN_W - 1 - i, SCREEN_H - 1 - i);
        }
        ++step;
        shown.clear();
        for (const FrameRect& r : frame.update(g_screen, false)) {
          draw_scaled(frame.pixels(), frame.argb(), r, layout, window.data(), W, H, W);
          shown.push_back(scaled_rect(r, layout, W, H));
        }
        benchmark::DoNotOptimize(window.data());
      },
      [&] {
        for (const FrameRect& d : shown)
          for (int y = d.y; y < d.y + d.h; ++y)
            std::memset(&window[size_t(y) * W + d.x], step, size_t(d.w) * 4);
        benchmark::DoNotOptimize(window.data());
      },
      false, [&] {
        for (size_t i = 0; i < others.size(); i += 64) others[i]++;
        benchmark::DoNotOptimize(others.data());
      });
  size_t pixels = 0;
  for (const FrameRect& d : shown) pixels += size_t(d.w) * d.h;
  state.counters["window_pixels"] = double(pixels);
}
BENCHMARK(BM_TitleBorderFrameAgainstMemset)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A shot of the board view against writing the screen's bytes to a file as they are.
void BM_PngShotAgainstRawWrite(benchmark::State& state) {
  if (!set_up_board(state)) return;
  drawmap(7, 7);
  release_pictures();
  const std::string dir = std::filesystem::temp_directory_path() / ("vonde_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = dir + "/shot.png", raw = dir + "/shot.raw";
  bool ok = true;
  against_peer(state, [&] { ok &= write_screen_png(png); },
               [&] {
                 std::FILE* f = std::fopen(raw.c_str(), "wb");
                 ok &= f && std::fwrite(g_screen.pixels.data(), 1, g_screen.pixels.size(), f) == g_screen.pixels.size();
                 if (f) ok &= std::fclose(f) == 0;
               });
  state.counters["png_bytes"] = double(std::filesystem::file_size(png));
  std::filesystem::remove_all(dir);
  if (!ok) state.SkipWithError("a file could not be written");
}
BENCHMARK(BM_PngShotAgainstRawWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

// The scripted victory game, its shots and dumps included, against starting the program to
// print its version.
void BM_VictoryGameAgainstProgramStart(benchmark::State& state) {
  const std::string out = std::filesystem::temp_directory_path() / ("vonde_bench_game_" + std::to_string(getpid()));
  const std::vector<std::string> game = {VONDE_BENCH_EXE, "--headless", "--script",
                                         VONDE_BENCH_SOURCE_DIR "/tests/scripts/game_victory.txt", "--out", out,
                                         "--quick", "--players", "2", "--board", "10", "--seed", "3",
                                         "--data-dir", VONDE_BENCH_DATA_DIR};
  int status = 0, started = 0;
  // Their output thrown away; bounded well beyond either's time.
  const auto run = [](const std::vector<std::string>& args) {
    ProgramSetup p;
    p.args = args;
    return run_program(p, std::chrono::minutes(2));
  };
  against_peer(state, [&] { status = run(game); }, [&] { started = run({VONDE_BENCH_EXE, "--version"}); });
  int shots = 0;
  for (const auto& e : std::filesystem::directory_iterator(out)) shots += e.path().extension() == ".png";
  state.counters["shots"] = shots;
  std::filesystem::remove_all(out);
  if (status != 0 || started != 0) state.SkipWithError("the program did not end as it should");
}
BENCHMARK(BM_VictoryGameAgainstProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vonde
