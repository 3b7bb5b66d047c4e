/*
 * Draws the game's side panel on a headless screen and reads pixels back to check text, colours
 * and the edges of what was cleared. The fixture lays three picture files in a folder, names two
 * players and sets a 15 by 15 board. A test then builds a screenmsgs with make(), fills the global
 * state that a report reads (mon, sq, moves) and calls the report. Most tests first paint the
 * screen in colour 99, so that 99 means untouched and 0 means cleared. Screen and game state
 * outlive a call, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

using Picture = std::vector<uint8_t>;

// Fields not set here keep the defaults of c{}, so a test sets just those its report depends on.
// The name is copied without a length check and must fit c.name together with its closing zero.
monster creature(const char* name, uint8_t side) {
  monster c{};
  c.whatside = side;
  c.status = STATUS_REAL;
  c.id = 3;
  std::strcpy(c.name, name);
  return c;
}

// The panel is not built in SetUp, because its construction is itself under test: one test
// captures what it prints, another damages the files first.
class Panel : public ::testing::Test {
 protected:
  test::DataFolder folder;
  fs::path dir;
  // Each panel picture is told apart by its first pixel; loga also has the owner's value.
  Picture a = picture(60, 254), b = picture(61, 255), sp = picture(62, 255);
  // Owned by the fixture; it stays null in a test that never calls make(), which reset() accepts.
  std::unique_ptr<screenmsgs> panel;

  // Only bytes 0 and 1 are chosen, the other 1022 stay 255. So loga begins 60, 254, 255 and logb
  // 61, 255, 255.
  static Picture picture(int first, int second) {
    Picture p(PICTURE_BYTES, 255);
    p[0] = uint8_t(first);
    p[1] = uint8_t(second);
    return p;
  }

  void SetUp() override {
    test::fresh_headless();
    folder.open("panel");
    dir = folder.dir;
    write("loga.dat", a);
    write("logb.dat", b);
    write("spells.dat", sp);
    std::strcpy(pname[0], "Tarsel");
    std::strcpy(pname[1], "Bellomar");
    // Valid squares are 0 to 14 both ways; SquareReport uses -1 and 15 as the nearest values
    // outside.
    width = height = 15;
  }
  void TearDown() override {
    panel.reset();
    folder.close();
    reset_game();
  }

  void write(const std::string& name, const Picture& p) { test::write_file(dir / name, p); }

  // The reference is good until the next make() or TearDown, since either destroys the panel it
  // points to. The pictures must be in the folder by now, because the constructor reads them.
  screenmsgs& make(std::string* printed = nullptr) {
    panel = test::make_captured<screenmsgs>(printed);
    return *panel;
  }

  static ::testing::AssertionResult shows(int x, int y, const std::string& text, int colour) {
    return test::text_shown(x, y, text, colour);
  }

  // Whether nothing but colour 0 lies in the rectangle (both corners included).
  static ::testing::AssertionResult blank(int l, int t, int r, int b) {
    // Stops at the first coloured pixel and names it, which shows where stray drawing begins. A
    // rectangle with r < l or b < t holds no pixels and passes, so the corners must be given in
    // order.
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x)
        if (getpixel(x, y))
          return ::testing::AssertionFailure()
                 << "(" << x << "," << y << ") is " << getpixel(x, y);
    return ::testing::AssertionSuccess();
  }

  // Covers the screen so that every clearing shows.
  static void scribble() {
    // The corners below span the whole 640 by 480 screen. Colour 0 would not do here, as a cleared
    // area would look the same as one never touched.
    setfillstyle(SOLID_FILL, 99);
    bar(0, 0, 639, 479);
  }
};

TEST_F(Panel, ConstructionPrintsItsLineAndReadsTheThreePictures) {
  std::string printed;
  screenmsgs& p = make(&printed);
  EXPECT_EQ(printed, "Checking screen...\n");
  // Compares all 1024 bytes, so a picture that was cut off or put in another's place fails even
  // where the first pixels agree.
  EXPECT_EQ(Picture(p.loga.get(), p.loga.get() + PICTURE_BYTES), a);
  EXPECT_EQ(Picture(p.logb.get(), p.logb.get() + PICTURE_BYTES), b);
  EXPECT_EQ(Picture(p.logsp.get(), p.logsp.get() + PICTURE_BYTES), sp);
}

TEST_F(Panel, AMissingOrShortPictureEndsWithOneLineAndStatusOne) {
  struct Case {
    const char* file;
    size_t bytes;  // 0: missing
    const char* said;
  } cases[] = {{"logb.dat", 0, "\"logb.dat\" is missing"},
               {"spells.dat", 1000, "\"spells.dat\" is too short (1000 of 1024 bytes)"}};
  for (const Case& c : cases) {
    // Both files are made whole again for each case. Without this logb.dat, removed by the first
    // case, would still be missing when the second one tests a short spells.dat.
    write("logb.dat", b);
    write("spells.dat", sp);
    // With 1000 bytes the file is there but 24 short of a picture; with 0 it is removed, so an
    // empty file is not covered here.
    if (c.bytes)
      write(c.file, Picture(c.bytes, 7));
    else
      fs::remove(dir / c.file);
    ::testing::internal::CaptureStderr();
    // Constructing the panel is the whole action: the status comes from the constructor ending the
    // program.
    const int status = test::exit_status([] { screenmsgs p; });
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << c.file;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
  }
}

TEST_F(Panel, LogoAndFrames) {
  screenmsgs& p = make();
  scribble();
  p.logo();
  // Blocks are 3 wide but start 2 apart: pixel 0 covers x 490 to 492 and pixel 1 covers 492 to
  // 494, so 492 belongs to the later one.
  EXPECT_EQ(getpixel(490, 10), 60);  // loga at (490, 10), each pixel a 3 x 3 block ...
  EXPECT_EQ(getpixel(491, 12), 60);
  EXPECT_EQ(getpixel(492, 12), 0);   // ... overlapped by the next, whose 254 is colour 0
  EXPECT_EQ(getpixel(494, 10), 0);
  EXPECT_EQ(getpixel(554, 10), 61);  // logb at (554, 10)
  EXPECT_EQ(getpixel(481, 0), 0);    // the corner of the cleared strip ...
  EXPECT_EQ(getpixel(640 - 1, 75), 0);
  EXPECT_EQ(getpixel(480, 0), 99);   // ... and the board view beside it untouched
  EXPECT_EQ(getpixel(481, 76), 99);

  // Drawn over the logo without a new scribble, so the checks after the frames also show that
  // boxes() keeps off the board view at x 480.
  p.boxes();
  EXPECT_TRUE(shows(482, 87, "Player and mode:", 12));
  EXPECT_TRUE(shows(482, 187, "This creature:", 12));
  EXPECT_TRUE(shows(482, 287, "Combat:", 12));
  EXPECT_TRUE(shows(482, 387, "Looking at:", 12));
  struct Outline {
    int l, t, r, b;
  } outlines[] = {{482, 97, 585, 112},
                  {482, 117, 585, 132},
                  {482, 197, 637, 253},
                  {482, 297, 637, 352},
                  {482, 397, 637, 479}};
  for (const Outline& o : outlines) {
    EXPECT_EQ(getpixel(o.l, o.t), 13) << o.l << "," << o.t;
    EXPECT_EQ(getpixel(o.r, o.b), 13) << o.r << "," << o.b;
    // One step in from the corner is already 0, so the outline is one pixel thick and its inside
    // is cleared.
    EXPECT_EQ(getpixel(o.l + 1, o.t + 1), 0) << o.l << "," << o.t;
  }
  EXPECT_EQ(getpixel(639, 479), 0);
  EXPECT_EQ(getpixel(480, 200), 99);
  EXPECT_EQ(getpixel(481, 75), 0);

  // The name goes inside the first outline (482 to 585, 97 to 112) and takes the player's own
  // colour from pcol.
  p.plecho(1);
  EXPECT_TRUE(shows(486, 100, "Bellomar", pcol[1]));
}

TEST_F(Panel, ModeLine) {
  screenmsgs& p = make();
  // modecho takes only the mode; the number it prints after "MOVES:" and "FLIGHT:" comes from this
  // global.
  moves = 7;
  struct Case {
    int mode;
    const char* text;
    int colour;
    int value_x;  // where the moves stand, or 0
  } cases[] = {
      {MODE_MOVES, "MOVES:", 13, 539},         {MODE_FLIGHT, "FLIGHT:", 13, 549},
      {MODE_NEXT_PIECE, "NEXT PIECE", 15, 0},  {MODE_AIMING, "AIMING", 12, 0},
      {MODE_NEW_TURN, "NEW TURN", 13, 0},
  };
  for (const Case& c : cases) {
    scribble();
    p.modecho(c.mode);
    EXPECT_TRUE(shows(485, 120, c.text, c.colour)) << "mode " << c.mode;
    // Modes without a number have value_x 0 and skip this check.
    if (c.value_x) {
      EXPECT_TRUE(shows(c.value_x, 120, "7", 13)) << "mode " << c.mode;
    }
    EXPECT_EQ(getpixel(573, 129), 0);
  }
  // Values that are no known mode still clear the field but write nothing, so an old mode text
  // does not linger. The field ends at x 573, and 574 keeps its 99.
  for (int mode : {0, 6, 255, -1}) {
    scribble();
    p.modecho(mode);
    EXPECT_TRUE(blank(485, 120, 573, 129)) << "mode " << mode;
    EXPECT_EQ(getpixel(574, 120), 99);
  }
}

TEST_F(Panel, CreatureStatistics) {
  screenmsgs& p = make();
  struct Text {
    int x, y;
    const char* text;
    int colour;
  };
  struct Case {
    const char* what;
    monster c;
    std::vector<Text> shown;
    bool range_row_clear;  // nothing right of "(undead)" on row 230
  };
  // Shots and range are left at their defaults, which is what makes the range line disappear.
  monster plain = creature("Goblin", 0);
  plain.attack = 2;
  plain.defend = 4;
  monster archer = creature("Archer", 0);
  archer.mshots = 2;
  archer.range = 6;
  archer.attack = 11;
  monster lich = creature("Lich", 0);
  // The undead mark is a bit added to the kind, so the id carries both.
  lich.id = KIND_LICH + UNDEAD_BIT;
  lich.mshots = 1;
  lich.range = 5;
  lich.fly = 1;
  lich.spellnum = 3;
  monster wizard = creature("Wizard", 0);
  wizard.id = WIZARD;
  wizard.spellnum = 25;
  // Letters are 8 pixels wide and the range line ends at x 637: "Range:6x2" has 9 letters and
  // starts at 637 - 72 = 565, "Range:12x2" has 10 and starts at 557.
  monster long_shot = archer;
  long_shot.range = 12;
  const Case cases[] = {
      {"no shots",
       plain,
       {{486, 200, "Goblin", 7},
        {486, 210, "Attack strength:", 7},
        {616, 210, "2", 7},
        {486, 220, "Defend strength:", 7},
        {616, 220, "4", 7}},
       true},
      {"a shooter",
       archer,
       {{616, 210, "11", 7}, {565, 230, "Range:6x2", 7}},
       false},
      {"a two-digit range", long_shot, {{557, 230, "Range:12x2", 7}}, false},
      {"undead with shots",
       lich,
       {{486, 230, "(undead)", 8},
        {565, 230, "Range:5x1", 7},
        {486, 240, "(flying)", 3},
        {556, 240, "(magical)", 5}},
       false},
      {"the wizard is not undead", wizard, {{556, 240, "(magical)", 5}}, true},
  };
  for (const Case& c : cases) {
    scribble();
    // mecho is given a side and a number and looks the creature up in mon, so each case is copied
    // there before the call.
    mon[0][4] = c.c;
    p.mecho(0, 4);
    for (const Text& t : c.shown) EXPECT_TRUE(shows(t.x, t.y, t.text, t.colour)) << c.what;
    // The check begins at x 486, so it proves that "(undead)" is absent as well as the range.
    if (c.range_row_clear) {
      EXPECT_TRUE(blank(486, 230, 636, 237)) << c.what;
    }
    // The clearing runs to x 636 and spares 637, the column of the frame that boxes() draws.
    EXPECT_EQ(getpixel(636, 250), 0) << c.what;
    EXPECT_EQ(getpixel(637, 250), 99) << c.what;
  }
  // The undead line and the range line share row 230 with a letter's width between them,
  // however many digits the range has.
  for (int range : {5, 12, 255}) {
    mon[0][4] = lich;
    mon[0][4].range = uint8_t(range);
    scribble();
    p.mecho(0, 4);
    EXPECT_TRUE(shows(486, 230, "(undead)", 8)) << range;
    // "(undead)" takes 64 pixels, 486 to 549. A full "Range:255x1" would be 88 wide and start at
    // 549, filling this gap, so for three digits only the numbers are looked for.
    EXPECT_TRUE(blank(549, 230, 556, 237)) << range;
    const std::string numbers = std::to_string(range) + "x1";
    // Right-aligned to 637: "5x1" starts at 613, "12x1" at 605 and "255x1" at 597.
    const int x = 637 - 8 * int(numbers.size());
    EXPECT_TRUE(shows(x, 230, numbers, 7)) << range;
    for (int y = 230; y <= 237; ++y) EXPECT_EQ(getpixel(637, y), 99) << range;
  }
}

TEST_F(Panel, CombatReports) {
  screenmsgs& p = make();
  // The attacker's record supplies the messages for both sides of the fight, which is why elf
  // needs none. The names take the colours of their sides, pcol[0] and pcol[1].
  monster sala = creature("Salamander", 0);
  std::strcpy(sala.atmes, "ignites");
  std::strcpy(sala.defmes, "who escapes");
  std::strcpy(sala.diemes, "who burns to death.");
  std::strcpy(sala.shotmes, "spits fire at");
  monster elf = creature("Elf", 1);
  struct Line {
    int y;
    const char* text;
    int colour;
  };
  struct Case {
    const char* what;
    // Held as a function so that it runs after scribble(). The captures are by reference, so the
    // creatures must outlive the loop.
    std::function<void()> report;
    std::vector<Line> lines;  // line 4 at y 330, or no line 4 when absent
  };
  // Shot messages of two letters and of none both fall back to "shoots at"; these two copies cover
  // each.
  monster mute = sala;
  std::strcpy(mute.shotmes, "at");
  monster silent = sala;
  silent.shotmes[0] = 0;
  const Case cases[] = {
      {"slain", [&] { p.fecho(sala, elf, 0); },
       {{300, "Salamander", pcol[0]}, {310, "ignites", 7}, {320, "Elf", pcol[1]},
        {330, "who burns to death.", 4}}},
      {"withstood", [&] { p.fecho(sala, elf, 1); }, {{330, "who escapes", 7}}},
      {"a shade", [&] { p.fecho(sala, elf, 2); }, {{330, "but a little", 5}, {340, "late...", 5}}},
      {"undead", [&] { p.fecho(sala, elf, 3); }, {{330, "who's already", 10}, {340, "died...", 10}}},
      {"a shot into trees", [&] { p.shecho(sala, elf, 0, 3); },
       {{300, "Salamander", pcol[0]}, {310, "spits fire at", 7}, {320, "Elf", pcol[1]},
        {330, "but hits a tree.", 7}}},
      {"dodged", [&] { p.shecho(sala, elf, 1, 3); }, {{330, "who dodges.", 5}}},
      {"kind 0", [&] { p.shecho(sala, elf, 2, 0); }, {{330, "and grins nastily.", 4}}},
      {"kind 1", [&] { p.shecho(sala, elf, 2, 1); }, {{330, "transfixing it.", 4}}},
      {"kind 2", [&] { p.shecho(sala, elf, 2, 2); }, {{330, "frying it's brain.", 4}}},
      {"kind 3", [&] { p.shecho(sala, elf, 2, 3); }, {{330, "disintegrating it!", 4}}},
      {"kind 4", [&] { p.shecho(sala, elf, 2, 4); }, {{320, "Elf", pcol[1]}}},
      {"two letters", [&] { p.shecho(mute, elf, 1, 1); }, {{310, "shoots at", 7}, {330, "who dodges.", 5}}},
      {"no letters", [&] { p.shecho(silent, elf, 1, 1); }, {{310, "shoots at", 7}, {330, "who dodges.", 5}}},
      {"trees stand", [&] { p.trecho(elf, 0); },
       {{300, "Elf", pcol[1]}, {310, "fails hopelessly", pcol[1]}, {320, "to hit even a tree!", pcol[1]}}},
      {"trees fall", [&] { p.trecho(elf, 1); },
       {{300, "Elf", pcol[1]}, {310, "hacks up the tree", 2}, {320, "and looks smug.", 2}}},
  };
  for (const Case& c : cases) {
    scribble();
    c.report();
    // Notes whether the case expects text at y 330. If not, as for kind 4, rows 330 to 351 must be
    // empty, so an outcome without a closing line leaves nothing there.
    bool line4 = false;
    for (const Line& l : c.lines) {
      EXPECT_TRUE(shows(486, l.y, l.text, l.colour)) << c.what;
      line4 |= l.y == 330;
    }
    if (!line4) {
      EXPECT_TRUE(blank(486, 330, 636, 351)) << c.what;
    }
    EXPECT_EQ(getpixel(483, 298), 0) << c.what;  // the whole inside is cleared ...
    EXPECT_EQ(getpixel(636, 351), 0) << c.what;
    EXPECT_EQ(getpixel(637, 351), 99) << c.what;  // ... and the frame left alone
    EXPECT_EQ(getpixel(482, 297), 99) << c.what;
  }
}

// The box's inside ends at x 636. From 486, "who burns to death." (19 letters, 152 pixels) just
// fits, while "and cackles nastily." (20 letters) would run to 645 and has to break at a space.
TEST_F(Panel, LongCombatMessagesShowEveryWordInsideTheBox) {
  screenmsgs& p = make();
  monster elf = creature("Elf", 1);
  struct Case {
    const char* message;
    int outcome;
    const char* first;
    const char* second;  // on the row below, or null
  } cases[] = {
      {"with her ickle claws.", 0, "with her ickle", "claws."},
      {"and cackles nastily.", 0, "and cackles", "nastily."},
      {"who burns to death.", 0, "who burns to death.", nullptr},
      {nullptr, 3, "who's already", "died..."},
  };
  for (const Case& c : cases) {
    const char* what = c.message ? c.message : c.first;
    monster a = creature("Gooey Blob", 0);
    // The null case keeps diemes empty, since outcome 3 prints fixed words and not a message of
    // the attacker.
    if (c.message) std::strcpy(a.diemes, c.message);
    // The real frames are drawn here instead of colour 99, because the test must see that long
    // text does not overwrite them.
    p.boxes();
    p.fecho(a, elf, c.outcome);
    EXPECT_TRUE(shows(486, 330, c.first, c.outcome ? 10 : 4)) << what;
    if (c.second) {
      EXPECT_TRUE(shows(486, 340, c.second, c.outcome ? 10 : 4)) << what;
    } else {
      EXPECT_TRUE(blank(483, 340, 636, 351)) << what;
    }
    for (int y = 297; y <= 352; ++y) {
      EXPECT_EQ(getpixel(637, y), 13) << what << " frame at y " << y;
      // The two colours are joined with |, so the result is 0 only if both columns are 0.
      EXPECT_EQ(getpixel(638, y) | getpixel(639, y), 0) << what << " past the frame at y " << y;
    }
    // The next report leaves nothing of it.
    p.fecho(elf, a, 1);
    EXPECT_TRUE(blank(483, 330, 636, 351)) << what;
  }
}

TEST_F(Panel, SquareReport) {
  screenmsgs& p = make();
  test::clear_board();
  // recho finds the occupant through the square: its second value is the side and its third the
  // number in mon, so {.., 1, 5, ..} means mon[1][5]. The fourth value is the owner of the land,
  // used for trees and orbs.
  mon[1][0] = creature("Wizard", 1);
  mon[1][0].id = WIZARD;
  mon[1][0].spellnum = 20;
  mon[1][5] = creature("Ghost", 1);
  mon[1][5].id = KIND_ZOMBIE + UNDEAD_BIT;
  mon[1][5].fly = 1;
  mon[0][6] = creature("Lion", 0);
  // The status alone turns the report into "The shade of a" and drops the "loyal to" lines.
  mon[0][6].status = STATUS_SHADE;

  struct Line {
    int x, y;
    const char* text;
    int colour;
  };
  struct Case {
    const char* what;
    square q;
    std::vector<Line> lines;
    int clear_from;  // the rows from this y down to 475 hold nothing
  };
  const Case cases[] = {
      {"open ground", {LAND_GROUND, NOBODY, 0, NOBODY}, {}, 410},
      {"trees", {LAND_TREES, NOBODY, 0, 1}, {{486, 410, "Trees of", 2}, {558, 410, "Bellomar", pcol[1]}}, 420},
      {"trees of nobody", {LAND_TREES, NOBODY, 0, NOBODY}, {{486, 410, "Trees of", 2}, {558, 410, "nobody", 2}}, 420},
      {"wall", {LAND_WALL, NOBODY, 0, NOBODY}, {{486, 410, "Wall", 4}}, 420},
      {"stump", {LAND_STUMP, NOBODY, 0, 4}, {{486, 410, "A stump", 6}}, 420},
      {"crater", {LAND_CRATER, NOBODY, 0, NOBODY}, {{486, 410, "A crater", 6}}, 420},
      {"mirkwoods", {LAND_MIRKWOODS, NOBODY, 0, NOBODY}, {{486, 410, "Mirkwoods", 8}}, 420},
      {"grass", {LAND_GRASS, NOBODY, 0, NOBODY}, {{486, 410, "Tall grass", 10}}, 420},
      {"fires", {LAND_FIRES, NOBODY, 0, NOBODY}, {{486, 410, "Raging fires", 4}}, 420},
      {"flames", {LAND_FLAMES, NOBODY, 0, NOBODY}, {{486, 410, "Tall flames", 12}}, 420},
      {"code 9", {9, NOBODY, 0, NOBODY}, {}, 410},
      {"an orb", {13, NOBODY, 0, 0}, {{486, 410, "An Orb of", 7}, {566, 410, "Tarsel", pcol[0]}}, 420},
      {"the wizard", {LAND_ORB, 1, 0, 1},
       {{486, 410, "An Orb of", 7}, {486, 420, "Bellomar", pcol[1]}, {486, 430, "himself.", pcol[1]},
        {556, 460, "(magical)", 5}},
       470},
      {"a creature", {LAND_GRASS, 1, 5, NOBODY},
       {{486, 420, "Ghost", 7}, {486, 430, "loyal to", 7}, {486, 440, "Bellomar", pcol[1]},
        {486, 450, "(undead)", 8}, {486, 460, "(flying)", 3}},
       470},
      {"a shade", {LAND_GROUND, 0, 6, NOBODY},
       {{486, 420, "The shade of a", 8}, {486, 430, "Lion", 8}}, 440},
  };
  // Each case reuses square (3, 12), so the heading is the same throughout and only the rows from
  // 410 down differ.
  for (const Case& c : cases) {
    scribble();
    sq[3][12] = c.q;
    p.recho(3, 12);
    EXPECT_EQ(getpixel(482, 397), 14) << c.what;
    EXPECT_EQ(getpixel(638, 479), 14) << c.what;
    EXPECT_TRUE(shows(486, 400, "Square:", 12)) << c.what;
    EXPECT_TRUE(shows(550, 400, "3", 12)) << c.what;
    EXPECT_TRUE(shows(574, 400, "12", 12)) << c.what;
    for (const Line& l : c.lines) EXPECT_TRUE(shows(l.x, l.y, l.text, l.colour)) << c.what;
    if (c.lines.empty()) {
      EXPECT_TRUE(blank(486, 410, 637, 475)) << c.what;
    }
    EXPECT_TRUE(blank(486, c.clear_from, 637, 475)) << c.what;
  }
  // The wizard's square has no "loyal to" line: row 430 is "himself." alone.
  scribble();
  sq[3][12] = {LAND_GROUND, 1, 0, NOBODY};
  p.recho(3, 12);
  // "himself." is 8 letters of 8 pixels, so whatever follows it on the row would start at 486 + 64
  // = 550.
  EXPECT_TRUE(blank(486 + 8 * 8, 430, 637, 437));
  EXPECT_TRUE(blank(486, 440, 637, 459));

  // Over the panel's frames, nothing of the pink frame is left inside the yellow one.
  p.boxes();
  // The pink frame's right side is at x 637 and the yellow one's at 638. The report must therefore
  // clear column 637 too, or a pink line would stay beside the yellow.
  p.recho(3, 12);
  for (int y = 398; y <= 478; ++y) EXPECT_EQ(getpixel(637, y), 0) << y;
  EXPECT_EQ(getpixel(638, 398), 14);

  // A square off the board has only its numbers.
  scribble();
  // These coordinates have no square behind them, so the report must stop after the heading
  // instead of looking them up in sq.
  p.recho(-1, 15);
  EXPECT_TRUE(shows(550, 400, "-1", 12));
  EXPECT_TRUE(shows(574, 400, "15", 12));
  EXPECT_TRUE(blank(486, 410, 637, 475));
}

// Each box is probed at two opposite corners, one pixel inside and one outside, which fixes its
// size and its one-pixel border.
TEST_F(Panel, HintBoxes) {
  screenmsgs& p = make();
  scribble();
  p.usespace();
  EXPECT_EQ(getpixel(190, 310), 7);
  EXPECT_EQ(getpixel(330, 322), 7);
  EXPECT_EQ(getpixel(191, 311), 0);
  EXPECT_EQ(getpixel(189, 310), 99);
  EXPECT_TRUE(shows(195, 312, "Press space...", 7));

  scribble();
  p.usekeys();
  EXPECT_EQ(getpixel(200, 305), 7);
  EXPECT_EQ(getpixel(335, 327), 7);
  EXPECT_EQ(getpixel(334, 326), 0);
  EXPECT_EQ(getpixel(336, 327), 99);
  EXPECT_TRUE(shows(210, 307, "Use keypad to", 7));
  EXPECT_TRUE(shows(210, 317, "select a square.", 7));
}

// The two boxes overlap only in part, so drawing the second over the first would leave the edges
// of the keypad notice standing around it.
TEST_F(Panel, PressSpaceTakesTheKeypadNoticeOffFirst) {
  screenmsgs& p = make();
  test::clear_board();
  test::make_board_pictures();
  curx = cury = 7;
  drawmap(7, 7);
  // A copy taken before either notice is drawn; it is what the uncovered part must match again.
  const auto view = screen().pixels;
  p.usekeys();
  p.usespace();
  EXPECT_TRUE(shows(195, 312, "Press space...", 7));
  // Everything the notice covered beyond the smaller box is the view again.
  for (int y = 305; y <= 327; ++y)
    for (int x = 200; x <= 335; ++x) {
      // Leaves out the smaller box itself. What remains is rows 305 to 309 and 323 to 327, and
      // columns 331 to 335 beside the box.
      if (x >= 190 && x <= 330 && y >= 310 && y <= 322) continue;
      // Pixels are stored row by row, hence y * SCREEN_W + x. ASSERT stops at the first
      // difference, which avoids thousands of failures for one missed redraw.
      ASSERT_EQ(getpixel(x, y), view[y * SCREEN_W + x]) << x << "," << y;
    }
}

}  // namespace
}  // namespace vonde
