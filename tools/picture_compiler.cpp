// vonde_picc SOURCE.txt OUTPUT.dat: compiles one picture source into the raw picture file.
#include <cstdio>
#include <string>

#include "tools/picture_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vonde_picc SOURCE.txt OUTPUT.dat\n");
    return 2;
  }
  const std::string out_path = argv[2];
  vonde::PictureSource picture;
  std::string error;
  if (!vonde::read_picture_source(argv[1], picture, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::remove(out_path.c_str());  // no stale picture survives a broken source
    return 1;
  }
  // Written beside the target and renamed, so a half-written file never stands in for it.
  const std::string tmp = out_path + ".part";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), f) ==
                     picture.pixels.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", out_path.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
