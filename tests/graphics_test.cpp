#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/picture_output.h"

namespace vonde {
namespace {

using Pixels = decltype(Screen::pixels);
using Point = std::pair<int, int>;

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = &use_headless();
    reset_graphics();
  }
  void TearDown() override { reset_graphics(); }

  // A busy background, so that XOR and copy faults show against something other than 0.
  static void fill_noise() {
    uint32_t v = 12345;
    for (auto& p : g_screen.pixels) {
      v = v * 1103515245u + 12345u;
      p = uint8_t(v >> 16);
    }
  }
  static std::set<Point> pixels_of(int c) {
    std::set<Point> out;
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x)
        if (getpixel(x, y) == c) out.insert({x, y});
    return out;
  }
  static int count_not(int c) {
    int n = 0;
    for (uint8_t p : g_screen.pixels) n += p != c;
    return n;
  }

  HeadlessBackend* headless = nullptr;
};

const uint8_t CHECKER[8] = {0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC};

// ---- palette and mode

TEST_F(Graphics, StartPaletteHasTheKnownEntries) {
  struct Case {
    int i, r, g, b;
  } cases[] = {
      {0, 0, 0, 0},       {1, 0, 0, 42},      {6, 42, 21, 0},    {8, 21, 21, 21},
      {14, 63, 63, 21},   {15, 63, 63, 63},   {16, 0, 0, 0},     {23, 24, 24, 24},
      {31, 63, 63, 63},   {32, 0, 0, 63},     {33, 16, 0, 63},   {36, 63, 0, 63},
      {40, 63, 0, 0},     {44, 63, 63, 0},    {48, 0, 63, 0},    {52, 0, 63, 63},
      {55, 0, 16, 63},    {56, 31, 31, 63},   {80, 45, 45, 63},  {104, 0, 0, 28},
      {128, 14, 14, 28},  {152, 20, 20, 28},  {176, 0, 0, 16},   {211, 16, 14, 8},
      {238, 13, 16, 11},  {247, 11, 12, 16},  {248, 0, 0, 0},    {255, 0, 0, 0},
  };
  const Palette& p = start_palette();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(p[c.i], (Rgb{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)}));
  }
}

TEST_F(Graphics, InitgraphResetsScreenAndPaletteAndReportsOnce) {
  fill_noise();
  setrgbpalette(3, 1, 2, 3);
  setcolor(9);
  initgraph();
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(count_not(0), 0);
  EXPECT_EQ(g_screen.palette, start_palette());
  EXPECT_EQ(getcolor(), 15);

  headless->graphics_result = grNotDetected;
  putpixel(5, 5, 7);
  initgraph();
  EXPECT_EQ(getpixel(5, 5), 7);  // a failed start leaves the screen alone
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_EQ(graphresult(), grOk);  // read once, then cleared
  EXPECT_STRNE(grapherrormsg(grNotDetected), grapherrormsg(grOk));
  EXPECT_GT(std::strlen(grapherrormsg(-99)), 0u);

  headless->graphics_open = true;
  closegraph();
  EXPECT_FALSE(headless->graphics_open);
}

TEST_F(Graphics, PaletteChangeRecoloursWhatWasDrawn) {
  setfillstyle(SOLID_FILL, 40);
  bar(10, 10, 20, 20);
  setrgbpalette(40, 1, 2, 3);
  std::vector<uint32_t> argb(SCREEN_W * SCREEN_H);
  screen_to_argb(g_screen, argb.data());
  EXPECT_EQ(getpixel(15, 15), 40);
  EXPECT_EQ(argb[15 * SCREEN_W + 15], 0xFF000000u | (1u << 2) << 16 | (2u << 2) << 8 | (3u << 2));
  // Components keep their low six bits; indices off the table are ignored.
  setrgbpalette(41, 64 + 7, 130, -1);
  EXPECT_EQ(g_screen.palette[41], (Rgb{7, 2, 63}));
  Palette before = g_screen.palette;
  setrgbpalette(256, 1, 1, 1);
  setrgbpalette(-1, 1, 1, 1);
  EXPECT_EQ(g_screen.palette, before);
}

// ---- pixels, bars and fills

TEST_F(Graphics, PixelsOffTheScreenAreIgnored) {
  const Point off[] = {{-1, 0}, {0, -1}, {SCREEN_W, 0}, {0, SCREEN_H}, {-100000, 5}, {5, 1 << 30}};
  for (auto [x, y] : off) {
    putpixel(x, y, 9);
    EXPECT_EQ(getpixel(x, y), 0);
  }
  EXPECT_EQ(count_not(0), 0);
  EXPECT_EQ(g_screen.palette, start_palette());
  putpixel(SCREEN_W - 1, SCREEN_H - 1, 9);
  EXPECT_EQ(getpixel(SCREEN_W - 1, SCREEN_H - 1), 9);
}

