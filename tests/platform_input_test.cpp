/*
 * Checks keyboard and mouse input on the headless back end. Each test starts with that back end in
 * use and the mouse driver reset, feeds events through input() or the mousedrv calls, and reads
 * the results back. Limits set on one axis stay in force for later moves and warps, so the table
 * of rectangles resets the mouse before each case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/system.h"

namespace vonde {
namespace {

class PlatformInput : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  void SetUp() override {
    hb = &use_headless();
    mousedrv::reset();
  }
  static std::pair<int, int> pointer() {
    int x, y;
    mousedrv::position(x, y);
    return {x, y};
  }
};

TEST_F(PlatformInput, KeysComeOutInOrderAndGetchWaitsThroughIdleSteps) {
  EXPECT_FALSE(kbhit());
  input().push_key('a');
  input().push_key(13);
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 13);
  EXPECT_FALSE(kbhit());

  int steps = 0;
  hb->on_idle = [&] {
    // The queue is empty when getch is called, so it has to run idle steps itself; the key arrives
    // during the third one.
    if (++steps == 3) input().push_key('z');
  };
  const uint64_t before = now_ms();
  EXPECT_EQ(getch(), 'z');
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(now_ms() - before, 3 * HeadlessBackend::FRAME_MS);
  // The hook refers to the local steps, so it must be gone before the test returns.
  hb->on_idle = nullptr;
}

TEST_F(PlatformInput, ResetCentresThePointerAndFreesTheWholeScreen) {
  // Narrow limits and a press give reset something to undo. Had the limits survived, the later
  // warp to (639, 479) would stop at (20, 20).
  mousedrv::set_hlimits(10, 20);
  mousedrv::set_vlimits(10, 20);
  input().press(0);
  EXPECT_TRUE(mousedrv::reset());
  EXPECT_EQ(pointer(), std::make_pair(320, 240));
  EXPECT_EQ(mousedrv::presses(0), 0);
  mousedrv::warp(639, 479);
  EXPECT_EQ(pointer(), std::make_pair(639, 479));

  hb->mouse_present = false;
  EXPECT_FALSE(mousedrv::reset());
}

TEST_F(PlatformInput, PressCountsAreReadAndResetPerButton) {
  input().press(0);
  input().press(0);
  input().press(1);
  EXPECT_EQ(mousedrv::presses(0), 2);
  EXPECT_EQ(mousedrv::presses(0), 0) << "a second query without a click";
  EXPECT_EQ(mousedrv::presses(1), 1) << "asking for the left button leaves the right alone";
  EXPECT_EQ(mousedrv::presses(1), 0);
}

TEST_F(PlatformInput, PointerIsConfinedToTheRectangle) {
  struct Case {
    int l, r, t, b;  // as the game passes them, possibly the wrong way round
    int start_x, start_y;
    int want_x, want_y;  // where the new rectangle puts the pointer at once
  };
  const Case cases[] = {
      {100, 200, 50, 60, 320, 240, 200, 60},
      {200, 100, 60, 50, 0, 0, 100, 50},
      {0, 639, 0, 479, 5, 6, 5, 6},
      {300, 300, 10, 10, 0, 479, 300, 10},
  };
  for (const Case& c : cases) {
    mousedrv::reset();
    // The warp comes before the limits, so that setting them has to move the pointer. In the
    // second row 200 and 100 are taken as 100 to 200, and a pointer at 0 lands on 100.
    mousedrv::warp(c.start_x, c.start_y);
    mousedrv::set_hlimits(c.l, c.r);
    mousedrv::set_vlimits(c.t, c.b);
    EXPECT_EQ(pointer(), std::make_pair(c.want_x, c.want_y)) << c.l << " " << c.r;
  }

  // Moves beyond a bound stop there, and turning round moves back at once.
  mousedrv::reset();
  mousedrv::set_hlimits(100, 200);
  mousedrv::set_vlimits(50, 60);
  input().move_by(500, 0);
  EXPECT_EQ(pointer().first, 200);
  // The overshoot of the 500 step is not remembered: ten back from the bound at 200 is 190.
  input().move_by(-10, 0);
  EXPECT_EQ(pointer().first, 190);
  input().move_to(-40, 1000);
  EXPECT_EQ(pointer(), std::make_pair(100, 60));
}

TEST_F(PlatformInput, WarpIsClampedIntoTheLimits) {
  mousedrv::set_hlimits(100, 200);
  mousedrv::set_vlimits(50, 60);
  mousedrv::warp(1000, -1000);
  EXPECT_EQ(pointer(), std::make_pair(200, 50));
  mousedrv::warp(150, 55);
  EXPECT_EQ(pointer(), std::make_pair(150, 55));
}

}  // namespace
}  // namespace vonde
