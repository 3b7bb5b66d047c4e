/*
 * Runs the help pages on the headless backend and checks the pixels, palette and leftover keys.
 * Since help() blocks until a key comes, each test first sets an on_idle callback, which counts
 * the waits, samples the screen in mid-wait and pushes the keys that let the call go on. The pixel
 * checks after the call read the last page, which stays in the screen buffer. The fixture paints a
 * board in colour 2 and shows the pointer beforehand, so that the tests can tell the page from its
 * surroundings and see the pointer return.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/options.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde {
namespace {

int pixel(int x, int y) { return screen().pixels[y * SCREEN_W + x]; }

class HelpPage : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  std::string old_dir;

  void SetUp() override {
    hb = &use_headless();
    reset_game();
    old_dir = data_dir();
    // Set before the two emplace calls, because construction reads picture files from the data
    // directory.
    set_data_dir(VONDE_TEST_DATA_DIR);
    ::testing::internal::CaptureStdout();
    // Construction prints start-up lines; the capture around it keeps them out of the test output.
    m.emplace();
    s.emplace();
    ::testing::internal::GetCapturedStdout();
    players = 2;
    curpla = 1;
    pcol[1] = 44;
    cursor = 0;
    setfillstyle(SOLID_FILL, 2);  // a board under the page
    bar(0, 0, 480, 479);
    input().move_to(400, 440);
    // Takes up the position just set, so that bitmapon draws the pointer there.
    m->wheremouse();
    m->bitmapon(cursor, pcol[curpla]);
  }
  void TearDown() override {
    // The callbacks capture locals of the test body by reference, and those are gone by now, so
    // the hook is cleared before anything else can idle.
    hb->on_idle = nullptr;
    s.reset();
    m.reset();
    set_data_dir(old_dir);
    reset_game();
  }
};

TEST_F(HelpPage, DrawsThePageAndEscapeClosesIt) {
  bool pointer_hidden = false;
  int waits = 0;
  Rgb orb_before{};
  hb->on_idle = [&] {
    // The first wait comes after the page is drawn, so it shows the hidden pointer and gives the
    // palette entry to compare with after nine more waits.
    if (waits == 0) {
      pointer_hidden = !m->bitmap_flag;
      orb_before = screen().palette[247];
    }
    // Escape is pushed during the tenth wait. The count stays at 10 only if help() takes the key
    // without idling again.
    if (++waits == 10) input().push_key(KEY_ESCAPE);
  };
  s->help();
  EXPECT_TRUE(pointer_hidden) << "the pointer is off while the page shows";
  EXPECT_EQ(waits, 10) << "waited for the key";
  EXPECT_TRUE(input().keys.empty()) << "Escape closes the page and goes no further";
  EXPECT_NE(screen().palette[247], orb_before) << "the orbs pulse while the page waits";
  EXPECT_TRUE(m->bitmap_flag) << "the pointer is back";
  EXPECT_EQ(m->colour, 44);

  // The window and its frame.
  EXPECT_EQ(pixel(150, 100), 7);
  EXPECT_EQ(pixel(330, 400), 7);
  EXPECT_EQ(pixel(240, 400), 7);
  EXPECT_EQ(pixel(152, 390), 0);
  EXPECT_EQ(pixel(149, 250), 2) << "the board around it";

  // The logo halves, enlarged twice.
  for (auto [pic, left] : {std::pair{s->loga.get(), 174}, {s->logb.get(), 238}})
    for (int i = 0; i < PICTURE_BYTES; i += 29) {
      if (pic[i] == 255) continue;
      // Each picture pixel becomes a 2 by 2 block, and the + 1 reads its lower right corner. For i
      // = 58 in the left half, column 26 and row 1 give x = 174 + 52 + 1 = 227 and y = 110 + 2 + 1
      // = 113. Value 254 is expected as black, and 255 is skipped as transparent.
      EXPECT_EQ(pixel(left + 2 * (i % 32) + 1, 110 + 2 * (i / 32) + 1), pic[i] == 254 ? 0 : pic[i]);
    }

  // Every line in its colour; the entries end in their seventeenth column.
  struct Line {
    int y, colour;
    // An entry is 17 characters of 8 pixels with a leading space, so its first ink lies left of x
    // 176 and its last between 288 and 295.
    bool entry;
    const char* text;
  } lines[] = {{180, 15, false, "Moving:"},
               {190, 7, true, " Cast spells:   s"},
               {200, 7, true, " Fire:          f"},
               {210, 7, true, " Next:    <space>"},
               {220, 7, true, " Fly:           t"},
               {230, 7, true, " Quit:          Q"},
               {240, 7, true, " Quit fast:     !"},
               {250, 7, true, " Move:     keypad"},
               {260, 7, true, " Move map:  mouse"},
               {280, 15, false, "Aiming:"},
               {290, 7, true, " Move map:  click"},
               {300, 7, true, " Select:  <space>"},
               {320, 15, false, "Spells:"},
               {330, 7, true, " Real:     lclick"},
               {340, 7, true, " Illusion: rclick"},
               {350, 7, true, " Help:    <space>"},
               {370, 7, false, "Press something to"},
               {380, 7, false, "return to the game."}};
  for (const Line& l : lines) {
    // Finds the leftmost and rightmost ink in the line's eight pixel rows. On a blank line first
    // stays -1, which the ASSERT_GE below also catches.
    int first = -1, last = -1;
    bool other = false;
    for (int y = l.y; y < l.y + 8; ++y)
      for (int x = 152; x < 329; ++x) {
        int c = pixel(x, y);
        if (c == 0) continue;
        other |= c != l.colour;
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    EXPECT_FALSE(other) << l.y;
    EXPECT_TRUE(test::text_shown(160, l.y, l.text, l.colour));
    ASSERT_GE(first, 160) << l.y;
    EXPECT_LT(first, 160 + (l.entry ? 16 : 8)) << l.y << ": starts at x 160";
    if (l.entry) {
      EXPECT_GE(last, 160 + 16 * 8) << l.y << ": the key name reaches the 17th column";
      EXPECT_LT(last, 160 + 17 * 8) << l.y;
    }
  }
  // x 200 falls on the space after "Move" in the line at y 260, so the scan can start at 262,
  // inside that line's own rows.
  for (int y = 262; y < 280; ++y) EXPECT_EQ(pixel(200, y), 0) << "blank between the groups";
}

// Any other key turns to the rules in a wider window; the key after that closes it.
TEST_F(HelpPage, AKeyTurnsToTheRulesAndTheNextOneCloses) {
  int waits = 0, rules_at = 0;
  hb->on_idle = [&] {
    ++waits;
    if (waits == 10) input().push_key('x');
    // Pixel (40, 60) lies on the wider window's frame and outside the first window, so it turns 7
    // only with the rules. The !rules_at test keeps the first wait that sees it.
    if (waits > 10 && !rules_at && pixel(40, 60) == 7) rules_at = waits;
    if (waits == 20) input().push_key('y');
  };
  s->help();
  EXPECT_EQ(waits, 20) << "each page waits for its key";
  EXPECT_EQ(rules_at, 11) << "the rules follow the first key at once";
  EXPECT_TRUE(input().keys.empty()) << "neither key goes further";
  EXPECT_TRUE(m->bitmap_flag) << "the pointer is back";
  EXPECT_EQ(pixel(440, 420), 7);
  EXPECT_EQ(pixel(39, 250), 2) << "the board around it";
  const struct {
    int y, colour;
    const char* text;
  } lines[] = {
      {70, 15, "How to win"},
      {80, 7, " Be the last wizard standing."},
      {170, 7, " A left click casts a summons for real: it"},
      {310, SPELL_GOOD, " Good summons"},
      {320, SPELL_EVIL, " Evil summons"},
      {330, SPELL_YELLOW, " Spells that harm"},
      {340, SPELL_GREEN, " Spells that help or shape the land"},
      {375, 7, " F10: whole pixels, or as large as fits."},
      {385, 7, " Ctrl+G: lets the mouse go, or holds it."},
      {400, 7, "Press something to return to the game."},
  };
  for (const auto& l : lines) EXPECT_TRUE(test::text_shown(50, l.y, l.text, l.colour)) << l.text;
  // The longest line stays inside the frame.
  for (int y = 61; y < 420; ++y) EXPECT_EQ(pixel(439, y), 0) << y;
}

// Keys of the player's own (--key, the settings file) get a third page after the rules, two
// columns of "key command"; a list too long for it ends in "...". Without any, the rules end
// the help as before (the test above).
TEST_F(HelpPage, ThePlayersOwnKeysHaveAPageAfterTheRules) {
  struct Shown {
    int x, y;
    const char* text;
  };
  struct Case {
    std::vector<KeyBinding> keys;
    std::vector<Shown> shown;
  };
  std::vector<KeyBinding> many;
  // Seventy bindings, '!' to 'f', overfill the page. A column has 29 rows, y 95 to 375, so '='
  // (index 28) ends the first and '>' starts the second. The last row of the second is given to
  // "...", which leaves 'Y' (index 56) as the last key shown, at y 365.
  for (int k = '!'; k < '!' + 70; ++k) many.push_back({k, '8'});
  const Case cases[] = {
      {{{'g', 't'}, {KEY_PAGEUP, '9'}, {'m', KEY_F2}},
       {{50, 95, " g        fly"}, {50, 105, " pageup   up-right"}, {50, 115, " m        sound"}}},
      {many, {{50, 95, " !        up"}, {50, 375, " =        up"}, {250, 95, " >        up"},
              {250, 365, " Y        up"}, {250, 375, " ..."}}},
  };
  for (const Case& c : cases) {
    launch_options().keys = c.keys;
    int waits = 0;
    bool rules_say_more = false;
    hb->on_idle = [&] {
      ++waits;
      if (waits == 5) input().push_key('x');
      if (waits == 10) {
        // Sampled before 'y' is pushed, while the rules still show: their closing line must
        // announce the extra page.
        rules_say_more = test::text_shown(50, 400, "Press something for your own keys.", 7);
        input().push_key('y');
      }
      if (waits == 15) input().push_key('z');
    };
    s->help();
    EXPECT_EQ(waits, 15) << "three pages, each waits for its key";
    EXPECT_TRUE(rules_say_more);
    EXPECT_TRUE(input().keys.empty());
    EXPECT_TRUE(test::text_shown(50, 70, "Your own keys", 15));
    EXPECT_TRUE(test::text_shown(50, 400, "Press something to return to the game.", 7));
    for (const Shown& l : c.shown) EXPECT_TRUE(test::text_shown(l.x, l.y, l.text, 7)) << l.text;
    for (int y = 61; y < 420; ++y) EXPECT_EQ(pixel(439, y), 0) << y;
  }
}

}  // namespace
}  // namespace vonde
