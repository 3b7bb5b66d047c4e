// A board on the headless back end with the pointer, the panel and plain test pictures in
// place, for the tests of the pass between rounds and of the end of the game.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "input/mouse.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "turn/statistics.h"

namespace vonde::test {

namespace fs = std::filesystem;

constexpr uint8_t GOBLIN = 6, RED_DRAGON = 7, LION = 13, SALAMANDER = 23;

// What nature books for one contest: decide(3, ...) adds (3 + 5) x 3.
constexpr int NATURE_ROLL = 24;

// Whether (x, y) shows `text` in `colour` at `size` over a black background: the box the
// text takes is compared with the same text drawn afresh on black, then put back. Leaves the
// drawing colour as it was; the fill and the text size are the ones used here (the game's
// screens set their own before drawing).
inline ::testing::AssertionResult shows(int x, int y, const std::string& text, int colour,
                                        int size = 1) {
  const int w = 8 * size * int(text.size()), h = 8 * size;
  const int old_colour = getcolor();
  std::vector<uint8_t> seen, want;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) seen.push_back(uint8_t(getpixel(x + i, y + j)));
  setfillstyle(SOLID_FILL, 0);
  bar(x, y, x + w - 1, y + h - 1);
  setcolor(colour);
  settextstyle(0, 0, size);
  outtextxy(x, y, text.c_str());
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) want.push_back(uint8_t(getpixel(x + i, y + j)));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) putpixel(x + i, y + j, seen[j * w + i]);
  setcolor(old_colour);
  if (seen == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" in colour " << colour
                                       << " is not at " << x << "," << y;
}

// Pixels of colour c in the block (l, t)-(r, b).
inline int count(int l, int t, int r, int b, int c) {
  int n = 0;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) n += getpixel(x, y) == c;
  return n;
}

