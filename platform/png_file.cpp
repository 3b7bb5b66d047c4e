// PNG files: true colour through libpng, shots of the screen packed by libdeflate. (The browser
// build encodes with the browser's own PNG encoder.)
#include <libdeflate.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture_output.h"

namespace vonde {

namespace {

// libpng's own handlers tell standard error; the caller says what failed in its own line.
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

// Writes rows of bytes as a PNG to f at zlib's default level. libpng reports its errors by a
// long jump back into this function, which skips destructors: nothing here may need one, so
// the callers own every buffer.
bool write_png_rows(std::FILE* f, int w, int h, int color_type, const uint8_t* rows, size_t stride) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rows + size_t(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Opens path, lets write(f) fill it and closes it: whether all of it went out.
template <class Write>
bool write_file(const std::string& path, Write&& write) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = write(f);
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
  return write_file(path, [&](std::FILE* f) {
    return write_png_rows(f, w, h, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, bytes.data(),
                          size_t(w) * channels);
  });
}

// Shots are many, and a screen of palette indices needs nothing of libpng but its few chunks:
// the rows (no filter, as libpng gives palette images) are packed in one piece by libdeflate,
// some three times as fast as zlib and as tight at its fastest level.
bool write_indexed_png(const std::string& path, int w, int h, const uint8_t* pixels,
                       const uint32_t palette[256]) {
  std::vector<uint8_t> rows(size_t(w + 1) * h);
  for (int y = 0; y < h; ++y) {
    rows[size_t(y) * (w + 1)] = 0;  // the row's filter: none
    std::copy(pixels + size_t(y) * w, pixels + size_t(y + 1) * w, rows.begin() + size_t(y) * (w + 1) + 1);
  }
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> packer(
      libdeflate_alloc_compressor(1), libdeflate_free_compressor);
  if (!packer) return false;

  std::vector<uint8_t> file;
  auto put32 = [&file](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(v >> shift));
  };
  // A chunk: its length, its type and body, and the CRC of those two; fill writes the body at
  // the place given, at most `most` bytes, and gives how many it wrote.
  auto chunk = [&](const char* type, size_t most, auto&& fill) {
    const size_t start = file.size();
    put32(0);
    file.insert(file.end(), type, type + 4);
    file.resize(start + 8 + most);
    const size_t n = fill(file.data() + start + 8);
    file.resize(start + 8 + n);
    for (int i = 0; i < 4; ++i) file[start + i] = uint8_t(n >> (24 - 8 * i));
    put32(libdeflate_crc32(0, file.data() + start + 4, n + 4));
    return n > 0 || most == 0;
  };

  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.assign(signature, signature + 8);
  chunk("IHDR", 13, [&](uint8_t* p) {
    const uint8_t header[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                                8, 3, 0, 0, 0};  // 8 bits, a palette, deflate, no filter, no interlace
    std::copy(header, header + 13, p);
    return size_t(13);
  });
  chunk("PLTE", 768, [&](uint8_t* p) {
    for (int i = 0; i < 256; ++i) {
      p[3 * i] = uint8_t(palette[i] >> 16);
      p[3 * i + 1] = uint8_t(palette[i] >> 8);
      p[3 * i + 2] = uint8_t(palette[i]);
    }
    return size_t(768);
  });
  const size_t bound = libdeflate_zlib_compress_bound(packer.get(), rows.size());
  if (!chunk("IDAT", bound, [&](uint8_t* p) {
        return libdeflate_zlib_compress(packer.get(), rows.data(), rows.size(), p, bound);
      }))
    return false;
  chunk("IEND", 0, [](uint8_t*) { return size_t(0); });

  return write_file(path, [&](std::FILE* f) { return std::fwrite(file.data(), 1, file.size(), f) == file.size(); });
}

}  // namespace vonde
