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
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde::test {

class SpellTest : public FixtureBase<WatchedBackend> {
 protected:
  static constexpr uint8_t OUTSIDE = 99;  // marks squares of sq beyond the board

  void SetUp() override {
    FixtureBase::SetUp();
    // Pictures that draw nothing in every store.
    const auto clear = [](int, int) -> uint8_t { return 255; };
    start = new_picture(clear);
    sparks = new_picture(clear);
    for (auto& e : tile) e = new_picture(clear);
    for (auto& e : ball) e = new_picture(clear);
    for (auto& e : terrt) e = new_picture(clear);
    for (auto& e : shroom) e = new_picture(clear);
    small_board();
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y)
        if (x >= width || y >= height) sq[x][y].land = OUTSIDE;
    seed_random(7);
    wizard(0, 5, 5);
    wizard(1, 10, 10);
    curpla = 0;
    curmon = 0;
    curx = 5;
    cury = 5;
    moves = 2;
  }
  static void wizard(int p, int x, int y) { put_wizard(p, x, y); }

  // A creature of kind `kind` for player p in the next slot, on (x, y); gives the slot.
  static int creature(int p, uint8_t kind, int x, int y, int status = 1) {
    return put_creature(p, kind, x, y, status);
  }

  static monster* at(int x, int y) {
    const square& q = sq[x][y];
    return q.whatside == NOBODY ? nullptr : &mon[q.whatside][q.whatmonster];
  }

  static void expect_board_consistent() { EXPECT_TRUE(board_consistent()); }

  // Nothing beyond the board was written.
  static void expect_outside_untouched() {
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y)
        if (x >= width || y >= height) {
          ASSERT_EQ(sq[x][y].land, OUTSIDE) << x << "," << y;
          ASSERT_EQ(sq[x][y].whatside, NOBODY) << x << "," << y;
        }
  }

  // Whether `text` stands at (485, y) in colour `colour`.
  static ::testing::AssertionResult shows(int y, const char* text, int colour) {
    return text_shown(485, y, text, colour);
  }

  // 1 when anything other than the panel's background was drawn on the row band at y.
  static bool rowused(int y) {
    for (int py = y; py < y + 8; ++py)
      for (int px = 485; px < SCREEN_W; ++px)
        if (getpixel(px, py) != 0 && getpixel(px, py) != 20) return true;
    return false;
  }

  // The first seed whose first random(n) is not 0 (notzero) or is 0 (zero); the generator is
  // left one draw past that seed.
  static uint32_t notzero(int n) {
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if (random(n) != 0) return seed;
    }
  }
  static uint32_t zero(int n) {
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if (random(n) == 0) return seed;
    }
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
