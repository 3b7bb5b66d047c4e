#include "screen/animations.h"

#include <gtest/gtest.h>

#include "play_fixture.h"
#include "spells/spell_effects.h"

namespace vonde {
namespace {

class Effects : public test::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    put(0, 1, KIND_LION, 5, 5);
    turn_of(0, 1, 1);
  }
};

TEST_F(Effects, FoomDrawsItsFramesOverTheSquareThenTheSquareAgain) {
  sq[8][5].land = LAND_WALL;
  drawmap(5, 5);
  const auto before = g_screen.pixels;
  const int px = 320, py = 224;  // square (8, 5) in the view around (5, 5)
  std::vector<std::array<uint8_t, 2>> frames;  // a covered and an uncovered pixel per pause
  hb->on_delay = [&](unsigned ms) {
    if (ms == 50)
      frames.push_back({uint8_t(getpixel(px + 20, py + 3)), uint8_t(getpixel(px + 3, py + 1))});
  };
  input().press(0);  // a click during the blast is lost
  const uint64_t t0 = hb->clock;
  foom(8, 5);
  hb->on_delay = nullptr;
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(frames[0][0], 40);  // frame 0 over the wall picture
  EXPECT_EQ(frames[0][1], 61);  // 255 shows the wall picture that was there
  for (int f = 1; f < 8; ++f) {
    EXPECT_EQ(frames[f][0], 40 + f);
    EXPECT_EQ(frames[f][1], GROUND_COLOUR);  // later frames over the ground
  }
  EXPECT_EQ(g_screen.pixels, before);  // the square is drawn again
  EXPECT_EQ(hb->clock - t0, 8u * 50 + 100);
  EXPECT_EQ(m->wheremouse(), tf::no);
}

TEST_F(Effects, MoofLeavesTheScreenAsItFoundIt) {
  sq[5][4].land = LAND_TREES;
  drawmap(5, 5);
  const auto before = g_screen.pixels;
  bool drawn = false;
  hb->on_delay = [&](unsigned) { drawn |= g_screen.pixels != before; };
  const size_t tones = hb->tones.size();
  const uint64_t t0 = hb->clock;
  moof(5, 5);
  hb->on_delay = nullptr;
  EXPECT_TRUE(drawn);
  EXPECT_EQ(g_screen.pixels, before);
  EXPECT_EQ(hb->clock - t0, 16u * 30);
  const auto t = tones_since(tones);
  ASSERT_EQ(t.size(), 16u);
  EXPECT_GE(t[0], 1300u);   // size 1: 100 + 1200 and up to 999 more
  EXPECT_LT(t[0], 2300u);
  EXPECT_GE(t[7], 2000u);   // size 8
  EXPECT_EQ(hb->playing, 0u);
}

TEST_F(Effects, PentyIsAStarFromItsTopPoint) {
  g_screen.pixels.fill(0);
  setcolor(9);
  moveto(100, 100);
  penty(2, 0);
  for (auto [x, y] : {std::pair{100, 100}, {110, 128}, {82, 110}, {118, 110}, {90, 128}})
    EXPECT_EQ(getpixel(x, y), 9) << x << "," << y;
  EXPECT_EQ(getx(), 100);
  EXPECT_EQ(gety(), 100);

  // With a pause it is drawn twice: in XOR mode it shows for the pause, then is gone.
  g_screen.pixels.fill(0);
  setwritemode(XOR_PUT);
  bool shown = false;
  hb->on_delay = [&](unsigned ms) { shown = ms == 30 && getpixel(100, 110) != 0; };  // mid-edge
  moveto(100, 100);
  penty(2, 30);
  setwritemode(COPY_PUT);
  EXPECT_TRUE(shown);
  for (uint8_t p : g_screen.pixels) ASSERT_EQ(p, 0);
}

TEST_F(Effects, BoofLeavesItsRingsWithoutPausing) {
  g_screen.pixels.fill(50);
  const uint64_t t0 = hb->clock;
  boof(5, 5);
  EXPECT_EQ(hb->clock, t0);
  struct Ring {
    int radius, colour;
  } rings[] = {{17, 15}, {34, 7}, {51, 8}, {68, 8}, {71, 0}};
  for (const Ring& r : rings) EXPECT_EQ(getpixel(240 + r.radius, 240), r.colour) << r.radius;
  EXPECT_EQ(getpixel(240 + 5, 240), 50);
}

