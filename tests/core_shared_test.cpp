/*
 * Checks four small pieces of the core directly: the distance between two squares, absolute
 * values, one flag cleared by the reset, and the exit taken when memory runs out.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/game_state.h"
#include "core/shared.h"
#include "screen/pictures.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "program/reset.h"
#include "test_support.h"

namespace vonde {
namespace {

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
  EXPECT_EQ(abs(-70000L), 70000L);
}

// The whole state after a reset is on file with the golden tables; this is what the dump
// does not show.
TEST(GameState, ResetForgetsTheStatisticsFileWasRead) {
  // Set by hand first, so that the zero below must come from reset_game().
  mondata_read = 1;
  reset_game();
  EXPECT_EQ(mondata_read, 0);
}

TEST(Memerror, SaysSoAndLeavesWithZero) {
  use_headless();
  ::testing::internal::CaptureStdout();
  // memerror is handed over uncalled; the helper runs it and reports its exit status.
  const int status = test::exit_status(memerror);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Not enough memory.\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vonde