// Row-at-a-time pictures must give exactly what putting their pixels one by one gives, also
// mirrored and where the screen's edges cut them.
TEST_F(Graphics, PictureGivesTheSamePixelsAsPuttingThemOneByOne) {
  uint8_t pic[1024];
  for (int i = 0; i < 1024; ++i) pic[i] = uint8_t((i * 37 + i / 32) % 256);  // every value, 254 and 247 too
  struct Case {
    int x, y;
    bool mirrored;
    int from1, to1, from2, to2;
  };
  const Case cases[] = {
      {100, 50, false, 254, 35, 247, 249}, {100, 50, true, 254, 44, -1, 0},
      {0, 0, true, -1, 0, -1, 0},          {607, 448, true, 254, 61, 247, 248},
      {608, 448, false, 254, 57, -1, 0},   {-20, -5, false, 254, 35, 247, 250},
      {630, 470, true, 247, 1, 254, 2},    {-31, 100, true, 254, 35, -1, 0},
      {50, 60, true, 254, 255, 247, 255},  // replaced by 255, which is then drawn
  };
  for (bool plain : {false, true})
  for (const Case& c : cases) {
    putpicture32_plain_rows(plain);
    std::vector<uint8_t> expected(SCREEN_W * SCREEN_H);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = uint8_t(i % 251);
    std::memcpy(g_screen.pixels.data(), expected.data(), expected.size());
    for (int i = 0; i < 1024; ++i) {
      int v = pic[i];
      if (v == 255) continue;
      if (v == c.from1) v = c.to1;
      else if (v == c.from2) v = c.to2;
      int col = i % 32, x = c.mirrored ? c.x + 32 - col : c.x + col, y = c.y + i / 32;
      if (x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H) expected[y * SCREEN_W + x] = uint8_t(v);
    }
    putpicture32(c.x, c.y, pic, c.mirrored, c.from1, c.to1, c.from2, c.to2);
    EXPECT_EQ(0, std::memcmp(g_screen.pixels.data(), expected.data(), expected.size()))
        << "picture at " << c.x << "," << c.y << (c.mirrored ? " mirrored" : "") << (plain ? ", plain rows" : "");
  }
  putpicture32_plain_rows(false);
}

TEST_F(Graphics, BarFillsBothCornersWithoutOutline) {
  setcolor(4);
  setfillstyle(SOLID_FILL, 2);
  bar(10, 20, 13, 22);
  EXPECT_EQ(pixels_of(2).size(), 4u * 3u);
  EXPECT_EQ(getpixel(10, 20), 2);
  EXPECT_EQ(getpixel(13, 22), 2);
  EXPECT_EQ(getpixel(14, 22), 0);
  EXPECT_EQ(getpixel(13, 23), 0);
  EXPECT_TRUE(pixels_of(4).empty());
  // Corners given the other way round make the same bar; an empty fill paints 0.
  setfillstyle(EMPTY_FILL, 9);
  bar(13, 22, 10, 20);
  EXPECT_EQ(count_not(0), 0);
}

