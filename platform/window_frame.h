// What the window shows of the screen: a copy of the pixels and palette last shown, the parts
// of the screen that differ from it, and drawing those parts scaled into the window, and where
// a window pixel lies on the screen. Free of SDL, so that it can be tested.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace vonde {

struct FrameRect {
  int x, y, w, h;
};

// How the screen fills the window: by the largest whole factor, or (fit) as large as fits in
// the screen's 4:3 shape.
enum class Scaling { whole, fit };

// Where the screen goes in a target: its top left at (ox, oy), factor times its size, or
// (w, h when given) that size: sharp pixels grown by the whole factor, and a one-pixel smooth
// step where a screen pixel's edge falls inside a target pixel, so that every screen pixel
// looks as wide as its neighbours.
struct FrameLayout {
  int factor, ox, oy;
  int w = 0, h = 0;  // the screen's size in the target; 0: factor times the screen's
  int width() const { return w ? w : SCREEN_W * factor; }
  int height() const { return h ? h : SCREEN_H * factor; }
  bool whole() const { return width() == SCREEN_W * factor && height() == SCREEN_H * factor; }
};

// The layout in a target of w x h pixels, centred, the rest black. whole: the largest whole
// factor that fits (at least 1). fit: the largest 4:3 size that fits, or whole when even the
// screen's own size does not.
FrameLayout fit_layout(int w, int h, Scaling scaling = Scaling::whole);

// The screen pixel that target pixel (x, y) shows; outside the screen's 640 x 480 where the
// target pixel lies on the black border.
void screen_pixel(const FrameLayout& l, int x, int y, int& sx, int& sy);

// The first target pixel (top left) that shows screen pixel (sx, sy).
void target_pixel(const FrameLayout& l, int sx, int sy, int& x, int& y);

class ShownFrame {
 public:
  static constexpr int TILE = SCREEN_TILE;  // changes are found in tiles of this size

  ShownFrame();

  // Takes the screen over as shown and returns the screen's rectangles that now look different
  // (pixels changed, or their palette entries did). Only the tiles and palette entries the
  // screen marks as touched are looked at, and the marks are taken: a screen with none costs
  // nothing. Within a tile, only the block that changed is returned; runs of tiles along a row
  // make one rectangle, and one just below of the same width extends it. all: the whole screen.
  const std::vector<FrameRect>& update(Screen& s, bool all);

  const uint8_t* pixels() const { return pixels_->data(); }
  const Palette& palette() const { return palette_; }
  const uint32_t* argb() const { return argb_; }  // the shown palette as 0xAARRGGBB
  bool palette_changed() const { return palette_changed_; }  // by the last update

  // A block of a tile, in its own columns and rows, corners included.
  struct TileBox {
    int x0, y0, x1, y1;
  };

 private:
  static constexpr int NTILES = TILES_X * TILES_Y;
  using EntrySet = std::array<uint64_t, 4>;  // a set of palette entries

  void take_palette(Screen& s, bool all, EntrySet& changed);
  bool tile_uses_any(int tile, const EntrySet& entries);
  bool used_box(int tile, const EntrySet& entries, TileBox& box);

  std::unique_ptr<std::array<uint8_t, SCREEN_W * SCREEN_H>> pixels_;
  Palette palette_{};
  uint32_t argb_[256] = {};
  bool palette_changed_ = false;
  std::vector<FrameRect> dirty_;
  // The entries each tile's shown pixels use, worked out only when the palette changes after
  // the tile did.
  std::array<EntrySet, NTILES> uses_{};
  std::array<bool, NTILES> uses_stale_{};
  // The block of each tile's pixels that use a set of entries, as last worked out.
  struct UsedBox {
    EntrySet entries{};
    TileBox box{};
    bool any = false, valid = false;
  };
  std::array<UsedBox, NTILES> used_boxes_{};
};

// Bit k set where byte k of the 32 bytes at a and at b differ: how tiles are compared where
// SSE2 is missing (the browser build).
uint32_t differing_bytes_portable(const uint8_t* a, const uint8_t* b);

// Draws the screen rectangle r of pixels, through lut, scaled as layout says, into a 32-bit
// target of w x h pixels (pitch in pixels), clipped to the target. The smooth step mixes the
// table's colours byte by byte, so any layout of four 8-bit channels will do.
void draw_scaled(const uint8_t* pixels, const uint32_t lut[256], const FrameRect& r,
                 const FrameLayout& layout, uint32_t* target, int w, int h, int pitch);

// The target's rectangle that draw_scaled covers for r (clipped; w or h 0 when outside): in a
// fit layout, every target pixel that shows any part of r.
FrameRect scaled_rect(const FrameRect& r, const FrameLayout& layout, int w, int h);

}  // namespace vonde
