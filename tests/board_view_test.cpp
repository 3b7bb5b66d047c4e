#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/picture_output.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "screen/yinyang.h"
#include "test_support.h"

namespace vonde {
namespace {

using Picture = std::array<uint8_t, PICTURE_BYTES>;

Picture blank() {
  Picture p;
  p.fill(255);
  return p;
}

// Our own small pictures in the stores, so that every pixel drawn is known.
class BoardView : public ::testing::Test {
 protected:
  void SetUp() override {
    hb = &test::fresh_headless();
    // Nothing of the pointer may be drawn over the pixels looked at.
    s.reset();
    m.reset();
    width = height = 15;
    players = 4;
    pcol[0] = 40;
    pcol[1] = 41;
    pcol[2] = 42;
    pcol[3] = 43;
    const auto clear = [](int, int) -> uint8_t { return 255; };
    start = test::new_picture(clear);
    for (auto& e : ball) e = test::new_picture(clear);
    for (auto& e : terrt) e = test::new_picture(clear);
    for (auto& e : tile) e = test::new_picture(clear);
    test::clear_board();
  }
  void TearDown() override {
    release_pictures();
    reset_game();
  }

  // A creature of player p in slot 1 on square (x, y), its picture tile[g].
  void place(int p, int x, int y, int g, int status = STATUS_REAL) {
    mon[p][1].graphic = uint8_t(g);
    mon[p][1].status = uint8_t(status);
    sq[x][y].whatside = uint8_t(p);
    sq[x][y].whatmonster = 1;
  }
  static void fill_screen(int c) { g_screen.pixels.fill(uint8_t(c)); }

