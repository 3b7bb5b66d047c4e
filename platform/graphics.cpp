#include "platform/graphics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

#include "platform/backend.h"
#include "platform/font.h"

namespace vonde {

Screen g_screen;

namespace {

// Everything the drawing operations remember between calls.
struct DrawState {
  int color = 15;
  int fill_color = 15;
  bool fill_empty = false;
  bool fill_patterned = false;
  uint8_t pattern[8] = {};
  int write_mode = COPY_PUT;
  int thickness = NORM_WIDTH;
  int cx = 0, cy = 0;  // current position
  arccoordstype arc{};
  int text_size = 1;
  int result = grOk;
};
DrawState g_state;

constexpr int NPIX = SCREEN_W * SCREEN_H;

inline bool on_screen(int64_t x, int64_t y) {
  return x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H;
}

// The fill colour of screen pixel (x, y); patterns are anchored to the screen.
inline uint8_t fill_at(int x, int y) {
  if (g_state.fill_empty) return 0;
  if (g_state.fill_patterned)
    return (g_state.pattern[y & 7] >> (7 - (x & 7))) & 1 ? uint8_t(g_state.fill_color) : 0;
  return uint8_t(g_state.fill_color);
}

// memset for the spans drawing is made of, none wider than the screen (a square is 32 wide):
// the compiler's inline memset (rep stos) starts too slowly for them.
inline void fill_bytes(uint8_t* p, uint8_t c, size_t n) {
  if (n >= 16) {  // a square's row in two stores
    uint8_t w[16];
    std::memset(w, c, sizeof w);
    for (size_t i = 0; i + 16 <= n; i += 16) std::memcpy(p + i, w, 16);
    std::memcpy(p + n - 16, w, 16);  // the last, partly over the one before
    return;
  }
  if (n >= 8) {
    const uint64_t w = 0x0101010101010101u * c;
    for (size_t i = 0; i + 8 <= n; i += 8) std::memcpy(p + i, &w, 8);
    std::memcpy(p + n - 8, &w, 8);  // the last, partly over the one before
    return;
  }
  // Below eight, two overlapping stores of a width that fits: a byte loop here would be made
  // into a call of memset, which for a byte or two costs more than the store itself.
  if (n >= 4) {
    const uint32_t w = 0x01010101u * c;
    std::memcpy(p, &w, 4);
    std::memcpy(p + n - 4, &w, 4);
  } else if (n >= 2) {
    const uint16_t w = uint16_t(0x0101u * c);
    std::memcpy(p, &w, 2);
    std::memcpy(p + n - 2, &w, 2);
  } else if (n == 1) {
    *p = c;
  }
}

// Fills columns x0..x1 of row y, clipped.
void fill_span(int y, int64_t x0, int64_t x1) {
  if (y < 0 || y >= SCREEN_H) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, SCREEN_W - 1);
  if (x0 > x1) return;
  uint8_t* row = &g_screen.pixels[y * SCREEN_W];
  g_screen.touch(int(x0), y, int(x1), y);
  if (!g_state.fill_patterned) {
    fill_bytes(row + x0, fill_at(0, y), size_t(x1 - x0 + 1));
    return;
  }
  uint8_t repeat[8];  // the pattern's row, which repeats every eight pixels
  for (int k = 0; k < 8; ++k) repeat[k] = fill_at(k, y);
  for (int64_t x = x0; x <= x1; ++x) row[x] = repeat[x & 7];
}

// Puts colour c on pixel i, or flips it by c.
inline void put_index(int i, uint8_t c, int mode) {
  if (mode == XOR_PUT)
    g_screen.pixels[i] ^= c;
  else
    g_screen.pixels[i] = c;
}

// A shape drawn with lines is first gathered as a set of on-screen pixels, so that in XOR
// mode every pixel of it flips exactly once, however often its strokes cross or meet.
struct PixelSet {
  std::vector<int> idx;
  void add(int64_t x, int64_t y) {
    if (on_screen(x, y)) idx.push_back(int(y) * SCREEN_W + int(x));
  }
  void draw(int color, int mode) {
    uint8_t c = uint8_t(color);
    if (mode == XOR_PUT) {
      std::sort(idx.begin(), idx.end());
      idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
    }
    for (int i : idx) {
      put_index(i, c, mode);
      g_screen.touched[i / SCREEN_W / SCREEN_TILE] |= 1u << (i % SCREEN_W / SCREEN_TILE);
    }
  }
};

// A pixel of a stroke; thick strokes add one pixel on each side across the major axis.
template <class Put>
inline void stroke_pixel(Put& put, int64_t x, int64_t y, bool x_major) {
  put(x, y);
  if (g_state.thickness == THICK_WIDTH) {
    if (x_major) {
      put(x, y - 1);
      put(x, y + 1);
    } else {
      put(x - 1, y);
      put(x + 1, y);
    }
  }
}

inline void add_stroke_pixel(PixelSet& set, int64_t x, int64_t y, bool x_major) {
  auto add = [&set](int64_t px, int64_t py) { set.add(px, py); };
  stroke_pixel(add, x, y, x_major);
}

// The pixels of a straight line from (x1, y1) to (x2, y2), both ends included, each handed to
// put(x, y) once. Step i along the major axis takes the minor coordinate nearest to the true
// line, b1 + floor((2 i m + n) / 2n) (the pixels Bresenham's algorithm picks); only the steps
// whose major coordinate lies on the screen are walked. The line is always walked from its
// lower major coordinate, so that A to B and B to A are the same pixels and an XOR line can be
// taken off by drawing it either way.
template <class Put>
void walk_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Put&& put) {
  bool x_major = (x2 > x1 ? x2 - x1 : x1 - x2) >= (y2 > y1 ? y2 - y1 : y1 - y2);
  int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;  // major, minor
  int64_t a2 = x_major ? x2 : y2, b2 = x_major ? y2 : x2;
  if (a2 < a1) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  int64_t n = a2 - a1;                       // steps
  int64_t m = b2 > b1 ? b2 - b1 : b1 - b2;   // rise over them, never more than n
  int64_t s_minor = b2 < b1 ? -1 : 1;
  int64_t limit = x_major ? SCREEN_W : SCREEN_H;
  int64_t lo = std::max<int64_t>(0, -a1), hi = std::min<int64_t>(n, limit - 1 - a1);
  if (lo > hi) return;
  // The quotient and remainder at the first step; each step adds 2m <= 2n to the numerator,
  // so the quotient grows by at most one.
  int64_t q = 0, r = 0;
  const int64_t den = 2 * n;
  if (n > 0) {
    const __int128 num = __int128(2) * lo * m + n;
    q = int64_t(num / den);
    r = int64_t(num % den);
  }
  for (int64_t i = lo; i <= hi; ++i) {
    const int64_t minor = b1 + s_minor * q;
    if (x_major)
      stroke_pixel(put, a1 + i, minor, true);
    else
      stroke_pixel(put, minor, a1 + i, false);
    r += 2 * m;
    if (r >= den && n > 0) {
      r -= den;
      ++q;
    }
  }
}

