// PNG files through libpng. (The browser build encodes with the browser's own PNG encoder.)
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/picture_output.h"

namespace vonde {

namespace {

// libpng's own handlers tell standard error; the caller says what failed in its own line.
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

// Writes rows of bytes as a PNG to f at zlib's level (-1: its default). libpng reports its
// errors by a long jump back into this function, which skips destructors: nothing here may
// need one, so the callers own every buffer. palette: entries of a PNG_COLOR_TYPE_PALETTE
// image, else nullptr.
bool write_png_rows(std::FILE* f, int w, int h, int color_type, int level, const uint8_t* rows,
                    size_t stride, const png_color* palette, int entries) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, entries);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rows + size_t(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool write_png_file(const std::string& path, int w, int h, int color_type, int level,
                    const uint8_t* rows, size_t stride, const png_color* palette, int entries) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = write_png_rows(f, w, h, color_type, level, rows, stride, palette, entries);
  // A full disk may only show when the last buffer goes out.
  return std::fclose(f) == 0 && written;
}

}  // namespace

bool write_png(const std::string& path, int w, int h, const uint32_t* argb, bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::vector<uint8_t> bytes(size_t(w) * h * channels);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    uint8_t* px = &bytes[i * channels];
    px[0] = uint8_t(argb[i] >> 16);
    px[1] = uint8_t(argb[i] >> 8);
    px[2] = uint8_t(argb[i]);
    if (alpha) px[3] = uint8_t(argb[i] >> 24);
  }
  return write_png_file(path, w, h, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, -1, bytes.data(),
                        size_t(w) * channels, nullptr, 0);
}

bool write_indexed_png(const std::string& path, int w, int h, const uint8_t* pixels,
                       const uint32_t palette[256]) {
  png_color entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = {png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
  // Shots are many: zlib's fastest level packs the screen's runs nearly as tight.
  return write_png_file(path, w, h, PNG_COLOR_TYPE_PALETTE, 1, pixels, size_t(w), entries, 256);
}

}  // namespace vonde