TEST_F(Graphics, PatternIsAnchoredToTheScreen) {
  setfillpattern(CHECKER, 5);
  fill_noise();
  bar(3, 5, 21, 17);  // odd corners: the pattern must not shift with the bar
  for (int y = 5; y <= 17; ++y)
    for (int x = 3; x <= 21; ++x) {
      bool set = (CHECKER[y % 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(getpixel(x, y), set ? 5 : 0) << x << "," << y;
    }
  // Row 0 of 0x33 is ..##..## : columns 2, 3, 6, 7 set.
  EXPECT_EQ(getpixel(16 + 2, 8), 5);
  EXPECT_EQ(getpixel(16 + 1, 8), 0);
}

// ---- lines and the shapes made of them

TEST_F(Graphics, LinesAreBresenhamWithBothEnds) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {
      {10, 10, 30, 10}, {10, 10, 10, 40}, {10, 10, 30, 30}, {30, 30, 10, 10},
      {5, 100, 60, 117}, {50, 5, 43, 80}, {7, 7, 7, 7},     {100, 50, 20, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    reset_graphics();
    setcolor(3);
    line(c.x1, c.y1, c.x2, c.y2);
    auto pts = pixels_of(3);
    int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    bool x_major = dx >= dy;
    EXPECT_EQ(int(pts.size()), std::max(dx, dy) + 1);
    EXPECT_TRUE(pts.count({c.x1, c.y1}));
    EXPECT_TRUE(pts.count({c.x2, c.y2}));
    // One pixel per step along the major axis, each within half a pixel of the true line.
    std::set<int> majors;
    for (auto [x, y] : pts) {
      majors.insert(x_major ? x : y);
      if (dx == 0 && dy == 0) continue;
      double t = x_major ? double(x - c.x1) / (c.x2 - c.x1) : double(y - c.y1) / (c.y2 - c.y1);
      double exact = x_major ? c.y1 + t * (c.y2 - c.y1) : c.x1 + t * (c.x2 - c.x1);
      EXPECT_LE(std::abs((x_major ? y : x) - exact), 0.5 + 1e-9);
    }
    EXPECT_EQ(majors.size(), pts.size());
    // The same line drawn the other way covers the same pixels.
    reset_graphics();
    setcolor(3);
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(pixels_of(3), pts);
  }
}

TEST_F(Graphics, LinetoAndLinerelMoveTheCurrentPosition) {
  setcolor(6);
  moveto(10, 10);
  lineto(20, 10);
  EXPECT_EQ(getx(), 20);
  linerel(0, 5);
  EXPECT_EQ(getx(), 20);
  EXPECT_EQ(gety(), 15);
  EXPECT_EQ(getpixel(10, 10), 6);
  EXPECT_EQ(getpixel(20, 15), 6);
  EXPECT_EQ(pixels_of(6).size(), 11u + 5u);
}

TEST_F(Graphics, RectangleIsAnOutlineIncludingBothCorners) {
  setcolor(7);
  rectangle(10, 10, 14, 13);
  EXPECT_EQ(pixels_of(7).size(), 2u * 5u + 2u * 2u);
  EXPECT_EQ(getpixel(10, 10), 7);
  EXPECT_EQ(getpixel(14, 13), 7);
  EXPECT_EQ(getpixel(12, 11), 0);
}

TEST_F(Graphics, ThickLinesWidenAcrossTheirMajorAxis) {
  setlinestyle(0, 0xFFFF, THICK_WIDTH);
  setcolor(9);
  line(10, 20, 30, 20);  // horizontal: rows 19..21
  EXPECT_EQ(pixels_of(9).size(), 21u * 3u);
  EXPECT_EQ(getpixel(10, 19), 9);
  EXPECT_EQ(getpixel(30, 21), 9);
  EXPECT_EQ(getpixel(9, 20), 0);
  EXPECT_EQ(getpixel(31, 20), 0);

  reset_graphics();
  setlinestyle(0, 0xFFFF, THICK_WIDTH);
  setcolor(9);
  line(50, 10, 53, 40);  // steep: each row gets three pixels side by side
  for (int y = 10; y <= 40; ++y) {
    int n = 0, first = -1;
    for (int x = 40; x < 70; ++x)
      if (getpixel(x, y) == 9) {
        if (first < 0) first = x;
        ++n;
      }
    ASSERT_EQ(n, 3) << y;
    EXPECT_EQ(getpixel(first + 1, y), 9);
    EXPECT_EQ(getpixel(first + 2, y), 9);
  }
  EXPECT_EQ(getpixel(50, 9), 0);  // no cap beyond the ends

  // Thickness 1 comes back; any other value is taken as 1.
  reset_graphics();
  setlinestyle(0, 0xFFFF, 2);
  setcolor(9);
  line(10, 20, 30, 20);
  EXPECT_EQ(pixels_of(9).size(), 21u);
}

// Every pixel of an XOR shape flips exactly once, so drawing it twice restores the screen and
// drawing it once on black gives exactly the pixels the copy mode draws.
TEST_F(Graphics, XorShapesFlipEachPixelOnce) {
  static const int tri[] = {100, 100, 200, 130, 120, 220, 100, 100};
  static const int bow[] = {300, 300, 400, 400, 400, 300, 300, 400, 300, 300};  // crossing
  static const int spike[] = {50, 400, 60, 300, 70, 400};  // a sharp vertex
  struct Case {
    const char* name;
    int thickness;
    void (*draw)();
  } cases[] = {
      {"line", 1, [] { line(3, 7, 250, 91); }},
      {"thick line", 3, [] { line(3, 7, 250, 91); }},
      {"thick steep line", 3, [] { line(600, 10, 590, 300); }},
      {"rectangle", 1, [] { rectangle(20, 30, 200, 150); }},
      {"thick rectangle", 3, [] { rectangle(20, 30, 200, 150); }},
      {"flat rectangle", 3, [] { rectangle(20, 30, 200, 31); }},
      {"triangle", 1, [] { drawpoly(4, tri); }},
      {"thick triangle", 3, [] { drawpoly(4, tri); }},
      {"bow tie", 3, [] { drawpoly(5, bow); }},
      {"thick spike", 3, [] { drawpoly(3, spike); }},
      {"thick across the edge", 3, [] { rectangle(-5, -5, 700, 479); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_graphics();
    setlinestyle(0, 0xFFFF, c.thickness);
    setcolor(1);
    c.draw();
    auto copied = pixels_of(1);
    ASSERT_FALSE(copied.empty());

    reset_graphics();
    setlinestyle(0, 0xFFFF, c.thickness);
    setwritemode(XOR_PUT);
    setcolor(1);
    c.draw();
    EXPECT_EQ(pixels_of(1), copied);
    EXPECT_EQ(count_not(0), int(copied.size()));

    reset_graphics();
    fill_noise();
    Pixels before = g_screen.pixels;
    setlinestyle(0, 0xFFFF, c.thickness);
    setwritemode(XOR_PUT);
    setcolor(0x5A);
    c.draw();
    EXPECT_NE(g_screen.pixels, before);
    c.draw();
    EXPECT_EQ(g_screen.pixels, before);
  }
}

// Separate lines are separate shapes: where a star of relative lines meets or crosses itself
// the pixels flip more than once, but drawing the star again still takes it off.
TEST_F(Graphics, XorStarOfRelativeLinesTakenOffByDrawingItAgain) {
  fill_noise();
  Pixels before = g_screen.pixels;
  setwritemode(XOR_PUT);
  setcolor(12);
  auto star = [] {
    const int f = 2;
    moveto(300, 200);
    linerel(5 * f, 14 * f);
    linerel(-14 * f, -9 * f);
    linerel(18 * f, 0);
    linerel(-14 * f, 9 * f);
    linerel(5 * f, -14 * f);
  };
  star();
  EXPECT_EQ(getx(), 300);
  EXPECT_EQ(gety(), 200);
  EXPECT_NE(g_screen.pixels, before);
  star();
  EXPECT_EQ(g_screen.pixels, before);
}

TEST_F(Graphics, XorLineTakenOffByDrawingItBackwards) {
  fill_noise();
  Pixels before = g_screen.pixels;
  setwritemode(XOR_PUT);
  setcolor(0xFF);
  line(17, 3, 400, 211);
  line(400, 211, 17, 3);
  EXPECT_EQ(g_screen.pixels, before);
}

// ---- circles, arcs and ellipses

TEST_F(Graphics, CircleIsAClosedRingAtItsRadius) {
  for (int r : {0, 1, 2, 5, 25, 46, 200}) {
    SCOPED_TRACE(r);
    reset_graphics();
    setcolor(4);
    circle(320, 240, r);
    auto pts = pixels_of(4);
    for (auto [x, y] : pts) EXPECT_NEAR(std::hypot(x - 320, y - 240), r, 0.75);
    for (Point p : {Point{320 + r, 240}, {320 - r, 240}, {320, 240 - r}, {320, 240 + r}})
      EXPECT_TRUE(pts.count(p));
    if (r < 2) continue;
    // Closed for a four-way flood fill: the inside does not reach the outside.
    setfillstyle(SOLID_FILL, 15);
    floodfill(320, 240, 4);
    EXPECT_EQ(getpixel(320 + r + 1, 240), 0);
    EXPECT_EQ(getpixel(0, 0), 0);
  }
}

TEST_F(Graphics, ThickCircleIsThreePixelsWideAndClosed) {
  setlinestyle(0, 0xFFFF, THICK_WIDTH);
  setcolor(4);
  circle(100, 100, 25);
  for (Point p : {Point{124, 100}, {125, 100}, {126, 100}, {100, 74}, {100, 75}, {100, 76}})
    EXPECT_EQ(getpixel(p.first, p.second), 4);
  EXPECT_EQ(getpixel(123, 100), 0);
  EXPECT_EQ(getpixel(127, 100), 0);
  for (auto [x, y] : pixels_of(4)) EXPECT_NEAR(std::hypot(x - 100, y - 100), 25, 1.75);
  setfillstyle(SOLID_FILL, 15);
  floodfill(100, 100, 4);
  EXPECT_EQ(getpixel(127, 100), 0);
}

TEST_F(Graphics, ArcCoordsGiveTheRoundedEndPoints) {
  struct Case {
    int x, y, st, end, rx, ry;  // rx != ry: an ellipse
    int xs, ys, xe, ye;
  } cases[] = {
      {100, 100, 0, 90, 10, 10, 110, 100, 100, 90},
      {100, 100, 315, 135, 25, 25, 118, 118, 82, 82},
      {200, 200, 180, 270, 7, 7, 193, 200, 200, 207},
      {50, 50, 30, 150, 5, 5, 54, 47, 46, 47},  // 5 sin 30 = 2.5 rounds away from 0
      {300, 300, 0, 360, 40, 40, 340, 300, 340, 300},
      {300, 300, -90, 90, 12, 12, 300, 312, 300, 288},
      {320, 240, 0, 90, 20, 10, 340, 240, 320, 230},
      {320, 240, 45, 225, 20, 10, 334, 233, 306, 247},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.st << ".." << c.end << " r " << c.rx << "x" << c.ry);
    reset_graphics();
    setcolor(12);
    if (c.rx == c.ry)
      arc(c.x, c.y, c.st, c.end, c.rx);
    else
      ellipse(c.x, c.y, c.st, c.end, c.rx, c.ry);
    arccoordstype a{};
    getarccoords(&a);
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.y, c.y);
    EXPECT_EQ(a.xstart, c.xs);
    EXPECT_EQ(a.ystart, c.ys);
    EXPECT_EQ(a.xend, c.xe);
    EXPECT_EQ(a.yend, c.ye);
    // The reported end points are on the drawn arc, so lines to them close a shape.
    EXPECT_EQ(getpixel(a.xstart, a.ystart), 12);
    EXPECT_EQ(getpixel(a.xend, a.yend), 12);
  }
}

TEST_F(Graphics, ArcKeepsToItsSweep) {
  setcolor(12);
  arc(100, 100, 0, 90, 30);  // the upper right quarter only
  auto pts = pixels_of(12);
  ASSERT_FALSE(pts.empty());
  for (auto [x, y] : pts) {
    EXPECT_GE(x, 100);
    EXPECT_LE(y, 100);
  }
  // 315 to 135 wraps through three o'clock.
  reset_graphics();
  setcolor(12);
  arc(100, 100, 315, 135, 30);
  EXPECT_EQ(getpixel(130, 100), 12);
  EXPECT_EQ(getpixel(100, 70), 12);
  EXPECT_EQ(getpixel(70, 100), 0);
  EXPECT_EQ(getpixel(100, 130), 0);
}

TEST_F(Graphics, FullPiesliceIsAFilledDisc) {
  setcolor(4);
  setfillstyle(SOLID_FILL, 2);
  pieslice(200, 200, 0, 360, 20);
  for (int y = 170; y <= 230; ++y)
    for (int x = 170; x <= 230; ++x) {
      double d = std::hypot(x - 200, y - 200);
      int p = getpixel(x, y);
      if (d < 19) {
        ASSERT_EQ(p, 2) << x << "," << y;  // no radius drawn across a whole disc
      } else if (d > 20.75) {
        ASSERT_EQ(p, 0) << x << "," << y;
      }
    }
  EXPECT_EQ(getpixel(220, 200), 4);
  EXPECT_EQ(getpixel(200, 180), 4);
  // A tiny disc of one colour, as the emblem's dots are drawn.
  setcolor(15);
  setfillstyle(SOLID_FILL, 15);
  pieslice(50, 50, 0, 360, 2);
  for (Point p : {Point{50, 50}, {52, 50}, {48, 50}, {50, 48}, {50, 52}, {51, 51}})
    EXPECT_EQ(getpixel(p.first, p.second), 15);
}

TEST_F(Graphics, PiesliceFillsOnlyItsSectorAndDrawsBothRadii) {
  setcolor(4);
  setfillstyle(SOLID_FILL, 2);
  pieslice(200, 200, 0, 90, 20);
  EXPECT_EQ(getpixel(210, 190), 2);  // inside the upper right quarter
  EXPECT_EQ(getpixel(190, 210), 0);
  EXPECT_EQ(getpixel(190, 190), 0);
  EXPECT_EQ(getpixel(210, 210), 0);
  for (int i = 0; i <= 20; ++i) {
    EXPECT_EQ(getpixel(200 + i, 200), 4);  // radius to three o'clock
    EXPECT_EQ(getpixel(200, 200 - i), 4);  // radius to twelve o'clock
  }
}

TEST_F(Graphics, FillellipseFillsInsideItsOutline) {
  setcolor(15);
  setfillstyle(SOLID_FILL, 3);
  fillellipse(125, 150, 50, 30);
  for (Point p : {Point{175, 150}, {75, 150}, {125, 120}, {125, 180}})
    EXPECT_EQ(getpixel(p.first, p.second), 15);
  EXPECT_EQ(getpixel(125, 150), 3);
  EXPECT_EQ(getpixel(170, 150), 3);
  EXPECT_EQ(getpixel(176, 150), 0);
  EXPECT_EQ(getpixel(125, 181), 0);
  // Every fill pixel lies inside the ellipse, and every pixel well inside is filled.
  for (int y = 115; y <= 185; ++y)
    for (int x = 70; x <= 180; ++x) {
      double e = std::pow((x - 125) / 50.0, 2) + std::pow((y - 150) / 30.0, 2);
      int p = getpixel(x, y);
      if (p == 3) {
        ASSERT_LE(e, 1.0) << x << "," << y;
      }
      if (e < 0.85) {
        ASSERT_EQ(p, 3) << x << "," << y;
      }
    }
}

// The alignment emblem's steps: two arcs joined by a line split the circle, and the two
// flood fills must each stay on their side.
TEST_F(Graphics, EmblemHalvesFillWithoutLeaking) {
  const int xc = 600, yc = 30, r = 25, white_r = 12, black_r = 13;
  double s = std::sin(45 * 3.14159265358979 / 180), c = std::cos(45 * 3.14159265358979 / 180);
  int xw = int(xc - black_r * s), yw = int(yc - black_r * c);
  int xb = int(xc + white_r * s), yb = int(yc + white_r * c);
  setcolor(4);
  arc(xw, yw, 315, 135, white_r);
  arccoordstype a1{}, a2{};
  getarccoords(&a1);
  arc(xb, yb, 135, 315, black_r);
  getarccoords(&a2);
  line(a1.xstart, a1.ystart, a2.xstart, a2.ystart);
  setlinestyle(0, 0xFFFF, THICK_WIDTH);
  circle(xc, yc, r);
  setlinestyle(0, 0xFFFF, NORM_WIDTH);
  setfillstyle(SOLID_FILL, 15);
  floodfill(xw, yw, 4);
  EXPECT_EQ(getpixel(xw, yw), 15);
  EXPECT_EQ(getpixel(xb, yb), 0);      // the black side was not reached
  EXPECT_EQ(getpixel(xc, yc + r + 3), 0);  // nor the outside
  EXPECT_EQ(getpixel(0, 0), 0);
  int white = int(pixels_of(15).size());
  EXPECT_GT(white, 150);
  EXPECT_LT(white, 3.15 * r * r * 0.75);
}

// ---- flood fill

TEST_F(Graphics, FloodfillWithCheckeredPatternInsideABorder) {
  fill_noise();
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 99, 99);
  setcolor(4);
  rectangle(10, 10, 40, 30);
  // A diagonal wall inside: a four-way fill must not slip through its corners.
  line(25, 10, 40, 25);
  Pixels before = g_screen.pixels;
  setfillpattern(CHECKER, 2);
  floodfill(12, 28, 4);
  int filled = 0;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) {
      uint8_t was = before[y * SCREEN_W + x];
      int now = getpixel(x, y);
      bool in_box = x > 10 && x < 40 && y > 10 && y < 30;
      bool above_wall = in_box && (x - 25) > (y - 10);  // the corner cut off by the wall
      if (in_box && !above_wall && was != 4) {
        bool set = (CHECKER[y % 8] >> (7 - x % 8)) & 1;
        ASSERT_EQ(now, set ? 2 : 0) << x << "," << y;
        ++filled;
      } else {
        ASSERT_EQ(now, was) << x << "," << y;
      }
    }
  EXPECT_GT(filled, 300);
}