void add_line(PixelSet& set, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  walk_line(x1, y1, x2, y2, [&set](int64_t x, int64_t y) { set.add(x, y); });
}

// An upright block of pixels, corners included.
struct Block {
  int64_t x0, y0, x1, y1;
};

// A line along a row or a column (a single point counts as a row) as the block of pixels the
// line walker would give it, thickness included.
bool straight_line_block(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Block& b) {
  const int64_t t = g_state.thickness == THICK_WIDTH ? 1 : 0;
  if (y1 == y2) {
    b = {std::min(x1, x2), y1 - t, std::max(x1, x2), y1 + t};
    return true;
  }
  if (x1 == x2) {
    b = {x1 - t, std::min(y1, y2), x1 + t, std::max(y1, y2)};
    return true;
  }
  return false;
}

// Draws the union of up to four blocks; in XOR mode as row spans, so that every pixel of it
// flips once where the blocks overlap.
void draw_blocks(const Block* blocks, int count, int color, int mode) {
  Block on[4];
  int n = 0;
  for (int i = 0; i < count && i < 4; ++i) {
    Block b = blocks[i];
    b.x0 = std::max<int64_t>(b.x0, 0);
    b.y0 = std::max<int64_t>(b.y0, 0);
    b.x1 = std::min<int64_t>(b.x1, SCREEN_W - 1);
    b.y1 = std::min<int64_t>(b.y1, SCREEN_H - 1);
    if (b.x0 > b.x1 || b.y0 > b.y1) continue;
    on[n++] = b;
    g_screen.touch(int(b.x0), int(b.y0), int(b.x1), int(b.y1));
  }
  if (n == 0) return;
  const uint8_t c = uint8_t(color);
  if (mode != XOR_PUT) {  // overlaps do no harm: each block on its own
    for (int i = 0; i < n; ++i) {
      const int w = int(on[i].x1 - on[i].x0 + 1);
      uint8_t* p = &g_screen.pixels[on[i].y0 * SCREEN_W + on[i].x0];
      if (w == 1)  // a column, as every rectangle has two
        for (int64_t y = on[i].y0; y <= on[i].y1; ++y, p += SCREEN_W) *p = c;
      else
        for (int64_t y = on[i].y0; y <= on[i].y1; ++y, p += SCREEN_W) fill_bytes(p, c, size_t(w));
    }
    return;
  }
  int y0 = SCREEN_H, y1 = -1;
  for (int i = 0; i < n; ++i) {
    y0 = std::min(y0, int(on[i].y0));
    y1 = std::max(y1, int(on[i].y1));
  }
  for (int y = y0; y <= y1; ++y) {
    int from[4], to[4], k = 0;  // this row's spans, by their left ends
    for (int i = 0; i < n; ++i) {
      if (y < on[i].y0 || y > on[i].y1) continue;
      int j = k++;
      for (; j > 0 && from[j - 1] > on[i].x0; --j) {
        from[j] = from[j - 1];
        to[j] = to[j - 1];
      }
      from[j] = int(on[i].x0);
      to[j] = int(on[i].x1);
    }
    uint8_t* row = &g_screen.pixels[y * SCREEN_W];
    for (int j = 0; j < k;) {
      int a = from[j], b = to[j];
      for (++j; j < k && from[j] <= b + 1; ++j) b = std::max(b, to[j]);
      for (int x = a; x <= b; ++x) row[x] ^= c;
    }
  }
}

