// Turning the 8-bit screen into true colour, and writing PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace vonde {

// 32-bit colour (0xAARRGGBB) of each palette entry, 6-bit components widened to 8 bits.
void palette_to_argb(const Palette& palette, uint32_t out[256]);
// The whole screen, row by row, through its palette.
void screen_to_argb(const Screen& s, uint32_t* out);
void indexed_to_argb(const uint8_t* pixels, int count, const uint32_t lut[256], uint32_t* out);

// A picture of the game's own (palette indices, 255 see-through) in the start colours, each
// pixel a square of `factor`: for the icons, where the game's palette does not reach.
std::vector<uint32_t> picture_to_argb(const uint8_t* pixels, int side, int factor);

// alpha: keep the colours' alpha (for pictures with see-through parts).
bool write_png(const std::string& path, int w, int h, const uint32_t* argb, bool alpha = false);
bool write_screen_png(const std::string& path);

}  // namespace vonde
