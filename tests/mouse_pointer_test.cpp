#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "screen/mouse.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

using Picture = std::vector<uint8_t>;

// A transparent picture with a few marked pixels: (column, row, value).
Picture marked(std::initializer_list<std::array<int, 3>> pixels) {
  Picture p(PICTURE_BYTES, 255);
  for (auto [c, r, v] : pixels) p[r * 32 + c] = uint8_t(v);
  return p;
}

class MousePointer : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  test::DataFolder folder;
  fs::path dir;
  // Pointer picture n has the value 100 + n at its top-left pixel and the owner's colour
  // at column 1 of the top row, so that each is told apart and 254 can be checked.
  std::array<Picture, 4> pictures;
  Picture creature = marked({{0, 0, 40}, {31, 31, 41}});

  void SetUp() override {
    hb = &test::fresh_headless();
    folder.open("mouse");
    dir = folder.dir;
    for (int n = 0; n < 4; ++n) {
      pictures[n] = marked({{0, 0, 100 + n}, {1, 0, 254}});
      write("mouse" + std::to_string(n) + ".dat", pictures[n]);
    }
  }
  void TearDown() override {
    folder.close();
    reset_game();
  }

  void write(const std::string& name, const Picture& p) { test::write_file(dir / name, p); }

  // Builds the pointer as the start-up does, keeping what it printed.
  std::unique_ptr<mouse> make(std::string* printed = nullptr) {
    return test::make_captured<mouse>(printed);
  }

  // A pointer free of the board's bounds that knows it is at (100, 100).
  std::unique_ptr<mouse> make_at_100() {
    auto p = make();
    p->unsetbounds();
    input().move_to(100, 100);
    p->wheremouse();
    return p;
  }

  static int px(int x, int y) { return getpixel(x, y); }
  static void paint_screen() {
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) screen().pixels[i] = uint8_t(i % 7 + 1);
  }
};

TEST_F(MousePointer, ConstructionPrintsItsLinesAndReadsTheFourPictures) {
  std::string printed;
  auto p = make(&printed);
  EXPECT_EQ(printed, "Checking mouse...\nstill doing it\nhow long?\n");
  EXPECT_TRUE(p->present);
  EXPECT_EQ(p->mouseon, tf::yes);
  EXPECT_TRUE(input().pointer_shown);
  EXPECT_EQ(p->current_map, p->bitmap_0);
  EXPECT_EQ(std::vector<int>({p->l, p->r, p->u, p->d}), std::vector<int>({19, 624, 19, 464}));
  uint8_t* maps[] = {p->bitmap_0, p->bitmap_1, p->bitmap_2, p->bitmap_3};
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(Picture(maps[n], maps[n] + PICTURE_BYTES), pictures[n]) << "mouse" << n;
  p.reset();
  EXPECT_FALSE(input().pointer_shown);  // the destructor hides the driver's pointer
}

TEST_F(MousePointer, AMissingPictureEndsWithOneLineAndStatusOne) {
  fs::remove(dir / "mouse2.dat");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = test::exit_status([] { mouse p; });
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("how long?\n"), std::string::npos) << out;
  EXPECT_EQ(err.rfind("vonde: picture file \"mouse2.dat\" is missing", 0), 0u) << err;
}

TEST_F(MousePointer, BoundsFollowTheSquaresInViewAndClampToTheScreen) {
  struct Case {
    int w, h, cx, cy;
    int l, r, u, d;
  } cases[] = {
      {15, 15, 0, 0, 240, 464, 240, 464},  // the board starts at the view's centre
      {15, 15, 14, 14, 19, 240, 19, 240},  // ... and ends there
      {15, 15, 7, 7, 19, 464, 19, 464},    // the whole view is board
      {30, 20, 3, 18, 144, 464, 19, 272},  // wide and short: clamped right, short bottom
  };
  auto p = make();
  for (const Case& c : cases) {
    width = int8_t(c.w);
    height = int8_t(c.h);
    EXPECT_EQ(p->setbounds(c.cx, c.cy), 0);
    EXPECT_EQ(std::vector<int>({p->l, p->r, p->u, p->d}), std::vector<int>({c.l, c.r, c.u, c.d}))
        << c.w << "x" << c.h << " centred on " << c.cx << "," << c.cy;
    // The driver holds the pointer inside them.
    mousedrv::warp(0, 0);
    int x, y;
    mousedrv::position(x, y);
    EXPECT_EQ(x, c.l);
    EXPECT_EQ(y, c.u);
    mousedrv::warp(639, 479);
    mousedrv::position(x, y);
    EXPECT_EQ(x, c.r);
    EXPECT_EQ(y, c.d);
  }
  p->unsetbounds();
  EXPECT_EQ(std::vector<int>({p->l, p->r, p->u, p->d}), std::vector<int>({19, 634, 19, 464}));
  EXPECT_EQ(std::vector<int>({input().left, input().right, input().top, input().bottom}),
            std::vector<int>({19, 634, 19, 464}));
}