void stroke_line(int x1, int y1, int x2, int y2) {
  Block b;
  if (straight_line_block(x1, y1, x2, y2, b)) {
    draw_blocks(&b, 1, g_state.color, g_state.write_mode);
    return;
  }
  // A slanted line meets each row or column of its major axis once, thick or not, so its
  // pixels are all different and go straight onto the screen.
  const uint8_t c = uint8_t(g_state.color);
  const int mode = g_state.write_mode;
  walk_line(x1, y1, x2, y2, [c, mode](int64_t x, int64_t y) {
    if (!on_screen(x, y)) return;
    put_index(int(y) * SCREEN_W + int(x), c, mode);
    g_screen.touched[y / SCREEN_TILE] |= 1u << (x / SCREEN_TILE);
  });
}

// Angles: degrees, counter-clockwise from three o'clock, the screen's y growing downwards.
constexpr double DEG = 3.14159265358979323846 / 180.0;

struct Sweep {
  double start;  // 0..360
  double span;   // 0..360
  bool full;
};

Sweep make_sweep(int stangle, int endangle) {
  int st = ((stangle % 360) + 360) % 360;
  int span = endangle - stangle;
  bool full = span >= 360 || span <= -360;
  span = ((span % 360) + 360) % 360;
  return {double(st), double(span), full};
}

// Whether the point at offset (dx, dy) from an ellipse's centre lies in the sweep, its angle
// taken on the ellipse's own parameter so that the sweep ends where getarccoords says.
bool in_sweep(const Sweep& s, double dx, double dy, int rx, int ry) {
  if (s.full) return true;
  if (dx == 0 && dy == 0) return true;
  double ux = rx > 0 ? dx / rx : dx, uy = ry > 0 ? -dy / ry : -dy;
  double a = std::atan2(uy, ux) / DEG;
  double rel = std::fmod(a - s.start + 720.0, 360.0);
  return rel <= s.span + 1e-9 || rel >= 360.0 - 1e-9;
}

// Nearest integer, halves away from zero, with a little slack so that values such as
// 5 sin 30 degrees, which come out a hair under 2.5, still count as halves.
inline int64_t round_away(double v) {
  return v >= 0 ? int64_t(std::floor(v + 0.5 + 1e-9)) : -int64_t(std::floor(-v + 0.5 + 1e-9));
}