TEST_F(Graphics, FloodfillEdgeCases) {
  setcolor(4);
  rectangle(10, 10, 20, 20);
  Pixels before = g_screen.pixels;
  setfillstyle(SOLID_FILL, 9);
  floodfill(10, 15, 4);  // starts on the border: nothing
  floodfill(-1, 15, 4);  // off the screen: nothing
  floodfill(15, SCREEN_H, 4);
  EXPECT_EQ(g_screen.pixels, before);

  // Fill colour equal to the border: terminates, fills the inside once.
  setfillstyle(SOLID_FILL, 4);
  floodfill(15, 15, 4);
  EXPECT_EQ(pixels_of(4).size(), 11u * 11u);

  // No border anywhere: the whole screen, up to its edges.
  reset_graphics();
  setfillstyle(SOLID_FILL, 6);
  floodfill(639, 479, 1);
  EXPECT_EQ(count_not(6), 0);
  EXPECT_EQ(g_screen.palette, start_palette());
}

// ---- clipping of every shape

TEST_F(Graphics, ShapesAcrossTheEdgesDrawOnlyTheirVisibleParts) {
  setcolor(9);
  setfillstyle(SOLID_FILL, 9);
  line(-10, 5, 10, 5);
  EXPECT_EQ(pixels_of(9).size(), 11u);
  EXPECT_EQ(getpixel(0, 5), 9);

  reset_graphics();
  setfillstyle(SOLID_FILL, 9);
  bar(-5, -5, 3, 3);
  bar(SCREEN_W - 2, SCREEN_H - 2, SCREEN_W + 50, SCREEN_H + 50);
  EXPECT_EQ(pixels_of(9).size(), 16u + 4u);

  // Bounds far away must neither crash nor take long, nor write beyond the screen buffer
  // (into the palette that follows it).
  reset_graphics();
  setcolor(9);
  setfillstyle(SOLID_FILL, 9);
  setlinestyle(0, 0xFFFF, THICK_WIDTH);
  line(-2000000000, 240, 2000000000, 240);
  line(320, -2000000000, 320, 2000000000);
  line(-2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_EQ(getpixel(0, 240), 9);
  EXPECT_EQ(getpixel(320, 0), 9);
  EXPECT_EQ(getpixel(100, 100), 9);
  rectangle(-1, -1, SCREEN_W, SCREEN_H);
  static const int poly[] = {-50, -50, 700, 240, -50, 530};
  drawpoly(3, poly);
  circle(0, 0, 30);
  circle(639, 479, 1000000000);
  arc(639, 0, 0, 360, 50);
  ellipse(320, 480, 0, 180, 400, 30);
  pieslice(639, 479, 90, 270, 60);
  pieslice(-20, 240, 0, 360, 40);
  fillellipse(0, 479, 100, 50);
  fillellipse(320, 240, 2000000000, 2000000000);
  bar(-2000000000, -2000000000, 2000000000, 2000000000);
  settextstyle(0, 0, 3);
  outtextxy(630, 470, "Wg");
  outtextxy(-20, -10, "Wg");
  outtextxy(-2000000000, 0, "W");
  EXPECT_EQ(g_screen.palette, start_palette());
  EXPECT_EQ(getpixel(SCREEN_W - 1, SCREEN_H - 1), 9);
}

TEST_F(Graphics, TextIsClippedAtTheRightAndBottom) {
  setcolor(14);
  settextstyle(0, 0, 2);
  outtextxy(SCREEN_W - 8, SCREEN_H - 8, "M");  // only the top-left quarter shows
  int n = 0;
  for (auto [x, y] : pixels_of(14)) {
    EXPECT_GE(x, SCREEN_W - 8);
    EXPECT_GE(y, SCREEN_H - 8);
    ++n;
  }
  // 'M' rows 0..3 within columns 0..3, each pixel a 2 x 2 block.
  int expect = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) expect += (font_row('M', r) >> (7 - c)) & 1;
  EXPECT_EQ(n, expect * 4);
}