TEST_F(Effects, SwarmFlickersThenDrawsTheBlockAgain) {
  noisy = 0;
  drawmap(5, 5);
  const auto board = g_screen.pixels;
  // Paint over the block of squares (4..5, 5..6): only it is drawn again.
  setfillstyle(SOLID_FILL, 77);
  bar(192, 224, 255, 287);
  bar(0, 0, 20, 20);
  const uint64_t t0 = hb->clock;
  swarm(4, 5, 6, 7, 0);
  EXPECT_EQ(hb->clock, t0);
  EXPECT_EQ(getpixel(200, 230), board[230 * SCREEN_W + 200]);
  EXPECT_EQ(getpixel(250, 280), board[280 * SCREEN_W + 250]);
  EXPECT_EQ(getpixel(10, 10), 77);

  const auto still = g_screen.pixels;
  int flickers = 0;
  hb->on_delay = [&](unsigned ms) {
    if (ms == 20 && g_screen.pixels != still) ++flickers;
  };
  swarm(4, 5, 6, 7, 5);
  hb->on_delay = nullptr;
  EXPECT_EQ(flickers, 5);
  EXPECT_EQ(hb->clock - t0, 5u * 20);
  EXPECT_EQ(g_screen.pixels, still);
}

class Crawler : public Effects {
 protected:
  void wizard_at(int p, int x, int y) { put(p, 0, WIZARD, x, y); }
};

TEST_F(Crawler, WalksTheLineAndWrecksEverySquareOnIt) {
  monster& victim = put(1, 1, KIND_LION, 7, 6);
  wizard_at(1, 8, 6);
  sq[5][5].land = LAND_TREES;  // the start is never visited (the Lion stands there too)
  sq[7][5].land = LAND_GRASS;
  sq[6][6].land = LAND_GRASS;
  const size_t tones = hb->tones.size();
  crawler(5, 5, 8, 6);
  struct Visit {
    int x, y;
    uint8_t land;
  } squares[] = {{6, 5, LAND_CRATER}, {7, 6, LAND_CRATER}, {8, 6, LAND_CRATER},
                 {5, 5, LAND_TREES},  {7, 5, LAND_GRASS},  {6, 6, LAND_GRASS}};
  for (const Visit& v : squares) EXPECT_EQ(sq[v.x][v.y].land, v.land) << v.x << "," << v.y;
  EXPECT_EQ(sq[6][5].whose, NOBODY);
  EXPECT_EQ(victim.status, STATUS_GONE);
  EXPECT_EQ(sq[7][6].whatside, NOBODY);
  EXPECT_TRUE(stands(mon[1][0], 1, 0, 8, 6));  // wizards withstand it
  EXPECT_EQ(mon[1][0].status, STATUS_REAL);
  EXPECT_TRUE(stands(mon[0][1], 0, 1, 5, 5));
  const auto t = tones_since(tones);
  ASSERT_EQ(t.size(), 3u * 60);  // 80 down to 21 Hz on each square
  EXPECT_EQ(t[0], 80u);
  EXPECT_EQ(t[59], 21u);
  EXPECT_EQ(hb->playing, 0u);
  EXPECT_TRUE(consistent());
}

TEST_F(Crawler, PassesOverOrbSquaresAndStaysOnTheBoard) {
  sq[4][2] = {12, NOBODY, 0, 1};
  sq[3][2] = {LAND_ORB, NOBODY, 0, 1};
  wizard_at(1, 3, 2);
  monster& guest = put(1, 1, KIND_LION, 4, 2);
  crawler(1, 2, 6, 2);
  EXPECT_EQ(sq[2][2].land, LAND_CRATER);
  EXPECT_EQ(sq[3][2].land, LAND_ORB);
  EXPECT_EQ(sq[4][2].land, 12);
  EXPECT_EQ(sq[4][2].whose, 1);
  EXPECT_EQ(guest.status, STATUS_REAL);
  EXPECT_TRUE(stands(guest, 1, 1, 4, 2));
  EXPECT_EQ(sq[5][2].land, LAND_CRATER);
  EXPECT_EQ(sq[6][2].land, LAND_CRATER);

  // Towards a square past the corner: the part beyond the board is passed over untouched.
  const square outside = sq[15][15];
  crawler(12, 12, 17, 17);
  EXPECT_EQ(sq[14][14].land, LAND_CRATER);
  EXPECT_EQ(sq[15][15].land, outside.land);
  EXPECT_EQ(sq[15][15].whose, outside.whose);
  EXPECT_TRUE(consistent());
}

}  // namespace
}  // namespace vonde
