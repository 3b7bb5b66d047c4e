/*
 * Checks that the PNG writers keep every pixel's colour and report a disk that accepts nothing.
 * The tests fill the global screen and palette, write a file, then decode it with libpng or look
 * at the result of the failed call. One of them also runs a script through the headless runner to
 * see how a failed shot ends the run.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/picture_output.h"
#include "platform/runner.h"
#include "platform/system.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

class PictureOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    use_headless();
    reset_graphics();
    // The process id keeps test processes running side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("vonde_picture_output_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    reset_graphics();
    fs::remove_all(dir);
  }
  fs::path dir;
};

// Every index and a palette of 256 different colours, each component using all six bits.
void busy_screen() {
  // Indices 64 apart share i & 63, and i / 64 keeps them distinct in the second component: index 0
  // gives 0 there, index 64 gives (320 + 1) & 63 = 1.
  for (int i = 0; i < 256; ++i) setrgbpalette(i, i & 63, (i * 5 + i / 64) & 63, 63 - (i & 63));
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) g_screen.pixels[i] = uint8_t(i * 7 + i / SCREEN_W * 3);
}

TEST_F(PictureOutput, AShotIsAPalettePngThatReadsBackAsShown) {
  busy_screen();
  const fs::path file = dir / "shot.png";
  ASSERT_TRUE(write_screen_png(file.string()));

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str())) << png.message;
  EXPECT_NE(png.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "an indexed PNG";
  EXPECT_EQ(png.colormap_entries, 256u);
  EXPECT_EQ(png.width, unsigned(SCREEN_W));
  EXPECT_EQ(png.height, unsigned(SCREEN_H));
  // Set only after the checks above, since the field first describes the file and then tells
  // libpng which layout to deliver.
  png.format = PNG_FORMAT_BGRA;  // as 0xAARRGGBB on a little-endian machine, byte for byte
  std::vector<uint32_t> read(SCREEN_W * SCREEN_H);
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, read.data(), 0, nullptr)) << png.message;
  std::vector<uint32_t> shown(SCREEN_W * SCREEN_H);
  screen_to_argb(g_screen, shown.data());
  EXPECT_TRUE(read == shown) << "every pixel in its own colour";
}

// A disk that takes nothing: the shot says it failed, and the runner stops with 2 and one line.
TEST_F(PictureOutput, AFullDiskIsAFailedShot) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  busy_screen();
  EXPECT_FALSE(write_screen_png("/dev/full"));
  EXPECT_FALSE(write_png("/dev/full", 2, 1, std::vector<uint32_t>{0xFF102030u, 0xFF405060u}.data()));

  const fs::path out = dir / "out";
  fs::create_directories(out);
  // The link sends the script's shot "board" to the full device, while final.png goes to the
  // ordinary folder.
  fs::create_symlink("/dev/full", out / "board.png");
  std::ofstream(dir / "script.txt") << "shot board\nkey a\n";
  ::testing::internal::CaptureStderr();
  const int status = run_headless({(dir / "script.txt").string(), out.string()}, [] {
    // Never returns by itself, so the runner has to end the program.
    for (;;) idle_step();
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "vonde: cannot write " + (out / "board.png").string() + "\n");
  EXPECT_TRUE(fs::exists(out / "final.png")) << "the end is still recorded";
}

}  // namespace
}  // namespace vonde