// ---- text

TEST_F(Graphics, TextAtEachSize) {
  for (int size : {1, 2, 3}) {
    SCOPED_TRACE(size);
    reset_graphics();
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, 200, 100);
    setcolor(14);
    settextstyle(0, 0, size);
    const int x = 20, y = 30;
    outtextxy(x, y, "AB");
    EXPECT_EQ(textwidth("AB"), 16 * size);
    EXPECT_EQ(textwidth(""), 0);
    int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
    for (auto [px, py] : pixels_of(14)) {
      minx = std::min(minx, px);
      maxx = std::max(maxx, px);
      miny = std::min(miny, py);
      maxy = std::max(maxy, py);
    }
    EXPECT_GE(minx, x);
    EXPECT_LT(maxx, x + 16 * size);
    EXPECT_GE(miny, y);
    EXPECT_LT(maxy, y + 8 * size);
    // Each font pixel of 'A' is a size x size block; the background shows where it is clear.
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        bool set = (font_row('A', r) >> (7 - c)) & 1;
        for (int sy = 0; sy < size; ++sy)
          for (int sx = 0; sx < size; ++sx)
            ASSERT_EQ(getpixel(x + c * size + sx, y + r * size + sy), set ? 14 : 9)
                << "row " << r << " col " << c;
      }
    // The second character starts 8 x size to the right: 'B' has its top-left pixel set.
    ASSERT_TRUE(font_row('B', 0) & 0x80);
    EXPECT_EQ(getpixel(x + 8 * size, y), 14);
  }
}

