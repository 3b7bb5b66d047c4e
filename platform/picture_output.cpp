#include "platform/picture_output.h"

#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vonde {

void palette_to_argb(const Palette& palette, uint32_t out[256]) {
  for (int i = 0; i < 256; ++i) out[i] = argb_of(palette[i]);
}

#if defined(__SSE2__)
namespace {
// Four pixels through the table, in one register.
inline __m128i four_colours(const uint8_t* p, const uint32_t* lut) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  const __m128i ab = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(lut[v & 255])), _mm_cvtsi32_si128(int(lut[(v >> 8) & 255])));
  const __m128i cd = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(lut[(v >> 16) & 255])), _mm_cvtsi32_si128(int(lut[v >> 24])));
  return _mm_unpacklo_epi64(ab, cd);
}
inline void store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
}  // namespace
#endif

void indexed_to_argb_scaled(const uint8_t* pixels, int count, const uint32_t lut[256], int k,
                            uint32_t* out, int rows, ptrdiff_t pitch) {
  int i = 0;
  // Four pixels a step, their copies made by shuffles: one 16-byte store for every four
  // values written, into each of the rows while the values are at hand rather than copied
  // from the row above. (A gather of eight lookups at a time was tried too: on processors
  // whose gathers are slowed to stop a leak of data, it takes three times as long.)
#if defined(__SSE2__)
  auto put = [out, rows, pitch](size_t at, __m128i v) {
    for (int r = 0; r < rows; ++r) store4(out + at + r * pitch, v);
  };
  if (k == 1 && rows == 1) {  // the plain conversion: eight pixels a step, two stores
    for (; i + 8 <= count; i += 8) {
      const __m128i a = four_colours(pixels + i, lut), b = four_colours(pixels + i + 4, lut);
      store4(out + i, a);
      store4(out + i + 4, b);
    }
    for (; i + 4 <= count; i += 4) store4(out + i, four_colours(pixels + i, lut));
  } else if (k == 1) {
    for (; i + 4 <= count; i += 4) put(i, four_colours(pixels + i, lut));
  } else if (k == 2) {
    for (; i + 4 <= count; i += 4) {
      const __m128i c = four_colours(pixels + i, lut);
      put(2 * i, _mm_unpacklo_epi32(c, c));
      put(2 * i + 4, _mm_unpackhi_epi32(c, c));
    }
  } else if (k == 3) {
    for (; i + 4 <= count; i += 4) {
      const __m128i c = four_colours(pixels + i, lut);
      put(3 * i, _mm_shuffle_epi32(c, _MM_SHUFFLE(1, 0, 0, 0)));
      put(3 * i + 4, _mm_shuffle_epi32(c, _MM_SHUFFLE(2, 2, 1, 1)));
      put(3 * i + 8, _mm_shuffle_epi32(c, _MM_SHUFFLE(3, 3, 3, 2)));
    }
  }
#else
  if (k == 1 && rows == 1) {  // the plain conversion, kept free of the loops below
    for (; i < count; ++i) out[i] = lut[pixels[i]];
    return;
  }
#endif
  for (; i < count; ++i)
    for (int j = 0; j < k; ++j)
      for (int r = 0; r < rows; ++r) out[size_t(i) * k + j + r * pitch] = lut[pixels[i]];
}

void indexed_to_argb(const uint8_t* pixels, int count, const uint32_t lut[256], uint32_t* out) {
  indexed_to_argb_scaled(pixels, count, lut, 1, out);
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
  const Screen& s = screen();
#if defined(__EMSCRIPTEN__)
  // The browser's encoder takes true colour.
  std::vector<uint32_t> argb(SCREEN_W * SCREEN_H);
  screen_to_argb(s, argb.data());
  return write_png(path, SCREEN_W, SCREEN_H, argb.data());
#else
  uint32_t palette[256];
  palette_to_argb(s.palette, palette);
  return write_indexed_png(path, SCREEN_W, SCREEN_H, s.pixels.data(), palette);
#endif
}

}  // namespace vonde
