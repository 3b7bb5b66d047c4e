#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/picture_output.h"
#include "platform/window_frame.h"

namespace vonde {
namespace {

TEST(WindowFrame, LayoutIsTheLargestWholeFactorCentred) {
  struct Case {
    int w, h, factor, ox, oy;
  } cases[] = {
      {640, 480, 1, 0, 0},   {1280, 960, 2, 0, 0},    {1920, 1080, 2, 320, 60},
      {1919, 1440, 2, 319, 240}, {2560, 1440, 3, 320, 0}, {500, 400, 1, -70, -40},
  };
  for (const Case& c : cases) {
    FrameLayout l = fit_layout(c.w, c.h);
    EXPECT_EQ(l.factor, c.factor) << c.w << "x" << c.h;
    EXPECT_EQ(l.ox, c.ox) << c.w << "x" << c.h;
    EXPECT_EQ(l.oy, c.oy) << c.w << "x" << c.h;
  }
}

struct FrameTest : ::testing::Test {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  ShownFrame frame;
  // As drawing does it: the pixel, and its tile marked.
  void set(int x, int y, uint8_t c) {
    screen->pixels[y * SCREEN_W + x] = c;
    screen->touch(x, y, x, y);
  }
  void set_entry(int i, Rgb c) {
    screen->palette[i] = c;
    screen->palette_touched[i / 64] |= uint64_t(1) << (i % 64);
  }
  std::vector<FrameRect> update(bool all = false) { return frame.update(*screen, all); }
};

bool same(const FrameRect& a, const FrameRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST_F(FrameTest, OnlyWhatChangedIsDrawnAgain) {
  EXPECT_TRUE(update().empty());
  std::vector<FrameRect> all = update(true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(same(all[0], {0, 0, SCREEN_W, SCREEN_H}));

  set(33, 70, 5);
  std::vector<FrameRect> one = update();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(same(one[0], {33, 70, 1, 1}));
  EXPECT_TRUE(update().empty()) << "the change was taken over";

  // A block over 3 x 2 tiles is one rectangle, just the block; a lone pixel further on is another.
  for (int y = 100; y < 150; ++y)
    for (int x = 70; x < 150; ++x) set(x, y, 9);
  set(639, 479, 9);
  std::vector<FrameRect> block = update();
  ASSERT_EQ(block.size(), 2u);
  EXPECT_TRUE(same(block[0], {70, 100, 80, 50}));
  EXPECT_TRUE(same(block[1], {639, 479, 1, 1}));

  // Drawn over with what was there: nothing to show.
  set(100, 100, 9);
  EXPECT_TRUE(update().empty());
  // A change nobody marked is not looked for: drawing always marks.
  screen->pixels[0] = 3;
  EXPECT_TRUE(update().empty());
  EXPECT_EQ(update(true).size(), 1u);
  EXPECT_EQ(frame.pixels()[0], 3);
}

// A band round the screen narrower than a tile, as the title's running border: the rectangles
// cover the band and of the inside only what the four corner tiles hold of it.
TEST_F(FrameTest, ABorderIsRedrawnWithoutItsInside) {
  update(true);
  const int band = 20;
  int changed = 0;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (x < band || y < band || x >= SCREEN_W - band || y >= SCREEN_H - band) {
        set(x, y, 7);
        ++changed;
      }
  int area = 0;
  std::vector<uint8_t> covered(SCREEN_W * SCREEN_H, 0);
  for (const FrameRect& r : update()) {
    area += r.w * r.h;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) covered[y * SCREEN_W + x] = 1;
  }
  const int corner_inside = (ShownFrame::TILE - band) * (ShownFrame::TILE - band);
  EXPECT_EQ(area, changed + 4 * corner_inside);
  int missed = 0;
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) missed += screen->pixels[i] == 7 && !covered[i];
  EXPECT_EQ(missed, 0);
}

// A palette change redraws, in each tile using the entry, the block of its pixels that use it.
TEST_F(FrameTest, APaletteChangeRedrawsThePixelsUsingIt) {
  set(0, 0, 200);
  set(400, 300, 200);
  set(410, 305, 200);
  set(100, 100, 201);
  update(true);
  set_entry(200, {63, 0, 0});
  std::vector<FrameRect> r = update();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(same(r[0], {0, 0, 1, 1}));
  EXPECT_TRUE(same(r[1], {400, 300, 11, 6}));
  EXPECT_TRUE(frame.palette_changed());
  EXPECT_EQ(frame.argb()[200], 0xFFFF0000u);

  // An entry nobody draws with changes nothing on the window, but is kept for later; one set
  // to the colour it has is no change.
  set_entry(17, {0, 63, 0});
  EXPECT_TRUE(update().empty());
  EXPECT_EQ(frame.argb()[17], 0xFF00FF00u);
  set_entry(200, {63, 0, 0});
  EXPECT_TRUE(update().empty());
  EXPECT_FALSE(frame.palette_changed());

  // A tile drawn with the entry after it was last looked at: its pixels in the new colour, and
  // with them a pixel that changed in the same frame.
  set(40, 40, 17);
  set(50, 50, 201);
  update();
  set(60, 60, 1);
  set_entry(17, {1, 2, 3});
  r = update();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(same(r[0], {40, 40, 21, 21}));
  set(33, 62, 17);  // drawn over, and the entry changes in the same frame
  set_entry(17, {3, 2, 1});
  set_entry(201, {4, 5, 6});
  r = update();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(same(r[0], {33, 40, 18, 23}));
  EXPECT_TRUE(same(r[1], {100, 100, 1, 1}));
}

// Every target pixel is either the screen pixel it lies over, through the table, or untouched.
void expect_scaled(const uint8_t* pixels, const uint32_t* lut, const FrameRect& r,
                   const FrameLayout& l, const std::vector<uint32_t>& target, int w, int h) {
  const uint32_t untouched = 0xDEADBEEF;
  int wrong = 0;
  for (int ty = 0; ty < h; ++ty) {
    for (int tx = 0; tx < w; ++tx) {
      int dx = tx - l.ox, dy = ty - l.oy;
      bool inside = dx >= r.x * l.factor && dx < (r.x + r.w) * l.factor &&
                    dy >= r.y * l.factor && dy < (r.y + r.h) * l.factor;
      uint32_t want =
          inside ? lut[pixels[(dy / l.factor) * SCREEN_W + dx / l.factor]] : untouched;
      if (target[size_t(ty) * w + tx] != want && ++wrong < 5)
        ADD_FAILURE() << "pixel " << tx << "," << ty << " factor " << l.factor;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(WindowFrameDraw, ScalesAndClips) {
  auto pixels = std::make_unique<uint8_t[]>(SCREEN_W * SCREEN_H);
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) pixels[i] = uint8_t(i * 7 + i / SCREEN_W * 13);
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | uint32_t(i) * 0x010203u;

  struct Case {
    const char* what;
    int w, h;
    FrameRect r;
    FrameLayout l;
  } cases[] = {
      {"whole screen, twice, centred", 1400, 1000, {0, 0, SCREEN_W, SCREEN_H}, fit_layout(1400, 1000)},
      {"a tile run, three times", 1920, 1440, {32, 64, 96, 32}, fit_layout(1920, 1440)},
      {"once, target too small: cut on every side", 600, 450, {0, 0, SCREEN_W, SCREEN_H},
       fit_layout(600, 450)},
      {"three times, cut mid-pixel at the top left", 100, 80, {0, 0, 64, 32}, {3, -4, -5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> target(size_t(c.w) * c.h, 0xDEADBEEF);
    draw_scaled(pixels.get(), lut, c.r, c.l, target.data(), c.w, c.h, c.w);
    expect_scaled(pixels.get(), lut, c.r, c.l, target, c.w, c.h);
  }
}

// The conversion takes pixels in groups: at every factor, start and length each pixel must
// still get its own colour, factor times over, in each row asked for, and nothing between the
// rows or beyond the end may be written.
TEST(WindowFrameDraw, ConversionGivesEveryPixelItsColour) {
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | ((uint32_t(i) * 0x00010101u) ^ 0x00A05000u);
  std::vector<uint8_t> px(64);
  for (int i = 0; i < 64; ++i) px[i] = i < 20 ? 7 : i < 29 ? uint8_t(i) : i < 45 ? 255 : uint8_t(i * 5);
  for (int k = 1; k <= 4; ++k) {
    for (int rows = 1; rows <= 3; ++rows) {
      for (int start = 0; start < 9; ++start) {
        for (int count = 0; start + count <= 64; ++count) {
          const int pitch = count * k + 3;
          std::vector<uint32_t> out(size_t(pitch) * rows, 0x12345678);
          if (k == 1 && rows == 1)
            indexed_to_argb(px.data() + start, count, lut, out.data());
          else
            indexed_to_argb_scaled(px.data() + start, count, lut, k, out.data(), rows, pitch);
          for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < pitch; ++i) {
              const uint32_t want = i < count * k ? lut[px[start + i / k]] : 0x12345678u;
              ASSERT_EQ(out[size_t(r) * pitch + i], want) << "factor " << k << " rows " << rows << " start "
                                                          << start << " count " << count << " row " << r
                                                          << " at " << i;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vonde