TEST_F(Graphics, TextSizeIsClampedToOneToThree) {
  settextstyle(0, 0, 0);
  EXPECT_EQ(textwidth("abc"), 24);
  settextstyle(0, 0, 9);
  EXPECT_EQ(textwidth("abc"), 72);
  settextstyle(0, 0, -4);
  EXPECT_EQ(textwidth("abc"), 24);
}

// ---- saving and restoring blocks

TEST_F(Graphics, GetimagePutimageRoundTrip) {
  fill_noise();
  const int l = 100, t = 50, r = 131, b = 81;
  std::vector<uint8_t> store(imagesize(l, t, r, b));
  ASSERT_EQ(store.size(), 4u + 32u * 32u);
  getimage(l, t, r, b, store.data());
  EXPECT_EQ(store[0] | store[1] << 8, 31);  // width - 1, height - 1
  EXPECT_EQ(store[2] | store[3] << 8, 31);
  EXPECT_EQ(store[4], getpixel(l, t));
  EXPECT_EQ(store[4 + 32 + 1], getpixel(l + 1, t + 1));
  Pixels before = g_screen.pixels;
  setfillstyle(SOLID_FILL, 0);
  bar(l, t, r, b);
  putimage(l, t, store.data(), COPY_PUT);
  EXPECT_EQ(g_screen.pixels, before);
  // Copied elsewhere, unchanged.
  putimage(400, 300, store.data(), COPY_PUT);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(getpixel(400 + x, 300 + y), before[(t + y) * SCREEN_W + l + x]);
}

