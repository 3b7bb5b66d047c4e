// vonde_picc SOURCE.txt OUTPUT.dat: compiles one picture source into the raw picture file.
#include <cstdio>
#include <string>

#include "tools/compiled_file.h"
#include "tools/picture_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vonde_picc SOURCE.txt OUTPUT.dat\n");
    return 2;
  }
  const std::string out_path = argv[2];
  vonde::PictureSource picture;
  std::string error;
  if (!vonde::read_picture_source(argv[1], picture, error)) return vonde::reject_source(out_path, error);
  return vonde::write_compiled(out_path, picture.pixels.data(), picture.pixels.size());
}
