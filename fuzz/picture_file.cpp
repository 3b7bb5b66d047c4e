// A picture file as the game reads it, and the picture drawn from it: a file too short ends the
// game with status 1 and leaves the picture as it was; a picture read is drawn exactly as if
// pixel by pixel, wherever it lands, mirrored or not, with its colour swaps.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/pictures.h"

using namespace vonde;

namespace {

std::string folder;

// What putpicture32 promises, one pixel at a time.
void put_by_pixels(int x, int y, const uint8_t* pic, bool mirrored, int from1, int to1, int from2,
                   int to2) {
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      int v = pic[r * 32 + c];
      if (v == 255) continue;
      if (v == from1)
        v = to1;
      else if (v == from2)
        v = to2;
      putpixel(mirrored ? x + 32 - c : x + c, y + r, v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = fuzz::data_folder("picture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Eight bytes say where and how to draw; the rest is the file.
  if (size < 8) return 0;
  const int x = (data[0] | data[1] << 8) % 840 - 100;  // off every side of the screen too
  const int y = (data[2] | data[3] << 8) % 680 - 100;
  const bool mirrored = data[4] & 1;
  const int from1 = (data[4] & 2) ? data[5] : -1, to1 = data[6];
  const int from2 = (data[4] & 4) ? data[7] : -1, to2 = data[5] ^ data[6];
  data += 8;
  size -= 8;

  use_headless();
  const std::string path = folder + "/p.dat";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::vector<uint8_t> pic(PICTURE_BYTES, 0x5A);
  int status = -1;
  try {
    load_picture("p.dat", pic.data());
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  if (size < size_t(PICTURE_BYTES)) {
    fuzz::require(status == 1, "a short file ends the game with status 1");
    fuzz::require(pic == std::vector<uint8_t>(PICTURE_BYTES, 0x5A), "a short file changes nothing");
    return 0;
  }
  fuzz::require(status == -1, "a whole picture is read");
  fuzz::require(std::memcmp(pic.data(), data, PICTURE_BYTES) == 0, "the picture is the file's first bytes");

  reset_graphics();
  putpicture32(x, y, pic.data(), mirrored, from1, to1, from2, to2);
  const std::vector<uint8_t> drawn(screen().pixels.begin(), screen().pixels.end());
  reset_graphics();
  put_by_pixels(x, y, pic.data(), mirrored, from1, to1, from2, to2);
  fuzz::require(std::equal(drawn.begin(), drawn.end(), screen().pixels.begin()),
                "the picture is drawn as if pixel by pixel");
  return 0;
}