TEST_F(Graphics, GetimagePutimageAtTheEdges) {
  fill_noise();
  // A block hanging off the top-left: the part off the screen is stored as 0.
  std::vector<uint8_t> store(imagesize(-2, -2, 1, 1));
  ASSERT_EQ(store.size(), 4u + 16u);
  getimage(-2, -2, 1, 1, store.data());
  EXPECT_EQ(store[4 + 0], 0);
  EXPECT_EQ(store[4 + 2 * 4 + 2], getpixel(0, 0));
  EXPECT_EQ(store[4 + 3 * 4 + 3], getpixel(1, 1));
  // Put near the bottom-right: only the visible part is written.
  Pixels before = g_screen.pixels;
  putimage(SCREEN_W - 1, SCREEN_H - 1, store.data(), COPY_PUT);
  EXPECT_EQ(getpixel(SCREEN_W - 1, SCREEN_H - 1), 0);  // the stored top-left pixel
  int changed = 0;
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) changed += g_screen.pixels[i] != before[i];
  EXPECT_LE(changed, 1);
  putimage(-3, -3, store.data(), COPY_PUT);
  EXPECT_EQ(getpixel(0, 0), store[4 + 3 * 4 + 3]);
  putimage(-100000, 100000, store.data(), COPY_PUT);
  EXPECT_EQ(g_screen.palette, start_palette());
}

// ---- the fast ways against plain ones

// A small generator of our own, so that every run draws the same shapes.
struct Dice {
  uint64_t v = 0x9E3779B97F4A7C15u;
  int operator()(int lo, int hi) {  // lo..hi
    v ^= v << 13;
    v ^= v >> 7;
    v ^= v << 17;
    return lo + int(v % uint64_t(int64_t(hi) - lo + 1));
  }
};

// The pixels of a line by the definition: step i along the major axis takes the minor
// coordinate nearest to the true line, halves rounded up, both ends included; thick lines add a
// pixel on each side across the major axis. Off-screen pixels are left out.
std::set<Point> plain_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool thick) {
  std::set<Point> out;
  auto add = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H) out.insert({int(x), int(y)});
  };
  const bool x_major = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1, a2 = x_major ? x2 : y2, b2 = x_major ? y2 : x2;
  if (a2 < a1) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t n = a2 - a1, m = std::llabs(b2 - b1), s = b2 < b1 ? -1 : 1;
  const int64_t limit = x_major ? SCREEN_W : SCREEN_H;
  for (int64_t a = std::max<int64_t>(a1, -1); a <= std::min<int64_t>(a2, limit); ++a) {
    const int64_t i = a - a1;
    const int64_t b = n == 0 ? b1 : b1 + s * int64_t((__int128(2) * i * m + n) / (2 * __int128(n)));
    for (int64_t d = thick ? -1 : 0; d <= (thick ? 1 : 0); ++d)
      x_major ? add(a, b + d) : add(b + d, a);
  }
  return out;
}

// Every pixel that differs between the screens lies in a tile the drawing marked.
void expect_marked(const Pixels& before, const char* what) {
  int unmarked = 0;
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
    const int x = i % SCREEN_W, y = i / SCREEN_W;
    if (g_screen.pixels[i] != before[i] && !(g_screen.touched[y / SCREEN_TILE] >> (x / SCREEN_TILE) & 1))
      ++unmarked;
  }
  EXPECT_EQ(unmarked, 0) << what << ": changed pixels in unmarked tiles";
}

// Lines, rectangles and bars, at random over and across the screen's edges and far beyond,
// thin and thick, copied and XORed, solid, empty and patterned: pixel for pixel what the plain
// definitions give, and every change in a marked tile.
TEST_F(Graphics, ShapesAtRandomMatchThePlainDefinitions) {
  Dice dice;
  auto coordinate = [&](int limit) {
    switch (dice(0, 9)) {
      case 0: return dice(-100000, 100000);
      case 1: return dice(0, 1) ? INT32_MAX - dice(0, 2) : INT32_MIN + dice(0, 2);
      default: return dice(-40, limit + 40);
    }
  };
  for (int round = 0; round < 800; ++round) {
    fill_noise();
    g_screen.touched.fill(0);
    const Pixels before = g_screen.pixels;
    Pixels want = before;
    const int kind = round % 4;  // line, straight line, rectangle, bar
    int x1 = coordinate(SCREEN_W), y1 = coordinate(SCREEN_H), x2 = coordinate(SCREEN_W), y2 = coordinate(SCREEN_H);
    if (kind == 1) (dice(0, 1) ? x2 : y2) = dice(0, 1) ? x1 : y1;  // along a row or a column, or a point
    if (kind == 1 && dice(0, 1)) (x2 == x1 ? y2 : x2) = dice(0, 1) ? x1 : y1;
    const bool thick = dice(0, 1), xor_mode = dice(0, 1);
    const int colour = dice(0, 255);
    setlinestyle(0, 0, thick ? THICK_WIDTH : NORM_WIDTH);
    setwritemode(xor_mode ? XOR_PUT : COPY_PUT);
    setcolor(colour);
    std::set<Point> stroke;
    if (kind < 2) {
      line(x1, y1, x2, y2);
      stroke = plain_line(x1, y1, x2, y2, thick);
    } else if (kind == 2) {
      rectangle(x1, y1, x2, y2);
      for (auto [ax, ay, bx, by] : {std::array{x1, y1, x2, y1}, std::array{x2, y1, x2, y2},
                                    std::array{x2, y2, x1, y2}, std::array{x1, y2, x1, y1}})
        for (Point p : plain_line(ax, ay, bx, by, thick)) stroke.insert(p);
    } else {
      const int style = dice(0, 2);
      uint8_t pattern[8];
      for (uint8_t& b : pattern) b = uint8_t(dice(0, 255));
      if (style == 2)
        setfillpattern(pattern, colour);
      else
        setfillstyle(style == 0 ? EMPTY_FILL : SOLID_FILL, colour);
      // Near the screen: a bar's sides are its corners, in either order.
      x1 = std::clamp(x1, -50, SCREEN_W + 50), x2 = std::clamp(x2, -50, SCREEN_W + 50);
      y1 = std::clamp(y1, -50, SCREEN_H + 50), y2 = std::clamp(y2, -50, SCREEN_H + 50);
      bar(x1, y1, x2, y2);
      for (int y = std::max(0, std::min(y1, y2)); y <= std::min(SCREEN_H - 1, std::max(y1, y2)); ++y)
        for (int x = std::max(0, std::min(x1, x2)); x <= std::min(SCREEN_W - 1, std::max(x1, x2)); ++x) {
          const bool set = style == 1 || (style == 2 && (pattern[y % 8] >> (7 - x % 8) & 1));
          want[y * SCREEN_W + x] = set ? uint8_t(colour) : 0;
        }
    }
    for (auto [x, y] : stroke) {
      uint8_t& p = want[y * SCREEN_W + x];
      p = xor_mode ? uint8_t(p ^ colour) : uint8_t(colour);
    }
    setwritemode(COPY_PUT);
    setlinestyle(0, 0, NORM_WIDTH);
    const std::string what = std::string(kind == 0 ? "line" : kind == 1 ? "straight line" : kind == 2 ? "rectangle" : "bar") +
                             " " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                             std::to_string(y2) + (thick ? " thick" : "") + (xor_mode ? " xor" : "");
    int wrong = 0;
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) wrong += g_screen.pixels[i] != want[i];
    ASSERT_EQ(wrong, 0) << what;
    expect_marked(before, what.c_str());
  }
}

