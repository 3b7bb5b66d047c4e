#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/game_state.h"
#include "screen/mouse.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "play/selection.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde {
namespace {

// ---- the orb pulse

struct Pulse {
  std::array<int, 3> top{0, 0, 0}, bottom{63, 63, 63};
  bool grey = true;  // red, green and blue equal at every step
};

// Runs the pulse for two whole periods and keeps what entry 247 + i showed.
std::array<Pulse, PLAYER_SLOTS> run_pulse(int calls, int& lowest, int& highest) {
  std::array<Pulse, PLAYER_SLOTS> seen;
  lowest = 1000;
  highest = -1000;
  int last = 0;
  for (int n = 0; n < calls; ++n) {
    int c = cycleballs();
    EXPECT_EQ(std::abs(c - last), 1) << "call " << n;
    last = c;
    lowest = std::min(lowest, c);
    highest = std::max(highest, c);
    for (int i = 0; i < PLAYER_SLOTS; ++i) {
      const Rgb& rgb = g_screen.palette[ORB_COLOUR + i];
      for (int k = 0; k < 3; ++k) {
        seen[i].top[k] = std::max(seen[i].top[k], int(rgb[k]));
        seen[i].bottom[k] = std::min(seen[i].bottom[k], int(rgb[k]));
      }
      seen[i].grey &= rgb[0] == rgb[1] && rgb[1] == rgb[2];
    }
  }
  return seen;
}

TEST(Cycleballs, PulsesBetweenMinusOneAndThirtyOneTowardsEachPlayersSide) {
  test::fresh_headless();
  players = 4;
  const int16_t scores[4] = {0, 5, 100, -100};
  for (int i = 0; i < 4; ++i) alignment[i] = scores[i];
  EXPECT_EQ(cycleballs(), -1);  // a fresh pulse starts at 0 and falls first
  reset_cycleballs();
  int lowest = 0, highest = 0;
  auto seen = run_pulse(140, lowest, highest);
  EXPECT_EQ(lowest, -1);
  EXPECT_EQ(highest, 31);
  struct Case {
    const char* name;
    std::array<int, 3> top, bottom;
    bool grey;
  } cases[] = {
      {"neutral", {31, 31, 31}, {0, 0, 0}, true},
      {"alignment 5 is neutral", {31, 31, 31}, {0, 0, 0}, true},
      {"good 100 towards blue", {21, 21, 41}, {0, 0, 9}, false},
      {"evil -100 towards red", {41, 21, 21}, {9, 0, 0}, false},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(seen[i].top, cases[i].top);
    EXPECT_EQ(seen[i].bottom, cases[i].bottom);
    EXPECT_EQ(seen[i].grey, cases[i].grey);
  }
}

TEST(Cycleballs, OnlyThePlayersInTheGameHaveTheirEntrySet) {
  test::fresh_headless();
  players = 2;
  setrgbpalette(249, 1, 2, 3);
  setrgbpalette(250, 4, 5, 6);
  for (int n = 0; n < 40; ++n) cycleballs();
  EXPECT_EQ(g_screen.palette[249], (Rgb{1, 2, 3}));
  EXPECT_EQ(g_screen.palette[250], (Rgb{4, 5, 6}));
  EXPECT_NE(g_screen.palette[247], (Rgb{0, 0, 0}));
}

// ---- picking squares, with the pointer and the panel in place

class Selection : public test::FixtureBase<> {
 protected:
  void SetUp() override {
    FixtureBase::SetUp();
    // Blank pointer and panel pictures, so that neither object draws over the board.
    blank_picture_folder("selection");
    test::make_pointer_and_panel();
    m->unsetbounds();
    small_board(20);
    hb->on_idle = [this] { deliver(); };
  }

  // Events handed over one per idle step, each once the last was taken.
  void click(int x, int y) { events.click(x, y); }
  void key(int k) { events.key(k); }
  void deliver() {
    if (!test::input_waiting()) events.deliver();
  }

