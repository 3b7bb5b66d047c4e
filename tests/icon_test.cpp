/*
 * Checks which sizes the picture parser takes for icons and for game pictures, that the icon
 * sources match the compiled icon, and how a picture is enlarged into ARGB colours. The first test
 * parses text built in memory, while the second reads the real source files. Since icon.dat must
 * equal the pixels of icon32.txt byte for byte, a change to that source needs the data file made
 * again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/picture_output.h"
#include "tools/picture_source.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

// Builds a picture that is see-through all over, as the key line gives '.' the value 255. The size
// stands on the first line, hence the "s:1:" in the expected errors.
std::string source_with_size(int side) {
  std::string s = "size " + std::to_string(side) + " " + std::to_string(side) + "\nkey . 255\nrows\n";
  for (int r = 0; r < side; ++r) s += std::string(side, '.') + "\n";
  return s;
}

TEST(Icon, SizesAllowedForEachUse) {
  struct Case {
    PictureUse use;
    int side;
    const char* error;  // empty: allowed
  };
  // A side of 32 suits both uses in the messages, 16 only an icon and 64 only a game picture, so
  // the same text can pass or fail by its use alone.
  const Case cases[] = {
      {PictureUse::icon, 16, ""},
      {PictureUse::icon, 32, ""},
      {PictureUse::icon, 64, "s:1: size 64 x 64 is not allowed: an icon is 16 x 16 or 32 x 32"},
      {PictureUse::game, 16, "s:1: size 16 x 16 is not allowed: a picture is 32 x 32 or 64 x 64"},
      {PictureUse::game, 64, ""},
  };
  for (const Case& c : cases) {
    PictureSource p;
    std::string error;
    const bool ok = parse_picture_source(source_with_size(c.side), "s", p, error, c.use);
    EXPECT_EQ(ok, !*c.error) << c.side;
    EXPECT_EQ(error, c.error);
  }
}

// The two sources are the sizes the icon maker takes, and the window's icon file is the large one.
TEST(Icon, SourcesAndTheWindowsIconFile) {
  const fs::path dir = fs::path(VONDE_SOURCE_DIR) / "assets" / "icon";
  PictureSource small, large;
  std::string error;
  // ASSERT rather than EXPECT, because the loop below indexes pixels by the width and must not run
  // on a picture that failed to load.
  ASSERT_TRUE(read_picture_source((dir / "icon16.txt").string(), small, error, PictureUse::icon)) << error;
  ASSERT_TRUE(read_picture_source((dir / "icon32.txt").string(), large, error, PictureUse::icon)) << error;
  EXPECT_EQ(small.width, 16);
  EXPECT_EQ(large.width, 32);
  for (const PictureSource* p : {&small, &large}) {
    // Round, on any background: the corners are see-through, the middle is not.
    const int n = p->width;
    // For n = 16 the corners are 0, 15, 240 and 255, and the middle is 136.
    for (int i : {0, n - 1, n * (n - 1), n * n - 1}) EXPECT_EQ(p->pixels[i], 255) << n;
    EXPECT_NE(p->pixels[n * (n / 2) + n / 2], 255) << n;
  }
  // Binary mode keeps the bytes as they are on every platform. If the file can't be opened the
  // vector is empty and the comparison fails.
  std::ifstream in(fs::path(VONDE_TEST_DATA_DIR) / "icon.dat", std::ios::binary);
  const std::vector<uint8_t> compiled{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(compiled, large.pixels);
}

TEST(Icon, PictureToArgbScalesInTheStartColoursAndKeepsSeeThrough) {
  const uint8_t pixels[4] = {255, 15, 1, 254};  // 2 x 2
  const std::vector<uint32_t> out = picture_to_argb(pixels, 2, 3);
  ASSERT_EQ(out.size(), 36u);
  uint32_t start[256];
  palette_to_argb(start_palette(), start);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Dividing by the scale finds the source pixel: (4, 1) comes from column 1 of row 0, which
      // is 15.
      const uint8_t v = pixels[(y / 3) * 2 + x / 3];
      EXPECT_EQ(out[y * 6 + x], v == 255 ? 0u : start[v]) << x << "," << y;
    }
  EXPECT_EQ(out[3], 0xFFFFFFFFu) << "white, opaque";
  EXPECT_EQ(out[0] >> 24, 0u) << "see-through";
}

}  // namespace
}  // namespace vonde