// Whatever draws, the tiles it changes are marked, so that the window shows them; a palette
// entry set to a new colour is marked, one set to the colour it has is not.
TEST_F(Graphics, EveryDrawingOperationMarksWhatItChanges) {
  static const uint8_t pic[1024] = {1, 2, 3, 4, 5};
  std::vector<uint8_t> block(imagesize(0, 0, 40, 40));
  const std::pair<const char*, void (*)()> ops[] = {
      {"putpixel", [] { putpixel(639, 479, 200); }},
      {"bar", [] { setfillstyle(SOLID_FILL, 200); bar(-5, 100, 700, 101); }},
      {"polygon", [] { static const int xy[] = {10, 10, 600, 30, 300, 470, 10, 10}; drawpoly(4, xy); }},
      {"circle", [] { setlinestyle(0, 0, THICK_WIDTH); circle(320, 240, 200); }},
      {"pieslice", [] { pieslice(100, 400, 10, 200, 90); }},
      {"fillellipse", [] { fillellipse(500, 100, 120, 60); }},
      {"floodfill", [] { setfillpattern(CHECKER, 200); floodfill(320, 240, 77); }},
      {"text", [] { settextstyle(0, 0, 3); setcolor(200); outtextxy(-10, 460, "Marked text"); }},
      {"picture", [] { putpicture32(607, 10, pic, true, 1, 200, -1, 0); putpicture32(630, 300, pic, false, -1, 0, -1, 0); }},
  };
  for (auto [what, op] : ops) {
    fill_noise();
    setcolor(200);
    g_screen.touched.fill(0);
    const Pixels before = g_screen.pixels;
    op();
    EXPECT_NE(std::memcmp(before.data(), g_screen.pixels.data(), before.size()), 0) << what << " drew nothing";
    expect_marked(before, what);
    setlinestyle(0, 0, NORM_WIDTH);
  }
  fill_noise();
  getimage(0, 0, 40, 40, block.data());
  g_screen.touched.fill(0);
  const Pixels before = g_screen.pixels;
  putimage(610, 450, block.data(), XOR_PUT);
  expect_marked(before, "putimage");

  g_screen.palette_touched.fill(0);
  const Rgb old = g_screen.palette[77];
  setrgbpalette(77, old[0], old[1], old[2]);
  EXPECT_EQ(g_screen.palette_touched[1], 0u);
  setrgbpalette(77, 1, 2, 3);
  EXPECT_EQ(g_screen.palette_touched[1], uint64_t(1) << 13);
}

}  // namespace
}  // namespace vonde

namespace vonde {
namespace {

// High contrast lifts dark text to the light shade of its hue; fills keep their colours, and
// other text colours are left alone.
TEST_F(Graphics, HighContrastLiftsDarkTextOnly) {
  const struct {
    int colour, shown;
  } cases[] = {{1, 9}, {4, 12}, {5, 13}, {8, 7}, {2, 2}, {15, 15}, {68, 68}};
  auto ink = [] {
    for (uint8_t v : screen().pixels)
      if (v) return int(v);
    return 0;
  };
  for (const auto& c : cases) {
    for (bool high : {false, true}) {
      SCOPED_TRACE(std::to_string(c.colour) + (high ? " high" : " normal"));
      set_high_contrast(high);
      setfillstyle(SOLID_FILL, 0);
      bar(0, 0, SCREEN_W - 1, SCREEN_H - 1);
      setcolor(c.colour);
      outtextxy(10, 10, "W");
      EXPECT_EQ(ink(), high ? c.shown : c.colour);
      setfillstyle(SOLID_FILL, c.colour);
      bar(100, 100, 101, 101);
      EXPECT_EQ(int(screen().pixels[100 * SCREEN_W + 100]), c.colour) << "fills keep theirs";
    }
  }
  set_high_contrast(false);
}

}  // namespace
}  // namespace vonde
