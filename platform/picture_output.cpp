#include "platform/picture_output.h"

#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VONDE_X86 1
#endif

namespace vonde {

void palette_to_argb(const Palette& palette, uint32_t out[256]) {
  for (int i = 0; i < 256; ++i) out[i] = argb_of(palette[i]);
}

namespace {

using Convert = ArgbConvert;

// Whatever is left once the wide steps are done, and any factor above 3.
void convert_tail(const uint8_t* pixels, int count, const uint32_t* lut, int k, uint32_t* out) {
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < k; ++j) *out++ = lut[pixels[i]];
}

void convert_plain(const uint8_t* pixels, int count, const uint32_t* lut, int k, uint32_t* out) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (k == 1) {
      // Eight indices per load: the table lookups and the stores are then all that is left.
      for (; i + 8 <= count; i += 8) {
        uint64_t v;
        std::memcpy(&v, pixels + i, sizeof v);
        for (int b = 0; b < 8; ++b) out[i + b] = lut[(v >> (8 * b)) & 255];
      }
    } else if (k == 2) {
      for (; i < count; ++i) {  // one 64-bit store for both copies
        const uint64_t c = lut[pixels[i]];
        const uint64_t two = c | c << 32;
        std::memcpy(out + 2 * i, &two, sizeof two);
      }
    } else if (k == 3) {
      for (; i + 2 <= count; i += 2) {  // a a a b b b as three 64-bit stores
        const uint64_t a = lut[pixels[i]], b = lut[pixels[i + 1]];
        const uint64_t w[3] = {a | a << 32, a | b << 32, b | b << 32};
        std::memcpy(out + 3 * i, w, sizeof w);
      }
    }
  }
  convert_tail(pixels + i, count - i, lut, k, out + size_t(i) * k);
}

#if VONDE_X86
#define VONDE_AVX2 __attribute__((target("avx2")))
VONDE_AVX2 inline __m256i gather8(const int* table, const uint8_t* p) {
  const __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  return _mm256_i32gather_epi32(table, idx, 4);
}
VONDE_AVX2 inline void store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Eight table lookups in one gather; the copies of a scaled row come from shuffles of them.
VONDE_AVX2 void convert_avx2(const uint8_t* pixels, int count, const uint32_t* lut, int k,
                             uint32_t* out) {
  const int* table = reinterpret_cast<const int*>(lut);
  int i = 0;
  if (k == 1) {
    for (; i + 8 <= count; i += 8) store8(out + i, gather8(table, pixels + i));
  } else if (k == 2) {
    const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    for (; i + 8 <= count; i += 8) {
      const __m256i c = gather8(table, pixels + i);
      store8(out + 2 * i, _mm256_permutevar8x32_epi32(c, first));
      store8(out + 2 * i + 8, _mm256_permutevar8x32_epi32(c, second));
    }
  } else if (k == 3) {
    const __m256i first = _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2);
    const __m256i second = _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5);
    const __m256i third = _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7);
    for (; i + 8 <= count; i += 8) {
      const __m256i c = gather8(table, pixels + i);
      store8(out + 3 * i, _mm256_permutevar8x32_epi32(c, first));
      store8(out + 3 * i + 8, _mm256_permutevar8x32_epi32(c, second));
      store8(out + 3 * i + 16, _mm256_permutevar8x32_epi32(c, third));
    }
  }
  convert_tail(pixels + i, count - i, lut, k, out + size_t(i) * k);
}
#undef VONDE_AVX2
#endif

// Picked once, by what the processor can do.
Convert convert_for_this_cpu() {
  static const Convert picked = [] {
#if VONDE_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return convert_avx2;
#endif
    return convert_plain;
  }();
  return picked;
}

}  // namespace

std::vector<ArgbConvert> argb_conversions() {
  std::vector<ArgbConvert> ways{convert_plain};
  if (convert_for_this_cpu() != convert_plain) ways.push_back(convert_for_this_cpu());
  return ways;
}

void indexed_to_argb(const uint8_t* pixels, int count, const uint32_t lut[256], uint32_t* out) {
  convert_for_this_cpu()(pixels, count, lut, 1, out);
}

void indexed_to_argb_scaled(const uint8_t* pixels, int count, const uint32_t lut[256], int factor,
                            uint32_t* out) {
  convert_for_this_cpu()(pixels, count, lut, factor, out);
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
