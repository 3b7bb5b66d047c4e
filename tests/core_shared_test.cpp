/*
 * Checks the distance and absolute value helpers, the reset of the global game state and the exit
 * taken when memory runs out. The state lives in globals, so the reset test first fills them with
 * wrong values and then calls reset_game, which must restore each one it looks at.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/game_state.h"
#include "core/shared.h"
#include "screen/pictures.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "program/reset.h"

namespace vonde {
namespace {

// The result is the straight-line distance rounded to the nearest whole number: (0,0)-(2,2) is
// 2.83 and gives 3, while (0,0)-(3,3) is 4.24 and gives 4. Swapping the ends or going to negative
// coordinates changes nothing.
TEST(Range, StraightLinesCountSquaresDiagonalsRoundToNearest) {
  struct Case {
    long ax, ay, bx, by;
    int want;
  } cases[] = {
      {5, 5, 5, 5, 0},  {0, 0, 1, 1, 1},  {0, 0, 2, 1, 2},  {0, 0, 2, 2, 3},
      {0, 0, 3, 3, 4},  {3, 3, 0, 0, 4},  {4, 2, 4, 9, 7},  {9, 2, 1, 2, 8},
      {0, 0, -5, 0, 5}, {0, 0, 4, 3, 5},  {0, 0, 1, 2, 2},  // 2.236
      {0, 0, 3, 1, 3},                                       // 3.162
      {0, 0, 4, 4, 6},                                       // 5.657
  };
  for (const Case& c : cases)
    EXPECT_EQ(range(c.ax, c.ay, c.bx, c.by), c.want)
        << "(" << c.ax << "," << c.ay << ")-(" << c.bx << "," << c.by << ")";
}

TEST(Abs, WholeNumbers) {
  EXPECT_EQ(abs(-7), 7);
  EXPECT_EQ(abs(7), 7);
  EXPECT_EQ(abs(0), 0);
  // This number does not fit in 16 bits, so a result cut to that width would show here.
  EXPECT_EQ(abs(-70000L), 70000L);
}

TEST(GameState, ResetGivesEveryStartValue) {
  // Scribble over everything first, so that the reset has to put each value back.
  std::memset(sq, 7, sizeof sq);
  std::memset(mon, 7, sizeof mon);
  players = width = height = maxmon = 9;
  noisy = 1;
  balls = 0;
  SLIDE = 0;
  UD_MONSTERS = 1;
  cheetR = 2;
  pcol[0] = 99;
  std::strcpy(pname[1], "abc");
  kills[2] = 4;
  alignment[3] = -40;
  curpla = curmon = moves = 3;
  curx = cury = 4;
  cursor = 5;
  thisturn = 12;
  shots = spelt = 1;
  strength_history[1][2] = tree_history[2][3] = attack_history[4][49] = luck_history[4] = 8;
  mondata_read = 1;

  reset_game();

  for (int x = 0; x < MAX_BOARD; ++x)
    for (int y = 0; y < MAX_BOARD; ++y) EXPECT_EQ(sq[x][y].land + sq[x][y].whatside, 0);
  EXPECT_EQ(mon[3][29].status, 0);
  EXPECT_EQ(mon[3][29].name[0], 0);
  EXPECT_EQ(players, 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(maxmon, 0);
  EXPECT_EQ(noisy, 0);
  // Not every start value is zero: balls and SLIDE go back to 1, cheetR to 73, the colours to
  // their own numbers and the view to (30, 30). Clearing the globals to zero would not be enough.
  EXPECT_EQ(balls, 1);
  EXPECT_EQ(SLIDE, 1);
  EXPECT_EQ(UD_MONSTERS, 0);
  EXPECT_EQ(cheetR, 73);
  EXPECT_EQ(pcol[0], 6);
  EXPECT_EQ(pcol[1], 12);
  EXPECT_EQ(pcol[2], 24);
  EXPECT_EQ(pcol[3], 19);
  EXPECT_STREQ(pname[1], "");
  EXPECT_EQ(kills[2], 0);
  EXPECT_EQ(alignment[3], 0);
  EXPECT_EQ(curpla + curmon + moves + cursor + thisturn + shots + spelt, 0);
  EXPECT_EQ(curx, 30);
  EXPECT_EQ(cury, 30);
  EXPECT_EQ(strength_history[1][2] + tree_history[2][3] + attack_history[4][49] + luck_history[4], 0);
  EXPECT_EQ(mondata_read, 0);
}

TEST(Memerror, SaysSoAndLeavesWithZero) {
  use_headless();
  ::testing::internal::CaptureStdout();
  // The exit arrives here as a ProgramExit that carries the status. Starting from -1 makes the
  // test fail if memerror returns without throwing.
  int status = -1;
  try {
    memerror();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Not enough memory.\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vonde
