#include "platform/window_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/picture_output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vonde {

namespace {

constexpr int NPIX = SCREEN_W * SCREEN_H;
constexpr int TILE = ShownFrame::TILE;

}  // namespace

uint32_t differing_bytes_portable(const uint8_t* a, const uint8_t* b) {
  // Eight bytes a step: the top bit of each byte that differs, then those eight bits gathered
  // into one byte by a multiply (byte j lands on bit 56 + j, no two on one bit).
  constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
  uint32_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    uint64_t x, y;
    std::memcpy(&x, a + 8 * k, 8);
    std::memcpy(&y, b + 8 * k, 8);
    const uint64_t d = x ^ y;
    if (!d) continue;
    const uint64_t top = (((d & LOW7) + LOW7) | d) & ~LOW7;
    bits |= uint32_t((top >> 7) * 0x0102040810204080ull >> 56) << (8 * k);
  }
  return bits;
}

namespace {

// Bit k set where byte k of the 32 at a and at b differ.
inline uint32_t differing_bytes(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const uint32_t same_lo = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(load(a), load(b))));
  const uint32_t same_hi = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(load(a + 16), load(b + 16))));
  return ~(same_lo | same_hi << 16);
#else
  return differing_bytes_portable(a, b);
#endif
}

using TileBox = ShownFrame::TileBox;

// The block of a tile that holds every pixel marked in the masks mask(row) of its rows (bit x
// for column x); false when none is.
template <class Mask>
bool marked_box(Mask&& mask, TileBox& box) {
  static_assert(TILE == 32, "a tile row is one 32-bit mask");
  uint32_t cols = 0;
  int y0 = -1, y1 = -1;
  for (int row = 0; row < TILE; ++row) {
    const uint32_t m = mask(row);
    if (!m) continue;
    cols |= m;
    if (y0 < 0) y0 = row;
    y1 = row;
  }
  if (!cols) return false;
  box = {std::countr_zero(cols), y0, 31 - std::countl_zero(cols), y1};
  return true;
}

// The block of a tile in which a and b differ, in the tile's own columns and rows (corners
// included); false when they are the same.
bool tile_change(const uint8_t* a, const uint8_t* b, TileBox& box) {
  return marked_box([&](int row) { return differing_bytes(a + row * SCREEN_W, b + row * SCREEN_W); }, box);
}

// The block of the tile at p (a screen row apart) holding every pixel of one of the entries;
// false when there is none.
bool entries_box(const uint8_t* p, const std::array<uint64_t, 4>& entries, TileBox& box) {
  return marked_box(
      [&](int row) {
        const uint8_t* r = p + row * SCREEN_W;
        uint32_t here = 0;
        for (int x = 0; x < TILE; ++x) here |= uint32_t(entries[r[x] / 64] >> (r[x] % 64) & 1) << x;
        return here;
      },
      box);
}

}  // namespace

FrameLayout fit_layout(int w, int h, Scaling scaling) {
  int k = std::max(1, std::min(w / SCREEN_W, h / SCREEN_H));
  if (scaling == Scaling::fit && w >= SCREEN_W && h >= SCREEN_H) {
    // The side that limits is filled; the other is the nearest to 4:3.
    int sw = w, sh = h;
    if (int64_t(w) * SCREEN_H <= int64_t(h) * SCREEN_W)
      sh = int((int64_t(w) * SCREEN_H * 2 + SCREEN_W) / (2 * SCREEN_W));
    else
      sw = int((int64_t(h) * SCREEN_W * 2 + SCREEN_H) / (2 * SCREEN_H));
    return {k, (w - sw) / 2, (h - sh) / 2, sw, sh};
  }
  return {k, (w - SCREEN_W * k) / 2, (h - SCREEN_H * k) / 2};
}

