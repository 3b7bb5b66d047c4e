#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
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

// Fit: the largest 4:3 size, centred; a window smaller than the screen keeps whole factors.
TEST(WindowFrame, FitLayoutIsTheLargestFourByThreeCentred) {
  struct Case {
    int w, h, sw, sh, ox, oy, factor;
  } cases[] = {
      {1366, 768, 1024, 768, 171, 0, 1},  {1920, 1080, 1440, 1080, 240, 0, 2},
      {1700, 950, 1267, 950, 216, 0, 1},  {1280, 960, 1280, 960, 0, 0, 2},
      {800, 1000, 800, 600, 0, 200, 1},   {639, 480, 640, 480, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    FrameLayout l = fit_layout(c.w, c.h, Scaling::fit);
    EXPECT_EQ(l.width(), c.sw);
    EXPECT_EQ(l.height(), c.sh);
    EXPECT_EQ(l.ox, c.ox);
    EXPECT_EQ(l.oy, c.oy);
    EXPECT_EQ(l.factor, c.factor);
  }
  EXPECT_TRUE(fit_layout(1280, 960, Scaling::fit).whole());
  EXPECT_FALSE(fit_layout(1366, 768, Scaling::fit).whole());
}

// Window pixels to screen pixels and back, as the pointer uses them: every screen pixel's first
// window pixel shows that screen pixel, the pixels in between show it too, and the border
// lies outside the screen.
TEST(WindowFrame, ScreenPixelsAndWindowPixelsAgree) {
  const FrameLayout layouts[] = {fit_layout(640, 480), fit_layout(1280, 960),
                                 fit_layout(1000, 700), fit_layout(1700, 950, Scaling::fit),
                                 fit_layout(1366, 768, Scaling::fit)};
  for (const FrameLayout& l : layouts) {
    SCOPED_TRACE(std::to_string(l.width()) + "x" + std::to_string(l.height()) + "+" +
                 std::to_string(l.ox) + "+" + std::to_string(l.oy));
    int prev_x = l.ox - 1, prev_y = l.oy - 1;
    for (int s = 0; s < SCREEN_W; ++s) {
      int x, y, sx, sy;
      target_pixel(l, s, s * SCREEN_H / SCREEN_W, x, y);
      screen_pixel(l, x, y, sx, sy);
      ASSERT_EQ(sx, s);
      ASSERT_EQ(sy, s * SCREEN_H / SCREEN_W);
      for (int between = prev_x + 1; between < x; ++between) {
        screen_pixel(l, between, y, sx, sy);
        ASSERT_EQ(sx, s - 1) << "window pixel " << between;
      }
      prev_x = x;
      (void)prev_y;
    }
    int sx, sy;
    screen_pixel(l, l.ox - 1, l.oy - 1, sx, sy);
    EXPECT_LT(sx, 0);
    EXPECT_LT(sy, 0);
    screen_pixel(l, l.ox + l.width(), l.oy + l.height(), sx, sy);
    EXPECT_EQ(sx, SCREEN_W);
    EXPECT_EQ(sy, SCREEN_H);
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

// Fit: each window pixel is the screen as seen through it, the share of each screen pixel it
// covers (worked out here in floating point), so that every screen pixel looks as wide as
// the next; drawing a part gives the same pixels as drawing the whole, over all the window
// pixels that show any of that part.
TEST(WindowFrameDraw, FitShowsEachPixelByTheShareItCovers) {
  auto pixels = std::make_unique<uint8_t[]>(SCREEN_W * SCREEN_H);
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) pixels[i] = uint8_t((i * 37 + i / SCREEN_W * 11) % 251);
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 3 % 256);
  for (auto [w, h] : {std::pair{1366, 768}, std::pair{1700, 950}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const FrameLayout l = fit_layout(w, h, Scaling::fit);
    std::vector<uint32_t> whole(size_t(w) * h, 0xDEADBEEF);
    draw_scaled(pixels.get(), lut, {0, 0, SCREEN_W, SCREEN_H}, l, whole.data(), w, h, w);
    // Along one side: how much of screen pixel s target pixel u covers, 0..1.
    auto share = [](int u, int s, int n, int size) {
      const double a = double(u) * n / size, b = double(u + 1) * n / size;
      return std::max(0.0, std::min(b, s + 1.0) - std::max(a, double(s)));
    };
    int wrong = 0;
    for (int ty = 0; ty < h; ty += 3) {
      for (int tx = 0; tx < w; tx += 5) {
        const uint32_t got = whole[size_t(ty) * w + tx];
        const int u = tx - l.ox, v = ty - l.oy;
        if (u < 0 || v < 0 || u >= l.width() || v >= l.height()) {
          if (got != 0xDEADBEEF && ++wrong < 5) ADD_FAILURE() << "border drawn at " << tx << "," << ty;
          continue;
        }
        const int sx = u * SCREEN_W / l.width(), sy = v * SCREEN_H / l.height();
        for (int ch = 0; ch < 4; ++ch) {
          double want = 0;
          for (int y = sy; y <= std::min(sy + 1, SCREEN_H - 1); ++y)
            for (int x = sx; x <= std::min(sx + 1, SCREEN_W - 1); ++x)
              want += share(u, x, SCREEN_W, l.width()) * share(v, y, SCREEN_H, l.height()) *
                      double(lut[pixels[y * SCREEN_W + x]] >> (8 * ch) & 0xFF);
          // The scale's share is the pixel's share of a whole one: divide by the pixel's size.
          want *= double(l.width()) / SCREEN_W * l.height() / SCREEN_H;
          const int g = int(got >> (8 * ch) & 0xFF);
          if (std::abs(g - want) > 3 && ++wrong < 5)
            ADD_FAILURE() << "pixel " << tx << "," << ty << " byte " << ch << ": " << g << " not " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);

    const FrameRect parts[] = {{33, 70, 1, 1}, {32, 64, 96, 32}, {600, 448, 40, 32}};
    for (const FrameRect& r : parts) {
      std::vector<uint32_t> part(size_t(w) * h, 0xDEADBEEF);
      draw_scaled(pixels.get(), lut, r, l, part.data(), w, h, w);
      const FrameRect d = scaled_rect(r, l, w, h);
      int drawn = 0, bad = 0;
      for (int ty = 0; ty < h; ++ty)
        for (int tx = 0; tx < w; ++tx) {
          const uint32_t p = part[size_t(ty) * w + tx];
          const bool in_d = tx >= d.x && tx < d.x + d.w && ty >= d.y && ty < d.y + d.h;
          if (p != 0xDEADBEEF) ++drawn;
          if ((in_d ? p != whole[size_t(ty) * w + tx] : p != 0xDEADBEEF) && ++bad < 5)
            ADD_FAILURE() << "part " << r.x << "," << r.y << " at " << tx << "," << ty;
          // Every target pixel showing any of r lies in d.
          int sx0, sy0, sx1, sy1;
          screen_pixel(l, tx, ty, sx0, sy0);
          screen_pixel(l, tx + 1, ty + 1, sx1, sy1);
          const bool shows = sx0 < r.x + r.w && sy0 < r.y + r.h &&
                             (sx1 > r.x || (sx1 == r.x && int64_t(tx + 1 - l.ox) * SCREEN_W % l.width())) &&
                             (sy1 > r.y || (sy1 == r.y && int64_t(ty + 1 - l.oy) * SCREEN_H % l.height()));
          if (shows && !in_d && ++bad < 5) ADD_FAILURE() << "left out " << tx << "," << ty;
        }
      EXPECT_EQ(bad, 0);
      EXPECT_EQ(drawn, d.w * d.h);
    }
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

// The portable tile compare: bytes that differ only in their top bit, only in their lowest, or
// beside others that differ (where an add could carry into the next byte) are each found, and
// no others.
TEST(WindowFrame, PortableCompareFindsEachDifferingByte) {
  const std::pair<uint8_t, uint8_t> pairs[] = {{0x00, 0x80}, {0x00, 0x01}, {0x7F, 0xFF}, {0xFF, 0xFE},
                                               {0x80, 0x7F}, {0x55, 0xAA}};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 400; ++round) {
    uint8_t a[32], b[32];
    uint32_t want = 0;
    for (int k = 0; k < 32; ++k) {
      a[k] = b[k] = uint8_t(next() >> 16);
      // Round r < 32: byte r alone differs, through each pair in turn; later rounds: any.
      const bool differ = round < 32 ? k == round : (next() >> 20) % 3 == 0;
      if (!differ) continue;
      const auto& p = pairs[(round + k) % std::size(pairs)];
      a[k] = p.first;
      b[k] = p.second;
      want |= uint32_t(1) << k;
    }
    ASSERT_EQ(differing_bytes_portable(a, b), want) << "round " << round;
    ASSERT_EQ(differing_bytes_portable(b, a), want) << "round " << round;
    ASSERT_EQ(differing_bytes_portable(a, a), 0u) << "round " << round;
  }
}

}  // namespace
}  // namespace vonde