// Offsets (dx, dy) of the outline of an ellipse, each once. Near the top and bottom one pixel per
// column, near the sides one per row, so the curve stays one pixel thin and has no gaps.
std::vector<std::pair<int, int>> ellipse_outline(int rx, int ry) {
  std::vector<std::pair<int, int>> pts;
  auto mirror = [&](int dx, int dy) {
    pts.push_back({dx, dy});
    pts.push_back({-dx, dy});
    pts.push_back({dx, -dy});
    pts.push_back({-dx, -dy});
  };
  if (rx == 0 || ry == 0) {
    for (int dx = 0; dx <= rx; ++dx) mirror(dx, 0);
    for (int dy = 0; dy <= ry; ++dy) mirror(0, dy);
  } else {
    double a2 = double(rx) * rx, b2 = double(ry) * ry;
    double diag = std::sqrt(a2 + b2);
    int xb = int(round_away(a2 / diag)), yb = int(round_away(b2 / diag));
    for (int dx = 0; dx <= xb && dx <= rx; ++dx)
      mirror(dx, int(round_away(ry * std::sqrt(std::max(0.0, 1.0 - dx * dx / a2)))));
    for (int dy = 0; dy <= yb && dy <= ry; ++dy)
      mirror(int(round_away(rx * std::sqrt(std::max(0.0, 1.0 - dy * dy / b2)))), dy);
  }
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  return pts;
}

// Radii beyond any use on a 640 x 480 screen are capped, which keeps the outline tables small.
inline int clamp_radius(int r) {
  int64_t a = r < 0 ? -int64_t(r) : int64_t(r);
  return int(std::min<int64_t>(a, 32767));
}

// End point of an elliptic arc at angle deg.
void arc_point(int x, int y, int rx, int ry, int deg, int& px, int& py) {
  px = int(x + round_away(rx * std::cos(deg * DEG)));
  py = int(y - round_away(ry * std::sin(deg * DEG)));
}

// Draws the arc of an ellipse in the current colour and thickness, always by copying, and
// records its end points. The exact end points are part of the arc, so that lines drawn to
// them close the shape.
void draw_arc(int x, int y, int stangle, int endangle, int rx, int ry) {
  rx = clamp_radius(rx);
  ry = clamp_radius(ry);
  Sweep s = make_sweep(stangle, endangle);
  PixelSet set;
  for (auto [dx, dy] : ellipse_outline(rx, ry)) {
    if (!in_sweep(s, dx, dy, rx, ry)) continue;
    add_stroke_pixel(set, int64_t(x) + dx, int64_t(y) + dy, std::abs(dy) * rx >= std::abs(dx) * ry);
  }
  arccoordstype& a = g_state.arc;
  a.x = x;
  a.y = y;
  arc_point(x, y, rx, ry, stangle, a.xstart, a.ystart);
  arc_point(x, y, rx, ry, endangle, a.xend, a.yend);
  if (!s.full) {
    add_stroke_pixel(set, a.xstart, a.ystart, true);
    add_stroke_pixel(set, a.xend, a.yend, true);
  }
  set.draw(g_state.color, COPY_PUT);
}

// Fills the inside of an ellipse (within the sweep) with the fill style. The inside is the set
// of pixels within the true ellipse, so it never passes the outline drawn after it.
void fill_ellipse_inside(int x, int y, int rx, int ry, const Sweep& s) {
  rx = clamp_radius(rx);
  ry = clamp_radius(ry);
  double b2 = double(ry) * ry;
  for (int dy = -ry; dy <= ry; ++dy) {
    int64_t yy = int64_t(y) + dy;
    if (yy < 0 || yy >= SCREEN_H) continue;
    double w = ry == 0 ? rx : rx * std::sqrt(std::max(0.0, 1.0 - dy * dy / b2));
    int half = int(std::floor(w));
    if (s.full) {
      fill_span(int(yy), int64_t(x) - half, int64_t(x) + half);
      continue;
    }
    int64_t dx0 = std::max<int64_t>(-half, -int64_t(x));
    int64_t dx1 = std::min<int64_t>(half, SCREEN_W - 1 - int64_t(x));
    for (int64_t dx = dx0; dx <= dx1; ++dx) {
      int64_t xx = int64_t(x) + dx;
      if (!in_sweep(s, double(dx), dy, rx, ry)) continue;
      g_screen.pixels[yy * SCREEN_W + xx] = fill_at(int(xx), int(yy));
      g_screen.touch(int(xx), int(yy), int(xx), int(yy));
    }
  }
}

}  // namespace