  test::InputScript events;
};

TEST_F(Selection, AKeyWithoutAClickLeavesTheTargetAndTheView) {
  g_screen.pixels.fill(77);
  int8_t tx = 3, ty = 4;
  input().push_key('x');
  select(&tx, &ty, 1);
  EXPECT_EQ(tx, 3);
  EXPECT_EQ(ty, 4);
  EXPECT_FALSE(kbhit());  // the key was taken
  for (int x = 0; x < 480; x += 31) EXPECT_EQ(getpixel(x, 240), 77) << x;
}

TEST_F(Selection, EachClickMovesTheTargetRelativeToTheViewItLandedIn) {
  // A wall picture marks square (11, 12), where the target ends.
  terrt[1] = test::new_picture([](int, int) -> uint8_t { return 33; });
  sq[11][12].land = LAND_WALL;
  drawmap(10, 10);
  uint8_t tx = 10, ty = 10;  // the flying move's unsigned pair
  click(288 + 5, 224 + 9);   // view column 9, row 7: two squares right
  click(200, 300);           // view column 6, row 9: one left, two down, from (12, 10)
  key(' ');
  select(&tx, &ty, 1);
  EXPECT_EQ(tx, 11);
  EXPECT_EQ(ty, 12);
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(getpixel(240, 240), 33);  // the view is centred on the target
  EXPECT_EQ(getpixel(240 - 32, 240), 2);
  EXPECT_EQ(int(input().mx), 240);  // the pointer went back to the centre square
  EXPECT_EQ(int(input().my), 240);
  EXPECT_NE(cycleballs(), -1);  // the pulse ran while select waited
}

TEST_F(Selection, TheViewConfinesThePointerToItsBoardSquares) {
  width = height = 15;
  curpla = 4;  // between rounds: nature has no colour of its own
  drawmap(0, 0);
  EXPECT_TRUE(m->bitmap_flag);
  EXPECT_EQ(m->colour, 15);
  input().move_to(0, 0);
  EXPECT_EQ(int(input().mx), 240);
  EXPECT_EQ(int(input().my), 240);
  input().move_to(639, 479);
  EXPECT_EQ(int(input().mx), 464);
  EXPECT_EQ(int(input().my), 464);
}

TEST_F(Selection, GetadjTakesTheFirstKeypadDirection) {
  struct Case {
    const char* keys;
    int dx, dy;
    int left;  // keys still waiting
  } cases[] = {
      {"8", 0, -1, 0}, {"2", 0, 1, 0},   {"4", -1, 0, 0}, {"6", 1, 0, 0},
      {"7", -1, -1, 0}, {"9", 1, -1, 0}, {"1", -1, 1, 0}, {"3", 1, 1, 0},
      {"a5x Q9", 1, -1, 0}, {"531", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    input().keys.clear();
    for (const char* k = c.keys; *k; ++k) input().push_key(*k);
    int8_t tx = 0, ty = 0;  // corner: the result may leave the board
    const uint64_t t0 = hb->clock;
    getadj(&tx, &ty);
    EXPECT_EQ(tx, c.dx);
    EXPECT_EQ(ty, c.dy);
    EXPECT_EQ(int(input().keys.size()), c.left);
    // One millisecond after every key read.
    EXPECT_EQ(hb->clock - t0, uint64_t(std::string(c.keys).size() - c.left));
    // The frame around the centre and its neighbours, in the colour the keypad notice left.
    EXPECT_EQ(getpixel(192, 250), 7);
    EXPECT_EQ(getpixel(288, 200), 7);
  }
}

TEST_F(Selection, GetadjWaitsForADigit) {
  key('k');
  key('5');
  key('4');
  uint8_t tx = 5, ty = 5;
  getadj(&tx, &ty);
  EXPECT_EQ(tx, 4);
  EXPECT_EQ(ty, 5);
}

TEST_F(Selection, AimingNotice) {
  g_screen.pixels.fill(50);
  curpla = 1;
  pcol[1] = 44;
  cursor = 3;
  usemouse();
  EXPECT_TRUE(m->bitmap_flag);  // the pointer is back, in the player's colour
  EXPECT_EQ(m->colour, 44);
  EXPECT_EQ(getpixel(170, 260), 7);  // outline
  EXPECT_EQ(getpixel(330, 292), 7);
  EXPECT_EQ(getpixel(172, 290), 0);  // filled box
  EXPECT_EQ(getpixel(169, 260), 50);
  for (int row : {262, 272, 282}) {
    int text = 0;
    for (int y = row; y < row + 8; ++y)
      for (int x = 180; x < 330; ++x) text += getpixel(x, y) == 7;
    EXPECT_GT(text, 40) << row;
  }
}

}  // namespace
}  // namespace vonde
