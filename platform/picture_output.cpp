#include "platform/picture_output.h"

#include <bit>
#include <cstring>
#include <vector>

namespace vonde {

void palette_to_argb(const Palette& palette, uint32_t out[256]) {
  for (int i = 0; i < 256; ++i) {
    auto widen = [](uint8_t c) -> uint32_t {
      c &= 63;
      return uint32_t(c << 2 | c >> 4);
    };
    out[i] = 0xFF000000u | widen(palette[i][0]) << 16 | widen(palette[i][1]) << 8 |
             widen(palette[i][2]);
  }
}

void indexed_to_argb(const uint8_t* pixels, int count, const uint32_t lut[256], uint32_t* out) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight indices per load: the table lookups and the stores are then all that is left.
    // (Filling runs of one index at once was tried: on a board view, where such runs and mixed
    // pixels alternate, the extra test costs more than it saves.)
    for (; i + 8 <= count; i += 8) {
      uint64_t v;
      std::memcpy(&v, pixels + i, sizeof v);
      out[i] = lut[v & 255];
      out[i + 1] = lut[(v >> 8) & 255];
      out[i + 2] = lut[(v >> 16) & 255];
      out[i + 3] = lut[(v >> 24) & 255];
      out[i + 4] = lut[(v >> 32) & 255];
      out[i + 5] = lut[(v >> 40) & 255];
      out[i + 6] = lut[(v >> 48) & 255];
      out[i + 7] = lut[v >> 56];
    }
  }
  for (; i < count; ++i) out[i] = lut[pixels[i]];
}

void screen_to_argb(const Screen& s, uint32_t* out) {
  uint32_t lut[256];
  palette_to_argb(s.palette, lut);
  indexed_to_argb(s.pixels.data(), SCREEN_W * SCREEN_H, lut, out);
}

std::vector<uint32_t> picture_to_argb(const uint8_t* pixels, int side, int factor) {
  uint32_t lut[256];
  palette_to_argb(start_palette(), lut);
  lut[255] = 0;
  const int out_side = side * factor;
  std::vector<uint32_t> out(size_t(out_side) * out_side);
  for (int y = 0; y < out_side; ++y)
    for (int x = 0; x < out_side; ++x)
      out[size_t(y) * out_side + x] = lut[pixels[(y / factor) * side + x / factor]];
  return out;
}

bool write_screen_png(const std::string& path) {
  std::vector<uint32_t> argb(SCREEN_W * SCREEN_H);
  screen_to_argb(screen(), argb.data());
  return write_png(path, SCREEN_W, SCREEN_H, argb.data());
}

}  // namespace vonde
