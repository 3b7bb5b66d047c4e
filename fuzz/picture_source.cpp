// The picture source compiler: any text gives a picture of an allowed size or an error with its
// line; a picture decompiled and compiled again has the same pixels.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/picture_source.h"

using namespace vonde;

namespace {

void round_trip(const PictureSource& p) {
  std::string text, error;
  if (!picture_to_source(p, "fuzzed", text, error)) {
    fuzz::require(!error.empty(), "a refused decompile says why");
    return;
  }
  PictureSource again;
  fuzz::require(parse_picture_source(text, "again.txt", again, error), "a decompiled picture compiles",
                error);
  fuzz::require(again.width == p.width && again.height == p.height && again.pixels == p.pixels,
                "compiling the decompiled picture gives the same pixels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An input of a picture's size is also taken as raw pixels, to decompile first.
  if (size == 1024 || size == 4096) {
    PictureSource raw;
    raw.width = raw.height = size == 1024 ? 32 : 64;
    raw.pixels.assign(data, data + size);
    round_trip(raw);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  PictureSource p;
  std::string error;
  if (!parse_picture_source(text, "f.txt", p, error)) {
    fuzz::require_error_line(error, "f.txt");
    return 0;
  }
  fuzz::require(picture_size_allowed(p.width, p.height), "the size is one a picture may have");
  fuzz::require(p.pixels.size() == size_t(p.width) * size_t(p.height), "the pixels fill the size");
  round_trip(p);
  return 0;
}