const Palette& start_palette() {
  static const Palette p = [] {
    Palette pal{};
    static const uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) pal[i] = {ega[i][0], ega[i][1], ega[i][2]};
    static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) pal[16 + i] = {grey[i], grey[i], grey[i]};
    // Nine runs of 24 hues: three intensities, each at three saturations. Each run walks
    // the colour wheel from blue through magenta, red, yellow, green and cyan back to blue,
    // one component moving through the five levels while the others stay put.
    static const uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (int run = 0; run < 9; ++run) {
      const uint8_t* l = levels[run];
      for (int h = 0; h < 24; ++h) {
        int side = h / 4, k = h % 4;  // six sides of the wheel, four steps each
        int up = k, down = 4 - k;     // level index of the rising / falling component
        int r = 0, g = 0, b = 0;
        switch (side) {
          case 0: r = up;   g = 0;    b = 4;    break;  // blue -> magenta
          case 1: r = 4;    g = 0;    b = down; break;  // magenta -> red
          case 2: r = 4;    g = up;   b = 0;    break;  // red -> yellow
          case 3: r = down; g = 4;    b = 0;    break;  // yellow -> green
          case 4: r = 0;    g = 4;    b = up;   break;  // green -> cyan
          default: r = 0;   g = down; b = 4;    break;  // cyan -> blue
        }
        pal[32 + run * 24 + h] = {l[r], l[g], l[b]};
      }
    }
    for (int i = 248; i < 256; ++i) pal[i] = {0, 0, 0};
    return pal;
  }();
  return p;
}

void reset_graphics() {
  g_state = DrawState{};
  g_screen.pixels.fill(0);
  g_screen.palette = start_palette();
  g_screen.touch_all();
}

void initgraph() {
  g_state.result = has_backend() ? backend().open_graphics() : grNotDetected;
  if (g_state.result == grOk) {
    int result = g_state.result;
    reset_graphics();
    g_state.result = result;
  }
}

int graphresult() {
  int r = g_state.result;
  g_state.result = grOk;
  return r;
}

const char* grapherrormsg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not opened";
    case grNotDetected: return "No graphics display found";
    default: return "Graphics failure";
  }
}

void closegraph() {
  if (has_backend()) backend().close_graphics();
}

int getpixel(int x, int y) {
  if (!on_screen(x, y)) return 0;
  return g_screen.pixels[y * SCREEN_W + x];
}

void setcolor(int c) { g_state.color = c & 255; }
int getcolor() { return g_state.color; }

void setfillstyle(int style, int c) {
  g_state.fill_color = c & 255;
  g_state.fill_empty = style == EMPTY_FILL;
  g_state.fill_patterned = false;
}

void setfillpattern(const uint8_t* pattern8, int c) {
  g_state.fill_color = c & 255;
  g_state.fill_empty = false;
  g_state.fill_patterned = pattern8 != nullptr;
  if (pattern8) std::memcpy(g_state.pattern, pattern8, 8);
}

void setwritemode(int mode) { g_state.write_mode = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }

void setlinestyle(int, unsigned, int thickness) {
  g_state.thickness = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int y0 = std::max(top, 0), y1 = std::min(bottom, SCREEN_H - 1);
  if (!g_state.fill_patterned) {  // one colour: clipped and marked once, not row by row
    const int x0 = std::max(left, 0), x1 = std::min(right, SCREEN_W - 1);
    if (x0 > x1 || y0 > y1) return;
    g_screen.touch(x0, y0, x1, y1);
    const uint8_t c = fill_at(0, 0);
    uint8_t* p = &g_screen.pixels[y0 * SCREEN_W + x0];
    for (int y = y0; y <= y1; ++y, p += SCREEN_W) fill_bytes(p, c, size_t(x1 - x0 + 1));
    return;
  }
  for (int y = y0; y <= y1; ++y) fill_span(y, left, right);
}

void rectangle(int left, int top, int right, int bottom) {
  Block sides[4];
  straight_line_block(left, top, right, top, sides[0]);
  straight_line_block(right, top, right, bottom, sides[1]);
  straight_line_block(right, bottom, left, bottom, sides[2]);
  straight_line_block(left, bottom, left, top, sides[3]);
  draw_blocks(sides, 4, g_state.color, g_state.write_mode);
}

void line(int x1, int y1, int x2, int y2) { stroke_line(x1, y1, x2, y2); }

void moveto(int x, int y) {
  g_state.cx = x;
  g_state.cy = y;
}

void lineto(int x, int y) {
  stroke_line(g_state.cx, g_state.cy, x, y);
  moveto(x, y);
}

void linerel(int dx, int dy) { lineto(g_state.cx + dx, g_state.cy + dy); }