namespace {

int floor_div(int64_t a, int64_t b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// Along one side: the screen pixel that target pixel u (from the screen's edge) starts in,
// and how much of the next one it shows (0..255 of 256) when that one's edge falls inside it.
struct Sample {
  int a, b, weight;
};
Sample sample(int u, int n, int size) {
  const int a = floor_div(int64_t(u) * n, size);
  const int64_t over = int64_t(u + 1) * n - int64_t(a + 1) * size;
  if (over <= 0 || a + 1 >= n || size < n) return {a, a, 0};
  return {a, a + 1, int(over * 256 / n)};
}

// a and b mixed, each of the four bytes on its own: weight 0 all a, 256 all b.
inline uint32_t mix(uint32_t a, uint32_t b, int weight) {
  if (weight == 0) return a;
  const uint32_t wa = uint32_t(256 - weight), wb = uint32_t(weight);
  const uint32_t rb = ((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb) >> 8 & 0x00FF00FFu;
  const uint32_t ag = ((a >> 8 & 0x00FF00FFu) * wa + (b >> 8 & 0x00FF00FFu) * wb) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

void screen_pixel(const FrameLayout& l, int x, int y, int& sx, int& sy) {
  sx = floor_div(int64_t(x - l.ox) * SCREEN_W, l.width());
  sy = floor_div(int64_t(y - l.oy) * SCREEN_H, l.height());
}

void target_pixel(const FrameLayout& l, int sx, int sy, int& x, int& y) {
  // The smallest target pixel whose start lies in the screen pixel.
  x = l.ox - floor_div(-int64_t(sx) * l.width(), SCREEN_W);
  y = l.oy - floor_div(-int64_t(sy) * l.height(), SCREEN_H);
}

ShownFrame::ShownFrame() : pixels_(std::make_unique<std::array<uint8_t, NPIX>>()) {
  palette_to_argb(palette_, argb_);
  uses_stale_.fill(true);
}

void ShownFrame::take_palette(Screen& s, bool all, EntrySet& changed) {
  changed = {};
  palette_changed_ = false;
  for (int w = 0; w < 4; ++w) {
    uint64_t marked = all ? ~uint64_t(0) : s.palette_touched[w];
    s.palette_touched[w] = 0;
    for (; marked; marked &= marked - 1) {
      const int i = w * 64 + std::countr_zero(marked);
      if (palette_[i] == s.palette[i]) continue;
      palette_[i] = s.palette[i];
      argb_[i] = argb_of(palette_[i]);
      changed[w] |= uint64_t(1) << (i % 64);
      palette_changed_ = true;
    }
  }
}

bool ShownFrame::tile_uses_any(int tile, const EntrySet& entries) {
  EntrySet& u = uses_[tile];
  if (uses_stale_[tile]) {
    u = {};
    const uint8_t* p = pixels_->data() + (tile / TILES_X) * TILE * SCREEN_W + (tile % TILES_X) * TILE;
    for (int row = 0; row < TILE; ++row, p += SCREEN_W)
      for (int x = 0; x < TILE; ++x) u[p[x] / 64] |= uint64_t(1) << (p[x] % 64);
    uses_stale_[tile] = false;
  }
  return ((u[0] & entries[0]) | (u[1] & entries[1]) | (u[2] & entries[2]) | (u[3] & entries[3])) != 0;
}

// Kept from the last time the same entries changed, while the tile stays as it was: an orb
// pulses in the same entries frame after frame.
bool ShownFrame::used_box(int tile, const EntrySet& entries, TileBox& box) {
  UsedBox& u = used_boxes_[tile];
  if (!u.valid || u.entries != entries) {
    const uint8_t* p = pixels_->data() + (tile / TILES_X) * TILE * SCREEN_W + (tile % TILES_X) * TILE;
    u.entries = entries;
    u.any = entries_box(p, entries, u.box);
    u.valid = true;
  }
  box = u.box;
  return u.any;
}

const std::vector<FrameRect>& ShownFrame::update(Screen& s, bool all) {
  dirty_.clear();
  EntrySet changed;
  take_palette(s, all, changed);
  std::array<uint32_t, TILES_Y> touched = s.touched;
  s.touched.fill(0);
  uint32_t any_touched = 0;
  for (uint32_t t : touched) any_touched |= t;
  if (!all && !any_touched && !palette_changed_) return dirty_;

  constexpr TileBox whole{0, 0, TILE - 1, TILE - 1};
  for (int ty = 0; ty < TILES_Y; ++ty) {
    int run_x0 = 0, run_x1 = -1, run_y0 = 0, run_y1 = 0;  // the run of dirty tiles so far
    auto end_run = [&] {
      if (run_x1 < run_x0) return;
      const FrameRect r{run_x0, run_y0, run_x1 - run_x0 + 1, run_y1 - run_y0 + 1};
      auto above = std::find_if(dirty_.begin(), dirty_.end(), [&](const FrameRect& a) {
        return a.x == r.x && a.w == r.w && a.y + a.h == r.y;
      });
      if (above != dirty_.end())
        above->h += r.h;
      else
        dirty_.push_back(r);
      run_x1 = run_x0 - 1;
    };
    for (int tx = 0; tx < TILES_X; ++tx) {
      const int tile = ty * TILES_X + tx;
      const int at = ty * TILE * SCREEN_W + tx * TILE;
      bool dirty = all;
      TileBox box = whole;
      if (all || (touched[ty] >> tx & 1)) {
        TileBox b;
        if (tile_change(pixels_->data() + at, &s.pixels[at], b)) {
          for (int row = b.y0; row <= b.y1; ++row)
            std::memcpy(pixels_->data() + at + row * SCREEN_W, &s.pixels[at + row * SCREEN_W], TILE);
          uses_stale_[tile] = true;
          used_boxes_[tile].valid = false;
          if (!all) box = b;
          dirty = true;
        }
      }
      // A changed entry shows wherever the tile uses it, not only where its pixels changed:
      // the block of those pixels joins the block that changed.
      TileBox used;
      if (palette_changed_ && !all && tile_uses_any(tile, changed) && used_box(tile, changed, used)) {
        if (dirty)
          box = {std::min(box.x0, used.x0), std::min(box.y0, used.y0), std::max(box.x1, used.x1),
                 std::max(box.y1, used.y1)};
        else
          box = used;
        dirty = true;
      }
      if (!dirty) {
        end_run();
        continue;
      }
      const int x0 = tx * TILE + box.x0, x1 = tx * TILE + box.x1;
      const int y0 = ty * TILE + box.y0, y1 = ty * TILE + box.y1;
      // A block that goes on from the run, over the same rows, extends it; any other starts
      // a run of its own, so that no rectangle takes in more than changed.
      if (run_x1 >= run_x0 && x0 == run_x1 + 1 && y0 == run_y0 && y1 == run_y1) {
        run_x1 = x1;
        continue;
      }
      end_run();
      run_x0 = x0;
      run_x1 = x1;
      run_y0 = y0;
      run_y1 = y1;
    }
    end_run();
  }
  return dirty_;
}

FrameRect scaled_rect(const FrameRect& r, const FrameLayout& layout, int w, int h) {
  const int sw = layout.width(), sh = layout.height();
  // The first target pixel showing any of r, and the first past it.
  const int x0 = std::max(0, layout.ox + floor_div(int64_t(r.x) * sw, SCREEN_W));
  const int x1 = std::min(w, layout.ox - floor_div(-int64_t(r.x + r.w) * sw, SCREEN_W));
  const int y0 = std::max(0, layout.oy + floor_div(int64_t(r.y) * sh, SCREEN_H));
  const int y1 = std::min(h, layout.oy - floor_div(-int64_t(r.y + r.h) * sh, SCREEN_H));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

namespace {

// From one frame to the next the caches hold none of the window's pixels (the display's server
// and other programs run in between), and a write that misses waits for its line to be read:
// the lines of the rows this far below are asked for ahead, so that their reads overlap.
constexpr int ROWS_AHEAD = 16;  // target rows

// Asks for the lines of target rows [from, from + n) of d, as far as they lie in d. Inlined:
// left a call, the compiler finds it has no effect and drops it.
[[gnu::always_inline]] inline void fetch_ahead(uint32_t* target, int pitch, const FrameRect& d, int from, int n) {
  const int last = std::min(from + n, d.y + d.h);
  for (int y = from; y < last; ++y) {
    const char* row = reinterpret_cast<const char*>(target + size_t(y) * pitch + d.x);
    for (int b = 0; b < d.w * 4; b += 64) __builtin_prefetch(row + b, 1);
  }
}

// A fit layout: each target pixel from the one or two (or four) screen pixels it shows.
void draw_fitted(const uint8_t* pixels, const uint32_t lut[256], const FrameRect& d,
                 const FrameLayout& layout, uint32_t* target, int pitch) {
  const int sw = layout.width(), sh = layout.height();
  std::vector<Sample> cols(size_t(d.w));
  for (int i = 0; i < d.w; ++i) cols[i] = sample(d.x + i - layout.ox, SCREEN_W, sw);
  for (int dy = d.y; dy < d.y + d.h; ++dy) {
    const Sample row = sample(dy - layout.oy, SCREEN_H, sh);
    const uint8_t* ra = pixels + row.a * SCREEN_W;
    const uint8_t* rb = pixels + row.b * SCREEN_W;
    uint32_t* out = target + size_t(dy) * pitch + d.x;
    fetch_ahead(target, pitch, d, dy + ROWS_AHEAD, 1);
    for (int i = 0; i < d.w; ++i) {
      const Sample& c = cols[i];
      uint32_t v = mix(lut[ra[c.a]], lut[ra[c.b]], c.weight);
      if (row.weight) v = mix(v, mix(lut[rb[c.a]], lut[rb[c.b]], c.weight), row.weight);
      out[i] = v;
    }
  }
}

}  // namespace

void draw_scaled(const uint8_t* pixels, const uint32_t lut[256], const FrameRect& r,
                 const FrameLayout& layout, uint32_t* target, int w, int h, int pitch) {
  const FrameRect d = scaled_rect(r, layout, w, h);
  if (d.w == 0 || d.h == 0) return;
  if (!layout.whole()) return draw_fitted(pixels, lut, d, layout, target, pitch);
  const int k = layout.factor;
  for (int dy = d.y; dy < d.y + d.h;) {
    uint32_t* out = target + size_t(dy) * pitch + d.x;
    const int sy = (dy - layout.oy) / k;
    // The target rows that show this screen row, all made in one pass.
    const int rows = std::min(k - (dy - layout.oy) % k, d.y + d.h - dy);
    fetch_ahead(target, pitch, d, dy + ROWS_AHEAD, rows);
    dy += rows;
    const int from = d.x - layout.ox;
    const uint8_t* src = pixels + sy * SCREEN_W + from / k;
    if (from % k == 0 && d.w % k == 0) {  // whole screen pixels, as always unless cut off
      indexed_to_argb_scaled(src, d.w / k, lut, k, out, rows, pitch);
      continue;
    }
    int left = k - from % k;  // copies still due of the first source pixel
    for (int i = 0; i < d.w; ++src, left = k) {
      const uint32_t c = lut[*src];
      const int n = std::min(left, d.w - i);
      for (int j = 0; j < n; ++j) out[i++] = c;
    }
    for (int row = 1; row < rows; ++row)
      std::memcpy(out + size_t(row) * pitch, out, size_t(d.w) * sizeof(uint32_t));
  }
}

}  // namespace vonde
