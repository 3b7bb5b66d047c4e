/*
 * Checks the text wrapping and the life of the on-screen notice without opening a window. Wrapping
 * is a pure function, tested by a table of inputs and expected lines. The notice is one object
 * taken through its states in order: empty, shown, drawn, covered again, ended. Each step relies
 * on the state the one before it left, so the calls cannot be reordered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_notice.h"

namespace vonde {
namespace {

TEST(WindowNotice, WrapPath) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string text;
    // Both limits include the three dots: 10 columns by 2 lines hold 20 characters, so the last 17
    // of the 26 letters stay, j to z.
    int columns, max_lines;
    Lines expected;
  };
  const Case cases[] = {
      {"fits on one line", "vonde-1.png", 18, 3, {"vonde-1.png"}},
      {"breaks after a slash", "/home/ann/Pictures/vonde/x.png", 18, 3,
       {"/home/ann/", "Pictures/vonde/", "x.png"}},
      {"a name longer than a line is cut", "/a/vonde-20261218-190901.png", 18, 3,
       {"/a/", "vonde-20261218-190", "901.png"}},
      {"too long: the end stays, after dots", "/1234567/1234567/1234567/name.png", 10, 2,
       {"...1234567", "/name.png"}},
      {"too long without slashes", "abcdefghijklmnopqrstuvwxyz", 10, 2, {"...jklmnop", "qrstuvwxyz"}},
      {"breaks after a blank", "waiting (code ABCDEF)", 18, 3, {"waiting (code ", "ABCDEF)"}},
      {"a line break is one", "127.0.0.1:7830\n2 Bo\n3 free", 18, 4, {"127.0.0.1:7830", "2 Bo", "3 free"}},
      {"nothing", "", 18, 3, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_path(c.text, c.columns, c.max_lines), c.expected) << c.what;
}

TEST(WindowNotice, DrawsOnlyInsideItsBoxAndRunsOut) {
  WindowNotice n;
  const FrameRect a = WindowNotice::AREA;
  EXPECT_FALSE(n.due({}, true)) << "nothing to show";
  // The last argument is the time at which the notice ends, on the same clock as the value given
  // to ends().
  n.show("Screenshot saved:", "/home/ann/Pictures/vonde/vonde-20261218-190901.png", 1000);

  const uint8_t* px = n.pixels();
  int outside = 0, heading = 0, text = 0;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) {
      const uint8_t v = px[y * SCREEN_W + x];
      const bool inside = x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
      // Index 0 marks a pixel the notice leaves alone.
      if (!inside) outside += v != 0;
      if (inside && y < a.y + 12 && v == 12) ++heading;
      if (inside && y >= a.y + 12 && v == 15) ++text;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(heading, 40) << "the heading in the panel's heading colour";
  EXPECT_GT(text, 150) << "the path in white below it";
  EXPECT_EQ(px[a.y * SCREEN_W + a.x], 14) << "framed like the square box";
  EXPECT_EQ(px[(a.y + a.h - 1) * SCREEN_W + a.x + a.w - 1], 14);
  EXPECT_EQ(n.argb()[15], 0xFFFFFFFFu) << "drawn in the start colours";

  // Drawn once when new, then again only when the screen under it is.
  EXPECT_TRUE(n.due({}, false));
  n.drawn();
  EXPECT_FALSE(n.due({}, false));
  // Neither rectangle meets AREA, so redrawing them leaves the notice intact.
  EXPECT_FALSE(n.due({{0, 0, 32, 32}, {448, 352, 32, 32}}, false)) << "the board beside it";
  EXPECT_TRUE(n.due({{608, 448, 32, 32}}, false));
  EXPECT_TRUE(n.due({}, true));

  EXPECT_FALSE(n.ends(999));
  EXPECT_TRUE(n.ends(1000));
  EXPECT_FALSE(n.ends(2000)) << "the end is told once";
  // Once ended, not even a full redraw brings it back.
  EXPECT_FALSE(n.due({}, true));
}

}  // namespace
}  // namespace vonde
