#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "frontend/title.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

int pixel(int x, int y) { return screen().pixels[y * SCREEN_W + x]; }

std::vector<uint8_t> picture_file(const std::string& name) {
  std::ifstream in(std::string(VONDE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Title : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  test::DataFolder data;
  std::string printed;

  void SetUp() override {
    hb = &test::fresh_headless();
    launch_options() = LaunchOptions{};
    data.use(VONDE_TEST_DATA_DIR);
  }
  void TearDown() override {
    hb->on_idle = nullptr;
    data.close();
    launch_options() = LaunchOptions{};
  }

  // Runs the title; gives the exit status, or -1 when it returned.
  int run() {
    return test::exit_status([] { title(); }, printed);
  }
};

TEST_F(Title, GraphicsThatCannotBeOpenedEndTheProgramWithOne) {
  hb->graphics_result = grNotDetected;
  input().push_key('x');
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(printed, "Press any key to halt:Graphics error: No graphics display found\n")
      << "the prompt on standard output, the error on standard error";
  EXPECT_TRUE(input().keys.empty()) << "the key was waited for";
  EXPECT_EQ(hb->idle_steps, 0u) << "no logo was played";
}

TEST_F(Title, GraphicsThatCannotBeOpenedWithNobodyToAnswerDoNotAsk) {
  hb->graphics_result = grNotDetected;
  hb->console_answers = false;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(printed, "Graphics error: No graphics display found\n");
}

TEST_F(Title, QuickOnlyOpensTheGraphics) {
  launch_options().quick = true;
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(hb->idle_steps, 0u);
  for (uint8_t p : screen().pixels) ASSERT_EQ(p, 0);
}

TEST_F(Title, LogoBytesAndTheirColours) {
  struct Case {
    int v, colour;
  } cases[] = {{0, 238}, {1, 224}, {16, 239}, {17, 240}, {31, 254}, {32, 255},
               {33, 255}, {239, 255}, {240, -1}, {254, -1}, {255, -1}};
  for (const Case& c : cases) EXPECT_EQ(logo_colour(uint8_t(c.v)), c.colour) << c.v;
}

// The whole sequence: the glow as "Prepare yourself..." waits, every draw of the jitter, the
// title screen's text, a key arriving in the middle of the border, and the open eye.
TEST_F(Title, SequenceFromTheLogoToTheOpenEye) {
  seed_random(4321);
  Palette at_prepare{};
  bool prepared = false, keyed = false;
  int border_passes = 0;
  uint64_t idles_at_key = 0;
  hb->on_idle = [&] {
    if (!prepared && pixel(230, 289) == 30) {  // the outline of the "Prepare yourself..." box
      prepared = true;
      at_prepare = screen().palette;
      input().push_key(' ');
    } else if (prepared && !keyed && pixel(150, 168) == 255 && ++border_passes == 5) {
      keyed = true;  // the border is running: the key comes between two passes
      idles_at_key = hb->idle_steps;
      input().push_key('x');
    }
    ASSERT_LT(hb->idle_steps, 20000u) << "the title never ended";
  };
  EXPECT_EQ(run(), -1);
  const int next_draw = random_value();
  ASSERT_TRUE(prepared);
  ASSERT_TRUE(keyed);

  // The glow: entries 240..255 from red 0 up to red 56, and 238 a reddish white.
  for (int j = 1; j <= 16; ++j)
    EXPECT_EQ(at_prepare[239 + j], (Rgb{uint8_t(std::max(0, 4 * j - 8)), 0, 0})) << 239 + j;
  EXPECT_EQ(at_prepare[238], (Rgb{56, 7, 7}));
  EXPECT_EQ(at_prepare[239], (Rgb{0, 0, 0}));

  // Two draws for every byte of both halves in each of the 27 passes in and the 24 out.
  seed_random(4321);
  for (int n = 0; n < 2 * 2 * PICTURE_BYTES * (27 + 24); ++n) random_value();
  EXPECT_EQ(next_draw, random_value()) << "not one draw more or less";

  // The pass the key came in drew only its first frame: frame 0 already has the colour that
  // the pass before gave frame 1.
  EXPECT_EQ(hb->idle_steps, idles_at_key) << "no pass after the key";
  EXPECT_EQ(pixel(0, 0), pixel(1, 1));
  EXPECT_NE(pixel(1, 1), pixel(2, 2));
  for (int i = 0; i < 20; ++i) {
    int c = pixel(i, i);
    EXPECT_TRUE(c >= 239 && c <= 255) << i;
  }

  // Text lines in the grey ramp, two lines to a shade.
  auto has_colour_in_row = [](int y, int colour) {
    for (int dy = 0; dy < 8; ++dy)
      for (int x = 70; x < 600; ++x)
        if (pixel(x, y + dy) == colour) return true;
    return false;
  };
  EXPECT_TRUE(has_colour_in_row(200, 31));
  EXPECT_TRUE(has_colour_in_row(260, 28));
  EXPECT_TRUE(has_colour_in_row(330, 25));
  EXPECT_TRUE(test::text_shown(70, 260,
                               "Press '?' in the game for help. 'Num lock' must be on...", 28));
  EXPECT_TRUE(test::text_shown(70, 330, "Good luck folks!", 25));

  // The eye opened, and the logo colours went out.
  const std::vector<uint8_t> eye = picture_file("t8.dat");
  ASSERT_EQ(eye.size(), size_t(PICTURE_BYTES));
  for (int i = 0; i < PICTURE_BYTES; i += 37) {
    if (eye[i] == 255) continue;
    EXPECT_EQ(pixel(290 + 2 * (i % 32) + 1, 350 + 2 * (i / 32) + 1), eye[i] == 254 ? 0 : eye[i]) << i;
  }
  for (int i = 238; i <= 255; ++i) EXPECT_EQ(screen().palette[i], (Rgb{0, 0, 0})) << i;
  EXPECT_EQ(pixel(150, 168), 255) << "the bar is still there, in a black colour";
  EXPECT_TRUE(input().keys.empty());
}

TEST_F(Title, AMissingTitlePictureIsNamed) {
  const fs::path dir = test::fresh_folder("title");
  for (const char* n : {"lum.dat", "ky.dat", "t1.dat", "t2.dat", "t3.dat", "t5.dat", "t7.dat", "t8.dat"})
    fs::copy_file(fs::path(VONDE_TEST_DATA_DIR) / n, dir / n);
  set_data_dir(dir.string());
  hb->on_idle = [] {
    if (input().keys.empty()) input().push_key(' ');
  };
  EXPECT_EQ(run(), 1);
  EXPECT_NE(printed.find("\"t4.dat\" is missing"), std::string::npos) << printed;
  EXPECT_FALSE(hb->graphics_open);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vonde
