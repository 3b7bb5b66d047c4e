// A board on the headless back end with the pointer, the panel and plain test pictures in
// place, for the tests of the pass between rounds and of the end of the game.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "screen/mouse.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "test_support.h"
#include "turn/statistics.h"

namespace vonde::test {

namespace fs = std::filesystem;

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

class TurnTest : public FixtureBase<> {
 protected:
  fs::path dir;
  std::string printed;

  void SetUp() override {
    FixtureBase::SetUp();
    dir = blank_picture_folder("turn");
    make_pointer_and_panel();
    m->unsetbounds();
    make_pictures();

    small_board();
    const uint8_t colours[PLAYER_SLOTS] = {35, 44, 61, 57};
    const char* names[PLAYER_SLOTS] = {"Ann", "Bob", "Cy", "Dora"};
    for (int p = 0; p < PLAYER_SLOTS; ++p) {
      pcol[p] = colours[p];
      std::strcpy(pname[p], names[p]);
    }
    hb->on_idle = [this] { deliver(); };
  }

  void write(const std::string& name, const std::string& bytes) { write_file(dir / name, bytes); }

  // Player p's wizard on (x, y), alive, the first of its table.
  monster& wizard(int p, int x, int y) {
    create(int8_t(p), 0, WIZARD, 1, int8_t(x), int8_t(y));
    moncounter[p] = std::max<int8_t>(moncounter[p], 1);
    isalive[p] = 1;
    return mon[p][0];
  }
  static void land(int x, int y, uint8_t code, uint8_t whose = NOBODY) {
    sq[x][y].land = code;
    sq[x][y].whose = whose;
  }
  static bool empty(int x, int y) { return sq[x][y].whatside == NOBODY; }

  // Events handed to the game one per idle step; a key waits until the game has taken it.
  // When the game waits with nothing left to give, it ends with status 99.
  void key(int k = ' ') { events_.key(k); }
  // When set, a wait with nothing left to give gets a space instead.
  bool endless_keys = false;
  void then(std::function<void()> f) { events_.then(std::move(f)); }
  size_t keys_left() const { return events_.keys_left(); }

  // Runs `f` to its end or to the program's exit; gives the exit status, or -1 when `f`
  // returned. What it printed is kept in `printed`.
  int play(const std::function<void()>& f) {
    const int status = exit_status(f, printed);
    // Failures inside the run were reported into the capture.
    if (HasFailure()) std::fputs(printed.c_str(), stderr);
    return status;
  }

  // Contests nature has waged in history column `col`.
  static int nature_rolls(int col) { return attack_history[NATURE][col] / NATURE_ROLL; }

 private:
  InputScript events_;

  void deliver() {
    InputState& in = input();
    if (!in.keys.empty()) return;
    if (events_.deliver()) return;
    if (endless_keys) {
      in.push_key(' ');
      return;
    }
    program_exit(99);
  }

  // The board pictures, with explosions and mushrooms of sparse dots.
  void make_pictures() {
    make_board_pictures();
    sparks = new_picture([](int c, int r) -> uint8_t { return c == r ? 14 : 255; });
    for (int f = 0; f < 8; ++f)
      shroom[f] = new_picture([f](int c, int r) -> uint8_t { return (c + r) % 7 ? 255 : uint8_t(40 + f); });
  }
};

}  // namespace vonde::test