TEST_F(MousePointer, PutatMovesThePointerUnlessNocentreFixedIt) {
  auto p = make();
  p->unsetbounds();
  p->initbitmap(0);  // an option other than "-nocentre" changes nothing
  p->putat(240, 240);
  EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(240, 240));
  EXPECT_EQ(std::make_pair(int(input().mx), int(input().my)), std::make_pair(240, 240));

  input().move_to(100, 300);
  p->wheremouse();
  p->initbitmap(1);
  p->putat(240, 240);
  EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(100, 300));
  EXPECT_EQ(std::make_pair(int(input().mx), int(input().my)), std::make_pair(100, 300));
}

TEST_F(MousePointer, EachPressIsReportedOnce) {
  auto p = make();
  EXPECT_EQ(p->wheremouse(), tf::no);
  input().press(0);
  input().press(0);
  EXPECT_EQ(p->wheremouse(), tf::yes);
  EXPECT_EQ(p->wheremouse(), tf::no);  // the driver's count went with the first read

  input().press(1);
  EXPECT_EQ(p->wheremouse(), tf::no);  // the right button is not the left
  EXPECT_EQ(p->right(), tf::yes);
  EXPECT_EQ(p->right(), tf::no);
}

TEST_F(MousePointer, ThePictureFollowsThePointerAndLeavesTheScreenAsItWas) {
  paint_screen();
  const auto clean = screen().pixels;
  auto p = make_at_100();
  p->bitmapon(0, 33);
  EXPECT_EQ(p->bitmap_flag, 1);
  EXPECT_EQ(px(84, 84), 100);  // the top-left pixel at (x - 16, y - 16)
  EXPECT_EQ(px(85, 84), 33);   // 254 in the colour asked for
  EXPECT_EQ(px(87, 84), clean[84 * SCREEN_W + 87]);  // 255 leaves the screen, away from the outline

  // Standing still draws nothing.
  const auto drawn = screen().pixels;
  p->wheremouse();
  p->wheremouse();
  EXPECT_TRUE(screen().pixels == drawn);

  // Moving puts back the old block and draws at the new place.
  input().move_to(200, 150);
  p->wheremouse();
  EXPECT_EQ(px(84, 84), clean[84 * SCREEN_W + 84]);
  EXPECT_EQ(px(85, 84), clean[84 * SCREEN_W + 85]);
  EXPECT_EQ(px(184, 134), 100);
  EXPECT_EQ(px(185, 134), 33);

  p->bitmapoff();
  EXPECT_EQ(p->bitmap_flag, 0);
  EXPECT_TRUE(screen().pixels == clean);
}

// The ring just outside the picture is white over dark ground and black over light, so that
// the pointer shows on a picture of its own colour; it stays inside the block kept under the
// pointer, and goes with the picture.
TEST_F(MousePointer, AnOutlineThatContrastsWithTheGround) {
  // Left half dark blue (1), right half light grey (7), a column of the pointer's own colour.
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) screen().pixels[y * SCREEN_W + x] = x < 100 ? 1 : 7;
  for (int y = 0; y < SCREEN_H; ++y) screen().pixels[y * SCREEN_W + 98] = 33;
  const auto clean = screen().pixels;
  write("mouse0.dat", marked({{14, 10, 254}, {15, 10, 254}, {16, 10, 254}, {17, 10, 254},
                              {0, 0, 9}, {31, 31, 9}}));
  auto p = make_at_100();
  p->bitmapon(0, 33);
  // The bar of four at (98..101, 94) in the owner's colour, outlined on every side.
  EXPECT_EQ(px(97, 94), 15) << "white beside it over dark blue";
  EXPECT_EQ(px(98, 93), 15) << "white over its own colour (dark)";
  EXPECT_EQ(px(100, 95), 0) << "black over light grey";
  EXPECT_EQ(px(102, 93), 0) << "corners too";
  EXPECT_EQ(px(103, 94), 7) << "one pixel wide";
  EXPECT_EQ(px(98, 94), 33);
  // At the block's corners the ring stops at the block's edge: nothing outside it is drawn.
  EXPECT_EQ(px(83, 83), 1);
  EXPECT_EQ(px(85, 85), 15);
  EXPECT_EQ(px(117, 117), 7);
  EXPECT_EQ(px(116, 116), 0);
  p->bitmapoff();
  EXPECT_TRUE(screen().pixels == clean);
}