class TurnTest : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  fs::path dir;
  std::string printed;

  void SetUp() override {
    hb = &use_headless();
    reset_game_state();
    reset_graphics();
    seed_random(1);
    dir = fs::temp_directory_path() /
          ("vonde_turn_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string blank(PICTURE_BYTES, char(255));
    for (const char* n : {"mouse0.dat", "mouse1.dat", "mouse2.dat", "mouse3.dat", "loga.dat",
                          "logb.dat", "spells.dat", "Askull.dat"})
      write(n, blank);
    write("death.dat", std::string(4 * PICTURE_BYTES, char(255)));
    old_dir_ = data_dir();
    set_data_dir(dir.string());
    s.reset();
    m.reset();
    ::testing::internal::CaptureStdout();
    m.emplace();
    s.emplace();
    ::testing::internal::GetCapturedStdout();
    m->unsetbounds();
    make_pictures();

    width = height = 15;
    players = 2;
    maxmon = 29;
    const uint8_t colours[PLAYER_SLOTS] = {35, 44, 61, 57};
    const char* names[PLAYER_SLOTS] = {"Ann", "Bob", "Cy", "Dora"};
    for (int p = 0; p < PLAYER_SLOTS; ++p) {
      pcol[p] = colours[p];
      std::strcpy(pname[p], names[p]);
    }
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y) sq[x][y] = {LAND_GROUND, NOBODY, 0, NOBODY};
    hb->on_idle = [this] { deliver(); };
  }

  void TearDown() override {
    hb->on_idle = nullptr;
    s.reset();
    m.reset();
    release_pictures();
    set_data_dir(old_dir_);
    fs::remove_all(dir);
    reset_game_state();
    reset_graphics();
  }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  // Player p's wizard on (x, y), alive, the first of its table.
  monster& wizard(int p, int x, int y) {
    create(int8_t(p), 0, 255, 1, int8_t(x), int8_t(y));
    moncounter[p] = std::max<int8_t>(moncounter[p], 1);
    isalive[p] = 1;
    return mon[p][0];
  }
  // A creature of `kind` in slot `slot` of player p on (x, y).
  monster& put(int p, int slot, uint8_t kind, int x, int y) {
    create(int8_t(p), int8_t(slot), kind, 1, int8_t(x), int8_t(y));
    moncounter[p] = int8_t(std::max<int>(moncounter[p], slot + 1));
    return mon[p][slot];
  }
  static void land(int x, int y, uint8_t code, uint8_t whose = NOBODY) {
    sq[x][y].land = code;
    sq[x][y].whose = whose;
  }
  static bool empty(int x, int y) { return sq[x][y].whatside == NOBODY; }

  // Events handed to the game one per idle step; a key waits until the game has taken it.
  // When the game waits with nothing left to give, it ends with status 99.
  void key(int k = ' ') {
    events_.push_back({true, k, {}});
  }
  // When set, a wait with nothing left to give gets a space instead.
  bool endless_keys = false;
  void then(std::function<void()> f) { events_.push_back({false, 0, std::move(f)}); }
  size_t keys_left() const {
    return size_t(std::count_if(events_.begin(), events_.end(), [](const Event& e) { return e.is_key; }));
  }

  // Runs `f` to its end or to the program's exit; gives the exit status, or -1 when `f`
  // returned. What it printed is kept in `printed`.
  int play(const std::function<void()>& f) {
    int status = -1;
    ::testing::internal::CaptureStdout();
    try {
      f();
    } catch (const ProgramExit& e) {
      status = e.status;
    }
    printed = ::testing::internal::GetCapturedStdout();
    // Failures inside the run were reported into the capture.
    if (HasFailure()) std::fputs(printed.c_str(), stderr);
    return status;
  }

  // Contests nature has waged in history column `col`.
  static int nature_rolls(int col) { return attack_history[NATURE][col] / NATURE_ROLL; }

 private:
  struct Event {
    bool is_key;
    int key;
    std::function<void()> call;
  };
  std::deque<Event> events_;
  std::string old_dir_;

  void deliver() {
    InputState& in = input();
    if (!in.keys.empty()) return;
    while (!events_.empty()) {
      Event e = std::move(events_.front());
      events_.pop_front();
      if (!e.is_key) {
        e.call();
        continue;
      }
      in.push_key(e.key);
      return;
    }
    if (endless_keys) {
      in.push_key(' ');
      return;
    }
    program_exit(99);
  }

  static uint8_t* picture(std::function<uint8_t(int col, int row)> pixel) {
    uint8_t* p = new uint8_t[PICTURE_BYTES];
    for (int i = 0; i < PICTURE_BYTES; ++i) p[i] = pixel(i % 32, i / 32);
    return p;
  }

  // Creatures: a body of colour 100 + g with the owner's colour on its right; terrain and
  // explosions: sparse dots; orbs: a block of the orb colour.
  void make_pictures() {
    release_pictures();
    for (int g = 0; g < 26; ++g)
      tile[g] = picture([g](int c, int r) -> uint8_t {
        if (c < 6 || c > 25 || r < 4 || r > 27) return 255;
        if (c == 6 || c == 25 || r == 4 || r == 27) return 0;
        return c > 20 ? 254 : uint8_t(100 + g);
      });
    for (int t = 0; t < 8; ++t)
      terrt[t] = picture([t](int c, int r) -> uint8_t { return (c + r) % 4 ? 255 : uint8_t(60 + t); });
    for (int b = 0; b < 6; ++b)
      ball[b] = picture([](int c, int r) -> uint8_t { return c > 8 && c < 24 && r > 8 && r < 24 ? 247 : 255; });
    start = picture([](int c, int) -> uint8_t { return c < 16 ? 247 : 254; });
    sparks = picture([](int c, int r) -> uint8_t { return c == r ? 14 : 255; });
    for (int f = 0; f < 8; ++f)
      shroom[f] = picture([f](int c, int r) -> uint8_t { return (c + r) % 7 ? 255 : uint8_t(40 + f); });
  }
};

}  // namespace vonde::test
