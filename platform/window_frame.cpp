#include "platform/window_frame.h"

#include <algorithm>
#include <cstring>

#include "platform/picture_output.h"

namespace vonde {

namespace {

constexpr int NPIX = SCREEN_W * SCREEN_H;
constexpr int TILES_X = SCREEN_W / ShownFrame::TILE;
constexpr int TILES_Y = SCREEN_H / ShownFrame::TILE;

bool tile_differs(const uint8_t* a, const uint8_t* b) {
  for (int row = 0; row < ShownFrame::TILE; ++row, a += SCREEN_W, b += SCREEN_W)
    if (std::memcmp(a, b, ShownFrame::TILE) != 0) return true;
  return false;
}

// Whether any pixel of the tile has an index in lo .. lo + span. Written as a minimum over
// bytes so that it vectorises: it runs over the whole screen whenever the palette changes.
bool tile_uses(const uint8_t* p, uint8_t lo, uint8_t span) {
  uint8_t least = 255;
  for (int row = 0; row < ShownFrame::TILE; ++row, p += SCREEN_W)
    for (int x = 0; x < ShownFrame::TILE; ++x) least = std::min(least, uint8_t(p[x] - lo));
  return least <= span;
}

}  // namespace

FrameLayout fit_layout(int w, int h) {
  int k = std::max(1, std::min(w / SCREEN_W, h / SCREEN_H));
  return {k, (w - SCREEN_W * k) / 2, (h - SCREEN_H * k) / 2};
}

ShownFrame::ShownFrame() : pixels_(std::make_unique<std::array<uint8_t, NPIX>>()) {
  palette_to_argb(palette_, argb_);
}

const std::vector<FrameRect>& ShownFrame::update(const Screen& s, bool all) {
  dirty_.clear();
  int lo = 256, hi = -1;
  for (int i = 0; i < 256; ++i) {
    if (palette_[i] != s.palette[i]) {
      lo = std::min(lo, i);
      hi = std::max(hi, i);
    }
  }
  palette_changed_ = hi >= 0;
  if (palette_changed_) {
    palette_ = s.palette;
    palette_to_argb(palette_, argb_);
  }
  const bool pixels_changed = std::memcmp(pixels_->data(), s.pixels.data(), NPIX) != 0;
  if (!all && !pixels_changed && !palette_changed_) return dirty_;

  bool dirty[TILES_Y][TILES_X];
  for (int ty = 0; ty < TILES_Y; ++ty) {
    for (int tx = 0; tx < TILES_X; ++tx) {
      const int at = ty * TILE * SCREEN_W + tx * TILE;
      dirty[ty][tx] = all || (pixels_changed && tile_differs(pixels_->data() + at, &s.pixels[at])) ||
                      (palette_changed_ && tile_uses(&s.pixels[at], uint8_t(lo), uint8_t(hi - lo)));
    }
  }
  if (pixels_changed) std::memcpy(pixels_->data(), s.pixels.data(), NPIX);

  // Runs of dirty tiles along each tile row; a run just below one of the same width extends it.
  for (int ty = 0; ty < TILES_Y; ++ty) {
    for (int tx = 0; tx < TILES_X;) {
      if (!dirty[ty][tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < TILES_X && dirty[ty][end]) ++end;
      FrameRect run{tx * TILE, ty * TILE, (end - tx) * TILE, TILE};
      auto above = std::find_if(dirty_.begin(), dirty_.end(), [&](const FrameRect& r) {
        return r.x == run.x && r.w == run.w && r.y + r.h == run.y;
      });
      if (above != dirty_.end())
        above->h += TILE;
      else
        dirty_.push_back(run);
      tx = end;
    }
  }
  return dirty_;
}

FrameRect scaled_rect(const FrameRect& r, const FrameLayout& layout, int w, int h) {
  const int k = layout.factor;
  int x0 = std::max(0, layout.ox + r.x * k), x1 = std::min(w, layout.ox + (r.x + r.w) * k);
  int y0 = std::max(0, layout.oy + r.y * k), y1 = std::min(h, layout.oy + (r.y + r.h) * k);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void draw_scaled(const uint8_t* pixels, const uint32_t lut[256], const FrameRect& r,
                 const FrameLayout& layout, uint32_t* target, int w, int h, int pitch) {
  const FrameRect d = scaled_rect(r, layout, w, h);
  if (d.w == 0 || d.h == 0) return;
  const int k = layout.factor;
  int prev_sy = -1;
  for (int dy = d.y; dy < d.y + d.h; ++dy) {
    uint32_t* out = target + size_t(dy) * pitch + d.x;
    const int sy = (dy - layout.oy) / k;
    if (sy == prev_sy) {  // the same screen row again: copy the row just made
      std::memcpy(out, out - pitch, size_t(d.w) * sizeof(uint32_t));
      continue;
    }
    prev_sy = sy;
    const int from = d.x - layout.ox;
    const uint8_t* src = pixels + sy * SCREEN_W + from / k;
    if (k == 1) {
      indexed_to_argb(src, d.w, lut, out);
      continue;
    }
    int left = k - from % k;  // copies still due of the first source pixel
    for (int i = 0; i < d.w; ++src, left = k) {
      const uint32_t c = lut[*src];
      const int n = std::min(left, d.w - i);
      for (int j = 0; j < n; ++j) out[i++] = c;
    }
  }
}

}  // namespace vonde
