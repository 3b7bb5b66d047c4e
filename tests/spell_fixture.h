// A small battlefield for the spell effects: a fresh game state on the headless back end, an
// empty 15 x 15 board, two wizards, blank pictures, and no pointer or panel to draw.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "input/mouse.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "screen/panel.h"
#include "screen/pictures.h"

namespace vonde::test {

class SpellTest : public ::testing::Test {
 protected:
  static constexpr uint8_t OUTSIDE = 99;  // marks squares of sq beyond the board

  HeadlessBackend* hb = nullptr;
  std::array<std::array<uint8_t, PICTURE_BYTES>, 1 + 1 + 26 + 6 + 8 + 8> pics;

  void SetUp() override {
    hb = &use_headless();
    reset_game_state();
    reset_graphics();
    s.reset();
    m.reset();
    for (auto& p : pics) p.fill(255);
    int n = 0;
    start = pics[n++].data();
    sparks = pics[n++].data();
    for (auto& e : tile) e = pics[n++].data();
    for (auto& e : ball) e = pics[n++].data();
    for (auto& e : terrt) e = pics[n++].data();
    for (auto& e : shroom) e = pics[n++].data();
    players = 2;
    width = height = 15;
    maxmon = 29;
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y) {
        const bool in = x < width && y < height;
        sq[x][y] = {in ? uint8_t(0) : OUTSIDE, NOBODY, 0, NOBODY};
      }
    seed_random(7);
    wizard(0, 5, 5);
    wizard(1, 10, 10);
    curpla = 0;
    curmon = 0;
    curx = 5;
    cury = 5;
    moves = 2;
  }
  void TearDown() override {
    start = sparks = nullptr;
    for (auto& e : tile) e = nullptr;
    for (auto& e : ball) e = nullptr;
    for (auto& e : terrt) e = nullptr;
    for (auto& e : shroom) e = nullptr;
    reset_game_state();
    reset_graphics();
  }

  void wizard(int p, int x, int y) {
    create(int8_t(p), 0, WIZARD, 1, int8_t(x), int8_t(y));
    alignment[p] = 0;
    moncounter[p] = 1;
  }

  // A creature of kind `kind` for player p in the next slot, on (x, y); gives the slot.
  int creature(int p, uint8_t kind, int x, int y, int status = 1) {
    const int slot = moncounter[p]++;
    const int16_t keep = alignment[p];
    create(int8_t(p), int8_t(slot), kind, int8_t(status), int8_t(x), int8_t(y));
    alignment[p] = keep;
    return slot;
  }

  static monster* at(int x, int y) {
    const square& q = sq[x][y];
    return q.whatside == NOBODY ? nullptr : &mon[q.whatside][q.whatmonster];
  }

  // Every creature on the board agrees with its square, and no square is claimed twice.
  static void expect_board_consistent() {
    for (int p = 0; p < PLAYER_SLOTS; ++p)
      for (int i = 0; i < CREATURE_SLOTS; ++i) {
        const monster& c = mon[p][i];
        if (c.status == STATUS_GONE) continue;
        const square& q = sq[c.x][c.y];
        EXPECT_TRUE(q.whatside == p && q.whatmonster == i)
            << "creature " << p << "/" << i << " at " << int(c.x) << "," << int(c.y)
            << " is not on its square";
      }
  }

  // Nothing beyond the board was written.
  static void expect_outside_untouched() {
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y)
        if (x >= width || y >= height) {
          ASSERT_EQ(sq[x][y].land, OUTSIDE) << x << "," << y;
          ASSERT_EQ(sq[x][y].whatside, NOBODY) << x << "," << y;
        }
  }

  // 1 when `text` stands at (485, y) in colour `colour`: every pixel its glyphs light has that
  // colour on the screen.
  static bool shows(int y, const char* text, int colour) {
    const auto saved = g_screen.pixels;
    const int w = int(std::strlen(text)) * 8;
    for (int py = y; py < y + 8; ++py)
      for (int px = 485; px < 485 + w && px < SCREEN_W; ++px) putpixel(px, py, 0);
    const int old = getcolor();
    setcolor(1);
    outtextxy(485, y, text);
    setcolor(old);
    std::vector<int> lit;
    for (int py = y; py < y + 8; ++py)
      for (int px = 485; px < 485 + w && px < SCREEN_W; ++px)
        if (getpixel(px, py) == 1) lit.push_back(py * SCREEN_W + px);
    g_screen.pixels = saved;
    if (lit.empty()) return false;
    for (int i : lit)
      if (g_screen.pixels[size_t(i)] != colour) return false;
    return true;
  }

  // 1 when anything other than the panel's background was drawn on the row band at y.
  static bool rowused(int y) {
    for (int py = y; py < y + 8; ++py)
      for (int px = 485; px < SCREEN_W; ++px)
        if (getpixel(px, py) != 0 && getpixel(px, py) != 20) return true;
    return false;
  }

  // How many draws were made since seed_random(seed): the position at which a freshly seeded
  // generator gives the next two values; -1 when not within `most`.
  static int draws_since(uint32_t seed, int most = 400) {
    const int a = random_value(), b = random_value();
    seed_random(seed);
    int prev = random_value();
    for (int n = 0; n <= most; ++n) {
      const int next = random_value();
      if (prev == a && next == b) return n;
      prev = next;
    }
    return -1;
  }
};

}  // namespace vonde::test
