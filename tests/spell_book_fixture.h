// A small battlefield for casting from the spell book: the headless back end, the pointer and
// the panel in place, a 15 x 15 board with two wizards, and input handed to the game one event
// per idle step.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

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
#include "play/selection.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"

namespace vonde::test {

// 1 when `text` stands at (x, y) in colour `colour`: every pixel its glyphs light has it.
inline bool text_shown(int x, int y, const char* text, int colour) {
  const auto saved = g_screen.pixels;
  const int w = int(std::strlen(text)) * 8;
  for (int py = y; py < y + 8; ++py)
    for (int px = x; px < x + w; ++px) putpixel(px, py, 0);
  const int old = getcolor();
  setcolor(1);
  outtextxy(x, y, text);
  setcolor(old);
  std::vector<size_t> lit;
  for (int py = y; py < y + 8; ++py)
    for (int px = x; px < x + w && px < SCREEN_W; ++px)
      if (getpixel(px, py) == 1) lit.push_back(size_t(py * SCREEN_W + px));
  g_screen.pixels = saved;
  if (lit.empty()) return false;
  for (size_t i : lit)
    if (g_screen.pixels[i] != colour) return false;
  return true;
}

class BookTest : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;

  void SetUp() override {
    hb = &use_headless();
    reset_game_state();
    reset_graphics();
    reset_cycleballs();
    seed_random(1);
    dir_ = std::filesystem::temp_directory_path() /
           ("vonde_book_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    const std::string blank(PICTURE_BYTES, char(255));
    for (const char* n : {"mouse0.dat", "mouse1.dat", "mouse2.dat", "mouse3.dat", "loga.dat",
                          "logb.dat", "spells.dat"})
      std::ofstream(dir_ / n, std::ios::binary) << blank;
    old_dir_ = data_dir();
    set_data_dir(dir_.string());
    s.reset();
    m.reset();
    ::testing::internal::CaptureStdout();
    m.emplace();
    s.emplace();
    ::testing::internal::GetCapturedStdout();

    width = height = 15;
    players = 2;
    maxmon = 29;
    noisy = 1;  // every beep lands in the tone log
    pcol[0] = 35;
    pcol[1] = 44;
    std::strcpy(pname[0], "Tarsel");
    std::strcpy(pname[1], "Bellomar");
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y) sq[x][y] = {LAND_GROUND, NOBODY, 0, NOBODY};
    for (int p = 0; p < players; ++p) isalive[p] = 1;
    wizard(0, 7, 7);
    wizard(1, 11, 11);
    turn_of(0, 0);
    hb->on_idle = [this] { deliver(); };
  }

  void TearDown() override {
    hb->on_idle = nullptr;
    s.reset();
    m.reset();
    set_data_dir(old_dir_);
    std::filesystem::remove_all(dir_);
    reset_game_state();
    reset_graphics();
  }

  static void wizard(int p, int x, int y) {
    create(int8_t(p), 0, WIZARD, 1, int8_t(x), int8_t(y));
    alignment[p] = 0;
    moncounter[p] = 1;
  }

  // A creature of `kind` in player p's next slot on (x, y), the alignment left alone.
  static monster& creature(int p, uint8_t kind, int x, int y) {
    const int slot = moncounter[p]++;
    const int16_t keep = alignment[p];
    create(int8_t(p), int8_t(slot), kind, 1, int8_t(x), int8_t(y));
    alignment[p] = keep;
    return mon[p][slot];
  }

  // Gives mon[p][slot] exactly the book `entries`.
  static void book(int p, int slot, std::vector<uint8_t> entries) {
    monster& c = mon[p][slot];
    std::memset(c.spells, 0, sizeof c.spells);
    for (size_t i = 0; i < entries.size(); ++i) c.spells[i] = entries[i];
    c.spellnum = uint8_t(entries.size());
  }

  // The creature whose turn it is, with the view centred on it.
  static void turn_of(int p, int slot) {
    curpla = uint8_t(p);
    curmon = uint8_t(slot);
    curx = mon[p][slot].x;
    cury = mon[p][slot].y;
    moves = mon[p][slot].mmoves;
    cursor = 0;
    drawmap(int8_t(curx), int8_t(cury));
    m->putat(240, 240);
    m->wheremouse();
  }

  // --- input, one event per idle step, each once the one before was taken
  void key(int k) {
    events_.push_back([k] { input().push_key(k); return true; });
  }
  // The pointer to (x, y); the game sees it at its next pass.
  void move(int x, int y) {
    events_.push_back([x, y] { input().move_to(x, y); return true; });
  }
  void click(int x, int y) {
    events_.push_back([x, y] {
      input().move_to(x, y);
      input().press(0);
      return true;
    });
  }
  void rclick(int x, int y) {
    events_.push_back([x, y] {
      input().move_to(x, y);
      input().press(1);
      return true;
    });
  }
  // A click on the square dx, dy away from the view's centre.
  void click_square(int dx, int dy) { click(240 + 32 * dx, 240 + 32 * dy); }
  // Runs `f` at the next idle step, which it takes: the game sees what it did at its next pass.
  void act(std::function<void()> f) {
    events_.push_back([f = std::move(f)] { f(); return true; });
  }
  // Runs `f` at the next idle step and goes on to the next event at once.
  void then(std::function<void()> f) {
    events_.push_back([f = std::move(f)] { f(); return false; });
  }
  // The pointer's row in the spell list.
  static int row_y(int row) { return 95 + 10 * row + 4; }

  // Runs `f`, which may end the program: gives the exit status, or -1 when it returned.
  int run(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.status;
    }
    EXPECT_TRUE(events_.empty()) << events_.size() << " events were never taken";
    return -1;
  }

  // --- what the screen and the speaker show

  static bool shows(int x, int y, const char* text, int colour) {
    return text_shown(x, y, text, colour);
  }

  // How many times `hz` started sounding since tone `from` of the log; with `ms`, only the
  // times it lasted exactly that long.
  int times_played(unsigned hz, size_t from = 0, uint64_t ms = 0) const {
    int n = 0;
    const auto& t = hb->tones;
    for (size_t i = from; i < t.size(); ++i) {
      if (t[i].hz != hz || (i > 0 && t[i - 1].hz == hz)) continue;
      if (ms && (i + 1 >= t.size() || t[i + 1].ms - t[i].ms != ms)) continue;
      ++n;
    }
    return n;
  }

 private:
  std::deque<std::function<bool()>> events_;  // true: the event takes the idle step
  std::filesystem::path dir_;
  std::string old_dir_;
  int stalled_ = 0;  // idle steps with the last event not yet taken

  void deliver() {
    InputState& in = input();
    // A right press that nothing asks for must not hold the script up.
    if (!in.keys.empty() || in.press_count[0]) {
      if (++stalled_ > 10000) {
        ADD_FAILURE() << "the game never took a key or click it was given";
        program_exit(98);
      }
      return;
    }
    stalled_ = 0;
    if (events_.empty()) {
      ADD_FAILURE() << "the game waited for input the test did not give";
      program_exit(99);
    }
    while (!events_.empty()) {
      auto e = std::move(events_.front());
      events_.pop_front();
      if (e()) return;
    }
  }
};

}  // namespace vonde::test