int getx() { return g_state.cx; }
int gety() { return g_state.cy; }

void drawpoly(int numpoints, const int* xy) {
  if (numpoints <= 0 || !xy) return;
  if (g_state.write_mode != XOR_PUT) {  // a pixel put twice is the same: line by line
    if (numpoints == 1) stroke_line(xy[0], xy[1], xy[0], xy[1]);
    for (int i = 1; i < numpoints; ++i) stroke_line(xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1]);
    return;
  }
  PixelSet set;
  if (numpoints == 1) add_line(set, xy[0], xy[1], xy[0], xy[1]);
  for (int i = 1; i < numpoints; ++i)
    add_line(set, xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1]);
  set.draw(g_state.color, g_state.write_mode);
}

void circle(int x, int y, int radius) { draw_arc(x, y, 0, 360, radius, radius); }

void arc(int x, int y, int stangle, int endangle, int radius) {
  draw_arc(x, y, stangle, endangle, radius, radius);
}

void getarccoords(arccoordstype* coords) {
  if (coords) *coords = g_state.arc;
}

void pieslice(int x, int y, int stangle, int endangle, int radius) {
  radius = clamp_radius(radius);
  Sweep s = make_sweep(stangle, endangle);
  fill_ellipse_inside(x, y, radius, radius, s);
  draw_arc(x, y, stangle, endangle, radius, radius);
  // A whole disc has no cut to show.
  if (!s.full) {
    PixelSet set;
    add_line(set, x, y, g_state.arc.xstart, g_state.arc.ystart);
    add_line(set, x, y, g_state.arc.xend, g_state.arc.yend);
    set.draw(g_state.color, COPY_PUT);
  }
}

void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius) {
  draw_arc(x, y, stangle, endangle, xradius, yradius);
}

void fillellipse(int x, int y, int xradius, int yradius) {
  fill_ellipse_inside(x, y, xradius, yradius, Sweep{0, 360, true});
  draw_arc(x, y, 0, 360, xradius, yradius);
}

void floodfill(int x, int y, int border) {
  if (!on_screen(x, y)) return;
  uint8_t b = uint8_t(border);
  const uint8_t* px = g_screen.pixels.data();
  if (px[y * SCREEN_W + x] == b) return;
  // First find the whole region as the screen is now, then paint it: painting as we go
  // would let a fill colour equal to the border (or a pattern) change what counts as border.
  // The marks are kept between fills; each fill clears the box it used.
  static std::vector<uint8_t> inside(NPIX, 0);
  static std::vector<int> stack;
  int x0 = x, x1 = x, y0 = y, y1 = y;  // the region's box
  stack.push_back(y * SCREEN_W + x);
  inside[y * SCREEN_W + x] = 1;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int cx = i % SCREEN_W, cy = i / SCREEN_W;
    x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
    auto visit = [&](int j) {
      if (!inside[j] && px[j] != b) {
        inside[j] = 1;
        stack.push_back(j);
      }
    };
    if (cx > 0) visit(i - 1);
    if (cx < SCREEN_W - 1) visit(i + 1);
    if (cy > 0) visit(i - SCREEN_W);
    if (cy < SCREEN_H - 1) visit(i + SCREEN_W);
  }
  for (int py = y0; py <= y1; ++py)
    for (int pxl = x0; pxl <= x1; ++pxl) {
      const int i = py * SCREEN_W + pxl;
      if (!inside[i]) continue;
      inside[i] = 0;
      g_screen.pixels[i] = fill_at(pxl, py);
      g_screen.touch(pxl, py, pxl, py);
    }
}

void settextstyle(int, int, int charsize) { g_state.text_size = std::clamp(charsize, 1, 3); }

namespace {
bool g_high_contrast = false;

// The dark colours of the first sixteen and the lighter shade of the same hue that reads on
// the panels' greys.
uint8_t text_colour(uint8_t c) {
  if (!g_high_contrast) return c;
  switch (c) {
    case 1: return 9;    // blue
    case 4: return 12;   // red
    case 5: return 13;   // magenta
    case 8: return 7;    // grey
    default: return c;
  }
}
}  // namespace

void set_high_contrast(bool on) { g_high_contrast = on; }