  HeadlessBackend* hb = nullptr;
};

// ---- the whole view

struct Probe {
  int x, y, colour;
};
struct ViewCase {
  const char* name;
  int w, h, cx, cy;
  std::vector<Probe> probes;
};

TEST_F(BoardView, ViewGeometryAndFrames) {
  const ViewCase cases[] = {
      {"centred on (0,0) of 15 x 15: the edge frame starts at (224,224)",
       15, 15, 0, 0,
       {{224, 224, 15}, {224, 400, 15}, {400, 224, 15}, {223, 300, 211}, {300, 223, 211},
        {225, 300, 2}, {300, 225, 2}, {0, 300, 15}, {480, 300, 15}}},
      {"30 x 30: the right side is clamped to 480 and the bottom lies below the screen",
       30, 30, 0, 0,
       {{480, 224, 15}, {481, 224, 0}, {600, 224, 0}, {300, 478, 2}, {300, 479, 15}}},
      {"near the far corner of 10 x 10 the edge frame closes at 256",
       10, 10, 9, 9,
       {{256, 100, 15}, {257, 100, 211}, {100, 256, 15}, {100, 257, 211}, {255, 100, 2}}},
      {"centre frame (223,223)-(257,257)",
       15, 15, 7, 7,
       {{223, 240, 15}, {257, 240, 15}, {240, 223, 15}, {240, 257, 15}, {222, 240, 2},
        {256, 240, 2}, {258, 240, 2}}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_graphics();
    width = int8_t(c.w);
    height = int8_t(c.h);
    drawmap(int8_t(c.cx), int8_t(c.cy));
    for (const Probe& p : c.probes)
      EXPECT_EQ(getpixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
  }
}

TEST_F(BoardView, CentredOnTheCornerSevenColumnsAndRowsAreOffBoard) {
  drawmap(0, 0);
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 15; ++j) {
      // A pixel inside each square, clear of every frame line.
      int c = getpixel(i * 32 + 12, j * 32 + 12);
      EXPECT_EQ(c, i < 7 || j < 7 ? 211 : 2) << "view square " << i << "," << j;
    }
}

TEST_F(BoardView, DrawtileTellsOffBoardSquares) {
  struct Case {
    int x, y, off;
  } cases[] = {{0, 0, 0}, {14, 14, 0}, {-1, 3, 1}, {3, -1, 1}, {15, 3, 1}, {3, 15, 1}, {-128, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(drawtile(int8_t(c.x), int8_t(c.y), 7, 7), c.off) << c.x << "," << c.y;
    EXPECT_EQ(drawjustland(int8_t(c.x), int8_t(c.y), 7, 7), c.off) << c.x << "," << c.y;
  }
}

// ---- one square: the view centred on (7,7) puts square (7,7) at (224,224)

TEST_F(BoardView, OccupiedOrbCentreShowsStartAndNotTheCreature) {
  sq[7][7].land = LAND_ORB;
  sq[7][7].whose = 2;
  place(1, 7, 7, 5);
  tile[5][0] = 99;  // the creature would put 99 at (224,224) or (256,224)
  tile[5][31] = 99;
  start[0] = 254;
  start[1] = 247;
  start[2] = 60;
  ball[0][3] = 61;
  EXPECT_EQ(drawtile(7, 7, 7, 7), 0);
  EXPECT_EQ(getpixel(224, 224), pcol[1]);  // the creature's player, unmirrored
  EXPECT_EQ(getpixel(225, 224), 247 + 2);  // the orb owner's entry
  EXPECT_EQ(getpixel(226, 224), 60);
  EXPECT_EQ(getpixel(227, 224), 2);  // no plain orb under it
  for (int x = 224; x < 257; ++x) EXPECT_NE(getpixel(x, 224), 99) << x;
}

TEST_F(BoardView, TerrainAndOrbPicturesKeepTheirOwnSpecialValues) {
  struct Case {
    const char* name;
    int land, whose;
    uint8_t* pic;
    std::array<int, 3> expect;  // pixels 0..2 of the picture drawn for values 247, 254, 255
  } cases[] = {
      {"orb centre", 10, 3, ball[0], {250, 254, 2}},
      {"orb's outer square", 13, 2, ball[3], {249, 254, 2}},
      {"trees", 1, 3, terrt[0], {247, 254, 2}},
      {"tall flames", 8, 1, terrt[7], {247, 254, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_graphics();
    c.pic[0] = 247;
    c.pic[1] = 254;
    sq[7][7].land = uint8_t(c.land);
    sq[7][7].whose = uint8_t(c.whose);
    EXPECT_EQ(drawtile(7, 7, 7, 7), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(getpixel(224 + i, 224), c.expect[i]) << i;
    c.pic[0] = c.pic[1] = 255;
  }
}

TEST_F(BoardView, CreaturesOfOddPlayersAreMirroredOnePixelRight) {
  // Column 0 holds 30, column 31 holds 31 and column 2 the owner's colour.
  tile[4][0] = 30;
  tile[4][31] = 31;
  tile[4][2] = 254;
  struct Case {
    int player;
    int at30, at31, atowner;  // x of the pixels of columns 0, 31 and 2
  } cases[] = {{0, 224, 255, 226}, {1, 256, 225, 254}, {2, 224, 255, 226}, {3, 256, 225, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    reset_graphics();
    sq[7][7] = {0, NOBODY, 0, NOBODY};
    place(c.player, 7, 7, 4);
    drawtile(7, 7, 7, 7);
    EXPECT_EQ(getpixel(c.at30, 224), 30);
    EXPECT_EQ(getpixel(c.at31, 224), 31);
    EXPECT_EQ(getpixel(c.atowner, 224), pcol[c.player]);
    // The unused side column keeps the ground (or stays off the square).
    if (c.player % 2) {
      EXPECT_EQ(getpixel(224, 224), 2);
    }
  }
}

TEST_F(BoardView, ShadesAreGreyWhereThePictureIsBlackAndNothingElse) {
  tile[6][3] = 0;
  tile[6][4] = 50;
  tile[6][5] = 254;
  tile[6][32 + 3] = 0;
  for (int player : {0, 1}) {
    SCOPED_TRACE(player);
    reset_graphics();
    sq[7][7] = {0, NOBODY, 0, NOBODY};
    place(player, 7, 7, 6, STATUS_SHADE);
    drawtile(7, 7, 7, 7);
    const bool mirror = player == 1;
    auto col = [&](int c) { return mirror ? 224 + 32 - c : 224 + c; };
    EXPECT_EQ(getpixel(col(3), 224), 7);
    EXPECT_EQ(getpixel(col(3), 225), 7);
    EXPECT_EQ(getpixel(col(4), 224), 2);
    EXPECT_EQ(getpixel(col(5), 224), 2);
    int grey = 0;
    for (int y = 224; y < 256; ++y)
      for (int x = 224; x < 257; ++x) grey += getpixel(x, y) == 7;
    EXPECT_EQ(grey, 2);
  }
}

TEST_F(BoardView, PicturesThatWereNeverLoadedDrawNothing) {
  start.reset();
  ball[0].reset();
  terrt[0].reset();
  tile[3].reset();
  sq[1][1].land = LAND_ORB;
  place(0, 1, 1, 3);
  sq[2][2].land = LAND_TREES;
  place(1, 2, 2, 3);
  sq[3][3].land = LAND_ORB;
  mon[2][1].graphic = 200;  // beyond the store
  sq[4][4].whatside = 2;
  sq[4][4].whatmonster = 1;
  drawmap(7, 7);
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(getpixel(v * 32 + 5, v * 32 + 5), 2) << v;
  SLIDE = 1;
  EXPECT_EQ(drawjustland(3, 3, 7, 7), 0);
  drawjustframe(500, 300, nullptr);
  bigtile(500, 300, nullptr, 2, 5);
  EXPECT_EQ(getpixel(500, 300), 0);
}

// ---- bare land

TEST_F(BoardView, BareLandShowsThePlainOrbAndNoCreatureAndNothingWithoutSliding) {
  sq[7][7].land = LAND_ORB;
  sq[7][7].whose = 1;
  place(0, 7, 7, 2);
  tile[2][5] = 99;
  start[0] = 60;
  ball[0][0] = 247;
  fill_screen(77);
  SLIDE = 0;
  EXPECT_EQ(drawjustland(7, 7, 7, 7), 0);
  EXPECT_EQ(drawjustland(-3, 7, 7, 7), 0);
  for (int x = 0; x < 480; x += 7) EXPECT_EQ(getpixel(x, 230), 77) << x;
  SLIDE = 1;
  EXPECT_EQ(drawjustland(7, 7, 7, 7), 0);
  EXPECT_EQ(getpixel(224, 224), 248);
  EXPECT_EQ(getpixel(229, 224), 2);
}

// ---- sliding

TEST_F(BoardView, SlideErasesAsItGoesAndWaitsSeventeenMillisecondsAStep) {
  tile[0][0] = 90;
  tile[0][33] = 91;
  fill_screen(5);
  const auto before = g_screen.pixels;
  SLIDE = 1;
  uint64_t t0 = hb->clock;
  spritepath(224, 224, 256, 192, tile[0]);
  EXPECT_EQ(hb->clock - t0, 16u * 17u);
  EXPECT_TRUE(g_screen.pixels == before);  // nothing left behind, the end point not drawn
}

TEST_F(BoardView, SlideNearTheEdgeStaysInPlace) {
  tile[0][0] = 90;
  curpla = 0;
  SLIDE = 1;
  struct Case {
    const char* name;
    int ax, ay, bx, by;
    int leftx, lefty;  // where the picture stays
    unsigned waits;
  } cases[] = {
      {"starts within 16 pixels of the left edge", 8, 224, 40, 224, 8, 224, 0},
      {"starts within 16 pixels of the top edge", 224, 10, 224, 42, 224, 10, 0},
      {"starts beyond 464", 470, 224, 438, 224, 470, 224, 0},
      {"leaves the limits after nine steps", 400, 224, 528, 224, 472, 224, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_graphics();
    uint64_t t0 = hb->clock;
    spritepath(c.ax, c.ay, c.bx, c.by, tile[0]);
    EXPECT_EQ(hb->clock - t0, c.waits * 17u);
    int drawn = 0;
    for (uint8_t p : g_screen.pixels) drawn += p == 90;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(getpixel(c.leftx, c.lefty), 90);
  }
}

TEST_F(BoardView, WithoutSlidingNothingMoves) {
  tile[0][0] = 90;
  SLIDE = 0;
  uint64_t t0 = hb->clock;
  spritepath(224, 224, 256, 224, tile[0]);
  EXPECT_EQ(hb->clock, t0);
  for (uint8_t p : g_screen.pixels) ASSERT_EQ(p, 0);
}

TEST_F(BoardView, FrameIsDrawnForTheCurrentPlayer) {
  tile[0][0] = 254;
  tile[0][1] = 12;
  struct Case {
    int player, x_owner, x_12, owner;
  } cases[] = {{0, 100, 101, 40}, {1, 132, 131, 41}, {2, 100, 101, 42}, {4, 100, 101, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    reset_graphics();
    curpla = uint8_t(c.player);
    drawjustframe(100, 50, tile[0]);
    EXPECT_EQ(getpixel(c.x_owner, 50), c.owner);
    EXPECT_EQ(getpixel(c.x_12, 50), 12);
  }
}

// ---- enlarged pictures

TEST_F(BoardView, BigtileBlocksOverlapByOnePixel) {
  Picture p = blank();
  p[0] = 5;
  p[1] = 6;
  p[32] = 254;
  bigtile(100, 100, p.data(), 2, 9);
  EXPECT_EQ(getpixel(100, 100), 5);
  EXPECT_EQ(getpixel(101, 101), 5);
  EXPECT_EQ(getpixel(102, 100), 6);  // the later block covers the shared column
  EXPECT_EQ(getpixel(104, 102), 6);
  EXPECT_EQ(getpixel(105, 100), 0);
  EXPECT_EQ(getpixel(100, 103), 9);  // 254 in the caller's colour, over row 2 of block 0
  EXPECT_EQ(getpixel(100, 102), 9);
  EXPECT_EQ(getpixel(102, 104), 9);
  EXPECT_EQ(getpixel(103, 104), 0);
  // The fill style stays at the last colour drawn.
  bar(0, 0, 0, 0);
  EXPECT_EQ(getpixel(0, 0), 9);
}

// ---- the alignment emblem

TEST_F(BoardView, YinyangPartsAreSizedByTheAlignment) {
  // Centre (600, 30), radius 25, as the spell panel draws it. The black dot has radius
  // white_r / 5 at the white centre, the white dot black_r / 5 at the black centre.
  struct Case {
    int align;
    int xw, yw, white_r;  // white centre and radius
    int xb, yb, black_r;
  } cases[] = {
      {0, 590, 20, 12, 608, 38, 13},
      {299, 599, 29, 24, 616, 46, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    reset_graphics();
    fill_screen(99);
    yinyang(600, 30, 25, c.align);
    // The small arcs: the white one bulges right of its centre, the black one left.
    EXPECT_EQ(getpixel(c.xw + c.white_r, c.yw), 4);
    EXPECT_EQ(getpixel(c.xb - c.black_r, c.yb), 4);
    // Black dot of radius white_r / 5 inside the white part.
    const int dot = c.white_r / 5;
    EXPECT_EQ(getpixel(c.xw, c.yw), 0);
    EXPECT_EQ(getpixel(c.xw - dot, c.yw), 0);
    EXPECT_EQ(getpixel(c.xw - dot - 2, c.yw), 15);
    // White dot of radius black_r / 5 in the black part.
    const int wdot = c.black_r / 5;
    EXPECT_EQ(getpixel(c.xb, c.yb), 15);
    EXPECT_EQ(getpixel(c.xb + wdot, c.yb), 15);
    if (c.black_r > 3) {
      EXPECT_EQ(getpixel(c.xb + wdot + 2, c.yb), 0);
    }
    // The outline ring and nothing outside it.
    EXPECT_EQ(getpixel(600, 5), 4);
    EXPECT_EQ(getpixel(600, 30 + 28), 99);
    EXPECT_EQ(getpixel(570, 30), 99);
  }
}

TEST_F(BoardView, YinyangAtTheEvilEndIsAllBlackWithAWhiteDot) {
  fill_screen(99);
  yinyang(600, 30, 25, -299);
  int white = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 570; x < 631; ++x) white += getpixel(x, y) == 15;
  // Only the white dot of radius 25 / 5 at the middle is left of the white part.
  EXPECT_EQ(getpixel(600, 30), 15);
  EXPECT_EQ(getpixel(605, 30), 15);
  EXPECT_EQ(getpixel(607, 30), 0);
  EXPECT_EQ(getpixel(600, 16), 0);
  EXPECT_LE(white, 100);
  EXPECT_EQ(getpixel(600, 60), 99);
}

// ---- a real board with the game's own pictures

TEST_F(BoardView, RealPicturesRenderABoard) {
  const std::string dir = VONDE_TEST_DATA_DIR;
  std::vector<std::string> missing;
  for (const char* n : {"hat.dat", "hat2.dat", "hat3.dat", "bat.dat", "tree.dat", "ball.dat",
                        "start.dat", "sparks.dat", "goblin.dat", "rdrag.dat", "skelly.dat"})
    if (!std::filesystem::exists(std::filesystem::path(dir) / n)) missing.push_back(n);
  if (!missing.empty()) GTEST_SKIP() << "the pictures are not all drawn yet, e.g. " << missing[0];
  release_pictures();
  const std::string old_dir = data_dir();
  set_data_dir(dir);
  readingfx();
  set_data_dir(old_dir);

  width = height = 15;
  players = 4;
  for (int p = 0; p < 4; ++p) pcol[p] = uint8_t(std::array<int, 4>{40, 44, 47, 13}[p]);
  setrgbpalette(247, 20, 20, 20);
  setrgbpalette(248, 10, 10, 50);
  // An orb of player 0 with its wizard on the centre, trees, a wall, fire and grass.
  const int ox = 5, oy = 6;
  sq[ox][oy] = {LAND_ORB, 0, 0, 0};
  // Codes 11, 12 beside the centre, 14, 13, 15 in the row below.
  const int around[5][2] = {{-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}};
  for (int k = 0; k < 5; ++k) sq[ox + around[k][0]][oy + around[k][1]] = {uint8_t(11 + k), NOBODY, 0, 0};
  // A second orb, player 1's, with nobody on it.
  sq[11][5] = {LAND_ORB, NOBODY, 0, 1};
  for (int k = 0; k < 5; ++k) sq[11 + around[k][0]][5 + around[k][1]] = {uint8_t(11 + k), NOBODY, 0, 1};
  for (int k = 0; k < 4; ++k) sq[9 + k % 2][3 + k / 2] = {LAND_TREES, NOBODY, 0, 1};
  sq[8][9].land = LAND_WALL;
  sq[9][9].land = LAND_FIRES;
  sq[10][9].land = LAND_FLAMES;
  sq[11][9].land = LAND_GRASS;
  sq[12][9].land = LAND_MIRKWOODS;
  sq[6][11].land = LAND_STUMP;
  sq[7][11].land = LAND_CRATER;
  struct Placed {
    int p, slot, x, y, g, status;
  } creatures[] = {
      {1, 0, 10, 7, 23, STATUS_REAL},  {1, 1, 9, 7, 8, STATUS_REAL},
      {2, 0, 7, 12, 0, STATUS_REAL},   {2, 1, 6, 12, 7, STATUS_ILLUSION},
      {3, 0, 12, 12, 1, STATUS_REAL},  {3, 1, 11, 12, 5, STATUS_UNDEAD},
      {0, 1, 7, 7, 2, STATUS_REAL},    {1, 2, 8, 11, 8, STATUS_SHADE},
      {2, 2, 4, 11, 12, STATUS_SHADE},
  };
  for (const Placed& c : creatures) {
    mon[c.p][c.slot].graphic = uint8_t(c.g);
    mon[c.p][c.slot].status = uint8_t(c.status);
    sq[c.x][c.y].whatside = uint8_t(c.p);
    sq[c.x][c.y].whatmonster = uint8_t(c.slot);
  }
  // Off the board's top-left corner, so that the off-board squares and the edge frame show.
  const int cx = 4, cy = 5;
  drawmap(cx, cy);
  yinyang(600, 30, 25, 120);

  // The wizard on its orb stands as the start picture in its player's colour.
  bool owner_on_orb = false;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) owner_on_orb |= start[y * 32 + x] == 254 &&
                                                  getpixel((ox - cx + 7) * 32 + x, (oy - cy + 7) * 32 + y) == pcol[0];
  EXPECT_TRUE(owner_on_orb);
  const std::string png = std::string(VONDE_TEST_DATA_DIR) + "/../board_view.png";
  EXPECT_TRUE(write_screen_png(png));
  release_pictures();
}

}  // namespace
}  // namespace vonde
