// Turning the 8-bit screen into true colour, and writing PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace vonde {

// 32-bit colour (0xAARRGGBB) of a palette entry, 6-bit components widened to 8 bits.
inline uint32_t argb_of(const Rgb& c) {
  auto widen = [](uint8_t v) -> uint32_t {
    v &= 63;
    return uint32_t(v << 2 | v >> 4);
  };
  return 0xFF000000u | widen(c[0]) << 16 | widen(c[1]) << 8 | widen(c[2]);
}
void palette_to_argb(const Palette& palette, uint32_t out[256]);
// The whole screen, row by row, through its palette.
void screen_to_argb(const Screen& s, uint32_t* out);
void indexed_to_argb(const uint8_t* pixels, int count, const uint32_t lut[256], uint32_t* out);
// Each of count pixels through lut, factor times over: count * factor values (factor >= 1),
// the same into each of `rows` rows that lie pitch values apart.
void indexed_to_argb_scaled(const uint8_t* pixels, int count, const uint32_t lut[256], int factor,
                            uint32_t* out, int rows = 1, ptrdiff_t pitch = 0);

// A picture of the game's own (palette indices, 255 see-through) in the start colours, each
// pixel a square of `factor`: for the icons, where the game's palette does not reach.
std::vector<uint32_t> picture_to_argb(const uint8_t* pixels, int side, int factor);

// w x h pixels of 0xAARRGGBB as an RGB PNG; alpha: RGBA, keeping the colours' alpha (for
// pictures with see-through parts).
bool write_png(const std::string& path, int w, int h, const uint32_t* argb, bool alpha = false);
// w x h palette indices as an 8-bit PNG with its palette (0xAARRGGBB entries, alpha ignored).
bool write_indexed_png(const std::string& path, int w, int h, const uint8_t* pixels,
                       const uint32_t palette[256]);
// The screen as an 8-bit PNG with its palette: index for index, so it reads back as shown.
bool write_screen_png(const std::string& path);

}  // namespace vonde