void outtextxy(int x, int y, const char* text) {
  if (!text) return;
  int size = g_state.text_size;
  uint8_t c = text_colour(uint8_t(g_state.color));
  for (int64_t gx = x; *text; ++text, gx += 8 * size) {
    if (gx >= SCREEN_W) break;
    if (gx + 8 * size <= 0) continue;
    if (size == 1 && gx >= 0 && gx + 8 <= SCREEN_W && y >= 0 && y + 8 <= SCREEN_H) {
      // Wholly on the screen, at its own size: each row's pixels at once, and the row's tiles
      // marked from its first pixel drawn to its last (a glyph's row crosses at most one edge).
      for (int r = 0; r < 8; ++r) {
        const uint8_t bits = font_row(static_cast<unsigned char>(*text), r);
        if (!bits) continue;
        uint8_t* row = &g_screen.pixels[(y + r) * SCREEN_W + gx];
        for (int col = 0; col < 8; ++col)
          if (bits & (0x80 >> col)) row[col] = c;
        const int first = std::countl_zero(bits), last = 7 - std::countr_zero(bits);
        g_screen.touch(int(gx) + first, y + r, int(gx) + last, y + r);
      }
      continue;
    }
    for (int r = 0; r < 8; ++r) {
      uint8_t bits = font_row(static_cast<unsigned char>(*text), r);
      if (!bits) continue;
      for (int col = 0; col < 8; ++col) {
        if (!(bits & (0x80 >> col))) continue;
        for (int sy = 0; sy < size; ++sy)
          for (int sx = 0; sx < size; ++sx) {
            int64_t px = gx + col * size + sx, py = int64_t(y) + r * size + sy;
            if (on_screen(px, py)) putpixel(int(px), int(py), c);
          }
      }
    }
  }
}

int textwidth(const char* text) {
  return text ? int(std::strlen(text)) * 8 * g_state.text_size : 0;
}

void setrgbpalette(int i, int r, int g, int b) {
  if (i < 0 || i > 255) return;
  const Rgb c = {uint8_t(r & 63), uint8_t(g & 63), uint8_t(b & 63)};
  if (g_screen.palette[i] == c) return;
  g_screen.palette[i] = c;
  g_screen.palette_touched[i / 64] |= uint64_t(1) << (i % 64);
}

namespace {
// Block sizes; a block given with its corners swapped is taken as the same block.
void block(int& left, int& top, int& right, int& bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}
}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
  block(left, top, right, bottom);
  uint64_t w = uint64_t(int64_t(right) - left + 1), h = uint64_t(int64_t(bottom) - top + 1);
  return unsigned(4 + w * h);
}

void getimage(int left, int top, int right, int bottom, void* store) {
  if (!store) return;
  block(left, top, right, bottom);
  int w = right - left + 1, h = bottom - top + 1;
  uint8_t* out = static_cast<uint8_t*>(store);
  uint16_t wm1 = uint16_t(w - 1), hm1 = uint16_t(h - 1);
  std::memcpy(out, &wm1, 2);
  std::memcpy(out + 2, &hm1, 2);
  out += 4;
  // Pixels beyond the screen are stored as 0.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) *out++ = uint8_t(getpixel(left + c, top + r));
}

void putimage(int left, int top, const void* store, int op) {
  if (!store) return;
  const uint8_t* in = static_cast<const uint8_t*>(store);
  uint16_t wm1, hm1;
  std::memcpy(&wm1, in, 2);
  std::memcpy(&hm1, in + 2, 2);
  in += 4;
  int w = wm1 + 1, h = hm1 + 1;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int64_t x = int64_t(left) + c, y = int64_t(top) + r;
      uint8_t v = in[r * w + c];
      if (!on_screen(x, y)) continue;
      uint8_t& dst = g_screen.pixels[y * SCREEN_W + x];
      dst = op == XOR_PUT ? uint8_t(dst ^ v) : v;
      g_screen.touch(int(x), int(y), int(x), int(y));
    }
}


namespace {

#if defined(__SSE2__)
// The 16 bytes of v in reverse order, in registers: swap the bytes of each 16-bit word, then
// the words of each half, then the halves.
inline __m128i reverse_bytes(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

// Sixteen picture bytes onto d: 255 leaves d as it is, f1 and f2 become t1 and t2.
inline void put_sixteen(uint8_t* d, __m128i v, __m128i f1, __m128i t1, __m128i f2, __m128i t2) {
  const __m128i clear = _mm_cmpeq_epi8(v, _mm_set1_epi8(char(255)));
  const __m128i is1 = _mm_cmpeq_epi8(v, f1);
  const __m128i is2 = _mm_andnot_si128(is1, _mm_cmpeq_epi8(v, f2));
  v = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(is1, is2), v),
                   _mm_or_si128(_mm_and_si128(is1, t1), _mm_and_si128(is2, t2)));
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, v)));
}
#endif

