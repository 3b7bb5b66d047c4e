// vonde_icon OUT_DIR SMALL.txt LARGE.txt: the game's icon at the desktop's usual sizes,
// OUT_DIR/NNxNN/apps/vonde.png: 16 and 48 from the 16 x 16 source, 32, 64, 128 and 256 from the
// 32 x 32 one, each source pixel a square, as the game shows its pictures.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/picture_output.h"
#include "tools/picture_source.h"

namespace {

using namespace vonde;

bool write_sizes(const std::string& out_dir, const PictureSource& src, std::initializer_list<int> sizes) {
  for (int size : sizes) {
    const std::string side = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(out_dir) / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "vonde.png").string();
    const std::vector<uint32_t> argb = picture_to_argb(src.pixels.data(), src.width, size / src.width);
    if (!write_png(path, size, size, argb.data(), true)) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vonde_icon OUT_DIR SMALL.txt LARGE.txt\n");
    return 2;
  }
  PictureSource small, large;
  std::string error;
  for (auto [path, pic, side] : {std::tuple{argv[2], &small, 16}, std::tuple{argv[3], &large, 32}}) {
    if (!read_picture_source(path, *pic, error, PictureUse::icon)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    if (pic->width != side) {
      std::fprintf(stderr, "%s: the icon source must be %d x %d\n", path, side, side);
      return 1;
    }
  }
  return write_sizes(argv[1], small, {16, 48}) && write_sizes(argv[1], large, {32, 64, 128, 256}) ? 0 : 1;
}