TEST_F(MousePointer, BitmapoffAfterPutatRestoresTheBlockAtTheNewPlace) {
  paint_screen();
  const auto clean = screen().pixels;
  auto p = make_at_100();
  p->bitmapon(1, 33);
  p->putat(300, 200);
  EXPECT_EQ(px(84, 84), 101);  // the picture stays until the next query
  p->bitmapoff();
  EXPECT_EQ(px(84, 84), 101);  // still there: the block went to the new place
  for (int r = 0; r <= 32; ++r)
    for (int c = 0; c <= 32; ++c)
      ASSERT_EQ(px(284 + c, 184 + r), clean[(84 + r) * SCREEN_W + 84 + c]) << c << "," << r;
  p->bitmapon(1, 33);
  EXPECT_EQ(px(284, 184), 101);
  EXPECT_EQ(std::make_pair(p->oldmx, p->oldmy), std::make_pair(300, 200));
}

TEST_F(MousePointer, BitmapoffWithThePictureOffPutsNothingBack) {
  paint_screen();
  auto p = make_at_100();
  p->bitmapon(0, 33);
  p->bitmapoff();
  // A new screen is drawn under the pointer; a second bitmapoff must not paste the old block.
  setfillstyle(SOLID_FILL, 9);
  bar(0, 0, 639, 479);
  const auto redrawn = screen().pixels;
  p->bitmapoff();
  EXPECT_TRUE(screen().pixels == redrawn);
  // Nor does one before the picture was ever drawn.
  auto q = make();
  q->bitmapoff();
  EXPECT_TRUE(screen().pixels == redrawn);
}

TEST_F(MousePointer, PictureChoicesAndTheMirroredCreature) {
  tile[7] = test::new_picture([&](int c, int r) { return creature[r * 32 + c]; });
  mon[0][2].graphic = 7;
  mon[1][3].graphic = 7;
  struct Case {
    int which;
    int pla, slot;
    int at_left, at_right;  // pixels at (x - 16, y - 16) and (x + 16, y - 16)
    int flip;
  } cases[] = {
      {0, 0, 0, 100, 0, 0},
      {2, 0, 0, 102, 0, 0},
      {3, 1, 3, 103, 0, 0},
      {5, 0, 2, 40, 0, 0},   // the creature as it stands
      {5, 1, 3, 0, 40, 1},   // player 1's creature faces the other way: column 0 at x + 16
      {4, 1, 3, 40, 0, 0},   // not a picture: the one in use stays, facing right again
  };
  auto p = make();
  p->unsetbounds();
  input().move_to(320, 240);
  p->wheremouse();
  for (const Case& c : cases) {
    reset_graphics();
    curpla = uint8_t(c.pla);
    curmon = uint8_t(c.slot);
    p->bitmapon(c.which, 33);
    EXPECT_EQ(px(304, 224), c.at_left) << "which " << c.which << " player " << c.pla;
    EXPECT_EQ(px(336, 224), c.at_right) << "which " << c.which << " player " << c.pla;
    EXPECT_EQ(p->flip, c.flip) << "which " << c.which;
    p->bitmapoff();
  }
  // Mirrored, the last column lands on x - 15; the first one of the block gets only the outline.
  reset_graphics();
  curpla = 1;
  curmon = 3;
  p->bitmapon(5, 33);
  EXPECT_EQ(px(305, 255), 41);
  EXPECT_EQ(px(304, 255), 15);
  EXPECT_EQ(px(304, 253), 0);
  // The picture keeps its mirroring as it follows the pointer.
  input().move_to(100, 100);
  p->wheremouse();
  EXPECT_EQ(px(116, 84), 40);
  EXPECT_EQ(px(85, 115), 41);
  p->bitmapoff();
  tile[7].reset();
}

TEST_F(MousePointer, WithoutAMousePlayIsByKeysAlone) {
  hb->mouse_present = false;
  paint_screen();
  const auto clean = screen().pixels;
  auto p = make();
  EXPECT_FALSE(p->present);
  input().press(0);
  input().press(1);
  input().move_to(50, 60);
  EXPECT_EQ(p->wheremouse(), tf::no);
  EXPECT_EQ(p->right(), tf::no);
  p->putat(240, 240);
  p->bitmapon(3, 33);
  EXPECT_EQ(p->bitmap_flag, 0);
  EXPECT_EQ(p->current_map, p->bitmap_3);  // chosen all the same, for when it matters
  EXPECT_EQ(p->wheremouse(), tf::no);
  p->bitmapoff();
  EXPECT_TRUE(screen().pixels == clean);
  EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(240, 240));
}

}  // namespace
}  // namespace vonde