// The 32 rows of a picture onto the screen from d; mirrored, each row is reversed. 255
// (which never needs replacing) stands for "no replacement" in f1 and f2, so 255 stays
// see-through.
void put_picture_rows(uint8_t* d, const uint8_t* s, bool mirrored, uint8_t f1, uint8_t t1, uint8_t f2,
                      uint8_t t2) {
#if defined(__SSE2__)
  const __m128i vf1 = _mm_set1_epi8(char(f1)), vt1 = _mm_set1_epi8(char(t1));
  const __m128i vf2 = _mm_set1_epi8(char(f2)), vt2 = _mm_set1_epi8(char(t2));
  for (int r = 0; r < 32; ++r, d += SCREEN_W, s += 32) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    if (mirrored) {
      const __m128i first = reverse_bytes(hi);
      hi = reverse_bytes(lo);
      lo = first;
    }
    put_sixteen(d, lo, vf1, vt1, vf2, vt2);
    put_sixteen(d + 16, hi, vf1, vt1, vf2, vt2);
  }
#else
  for (int r = 0; r < 32; ++r, d += SCREEN_W, s += 32)
    for (int k = 0; k < 32; ++k) {
      const uint8_t v = s[mirrored ? 31 - k : k];
      const uint8_t out = v == f1 ? t1 : v == f2 ? t2 : v;
      d[k] = v == 255 ? d[k] : out;
    }
#endif
}

using PictureRows = void (*)(uint8_t*, const uint8_t*, bool, uint8_t, uint8_t, uint8_t, uint8_t);

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// The same with one byte shuffle for each reversal, where the processor has it: mirrored
// pictures then cost what plain ones do.
__attribute__((target("ssse3"))) void put_picture_rows_ssse3(uint8_t* d, const uint8_t* s, bool mirrored,
                                                             uint8_t f1, uint8_t t1, uint8_t f2, uint8_t t2) {
  const __m128i vf1 = _mm_set1_epi8(char(f1)), vt1 = _mm_set1_epi8(char(t1));
  const __m128i vf2 = _mm_set1_epi8(char(f2)), vt2 = _mm_set1_epi8(char(t2));
  const __m128i backwards = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int r = 0; r < 32; ++r, d += SCREEN_W, s += 32) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    if (mirrored) {
      const __m128i first = _mm_shuffle_epi8(hi, backwards);
      hi = _mm_shuffle_epi8(lo, backwards);
      lo = first;
    }
    put_sixteen(d, lo, vf1, vt1, vf2, vt2);
    put_sixteen(d + 16, hi, vf1, vt1, vf2, vt2);
  }
}

PictureRows fastest_picture_rows() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") ? put_picture_rows_ssse3 : put_picture_rows;
}
#else
PictureRows fastest_picture_rows() { return put_picture_rows; }
#endif

PictureRows picture_rows = fastest_picture_rows();

}  // namespace

void putpicture32_plain_rows(bool plain) { picture_rows = plain ? put_picture_rows : fastest_picture_rows(); }

void putpicture32(int x, int y, const uint8_t* pic, bool mirrored, int from1, int to1, int from2,
                  int to2) {
  // 255 never needs replacing (it is never drawn), so it stands for "no replacement".
  const uint8_t f1 = from1 < 0 ? 255 : uint8_t(from1), t1 = uint8_t(to1);
  const uint8_t f2 = from2 < 0 ? 255 : uint8_t(from2), t2 = uint8_t(to2);
  const int left = mirrored ? x + 1 : x;
  if (left < 0 || y < 0 || left + 32 > SCREEN_W || y + 32 > SCREEN_H) {
    for (int i = 0; i < 1024; ++i) {
      uint8_t v = pic[i];
      if (v == 255) continue;
      v = v == f1 ? t1 : v == f2 ? t2 : v;
      const int c = i % 32;
      putpixel(mirrored ? x + 32 - c : x + c, y + i / 32, v);
    }
    return;
  }
  g_screen.touch(left, y, left + 31, y + 31);
  picture_rows(&g_screen.pixels[y * SCREEN_W + left], pic, mirrored, f1, t1, f2, t2);
}

}  // namespace vonde
