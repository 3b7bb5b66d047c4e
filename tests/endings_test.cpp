/*
 * Plays the screens that close a game and inspects their pixels: the death window, the victory and
 * no-survivors screens, the charts, and the fading or melting picture. A test queues checks with
 * then() and key presses with key(), then hands the code to play(), which runs it against that
 * queue. In these tests play() gives -1 when the code returned, its exit status when it ended the
 * program, and 99 where a screen was left waiting without a key. The screens read global game
 * state, so players, kills and histories are set beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "turn/endings.h"
#include "turn_fixture.h"

namespace vonde {
namespace {

using test::count;
using test::shows;
using test::TurnTest;
namespace fs = std::filesystem;

class Endings : public TurnTest {
 protected:
  // The base class goes first, since it prepares the state that is then changed to three players.
  // Their wizards stand far enough apart to leave the middle of the board free for armies.
  void SetUp() override {
    TurnTest::SetUp();
    players = 3;
    wizard(0, 3, 3);
    wizard(1, 11, 11);
    wizard(2, 3, 11);
  }
  // A seed after which random(3) is nonzero (fade) or zero (melt) on its first draw.
  static uint32_t seed_for_fade(bool fade) {
    // Tries seeds from 1 upwards until the first draw falls on the wanted side. The trial itself
    // uses up that draw, so the seed is set once more before returning and the caller's code meets
    // the same draw again.
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if ((random(3) != 0) == fade) {
        seed_random(seed);
        return seed;
      }
    }
  }
};

// The death picture is centred on the window and stands 38 rows above it; 248 takes the
// alignment colour of `curpla`, the other values from 240 up are not drawn.
TEST_F(Endings, TheDeathWindowRaisesItsPictureAboveTheFrame) {
  // The picture is 64 by 64 bytes, row by row, and starts out as 255, which is not drawn. A few
  // marked bytes then test the first pixel, the player's colour, the values on both sides of the
  // limit at 240, and the last pixel.
  std::string death(DEATH_PICTURE_BYTES, char(255));
  death[0] = char(5);
  death[1] = char(248);
  death[2] = char(241);
  death[3] = char(239);
  death[64 * 63 + 63] = char(9);
  write("death.dat", death);
  curpla = 2;
  struct Window {
    int ax, ay, bx, by, size;
  };
  for (Window w : {Window{120, 140, 370, 245, 1}, Window{50, 100, 590, 430, 2}}) {
    // A background of 77 tells pixels left undrawn from those painted black.
    setfillstyle(SOLID_FILL, 77);
    bar(0, 0, 639, 479);
    s->deathwindow(w.ax, w.ay, w.bx, w.by, w.size);
    const int z = w.size;
    // For the first window the centre is (120 + 370) / 2 = 245, so the picture starts at 245 - 32
    // = 213 and at row 140 - 38 = 102. At size 2 the offsets double, giving 320 - 64 = 256 and 100
    // - 76 = 24.
    const int px = (w.ax + w.bx) / 2 - 32 * z, py = w.ay - 38 * z;
    EXPECT_EQ(getpixel(px, py), 5) << z;
    // At size 2 each byte becomes a block of two by two pixels, so the far corner of the first
    // block must match its near one.
    EXPECT_EQ(getpixel(px + z - 1, py + z - 1), 5) << z;
    EXPECT_EQ(getpixel(px + z, py), ORB_COLOUR + 2) << z;
    EXPECT_EQ(getpixel(px + 2 * z, py), 77) << "not drawn";
    EXPECT_EQ(getpixel(px + 3 * z, py), 239) << z;
    EXPECT_EQ(getpixel(px + 63 * z, py + 63 * z), 9) << z;
    EXPECT_EQ(getpixel(px + 64 * z, py), 77) << "the picture ends";
    EXPECT_EQ(getpixel(w.ax, w.by), 15) << "the frame";
    EXPECT_EQ(getpixel(w.ax + 5, w.by - 5), 0) << "the inside";
  }
}

struct MissingCase {
  const char* file;
  size_t bytes;  // what is left of it; 0: the file is gone
  const char* says;
};

// Each row damages one file, runs the code that loads it and expects exit status 1 with a single
// line naming the file and the reason.
TEST_F(Endings, AMissingOrShortPictureEndsWithOneLine) {
  for (MissingCase c : {MissingCase{"death.dat", 0, "missing"}, {"death.dat", 1024, "too short"},
                        {"Askull.dat", 0, "missing"}, {"Askull.dat", 1000, "too short"}}) {
    fs::remove(dir / c.file);
    // With zero bytes nothing is written, so the file stays missing.
    if (c.bytes) write(c.file, std::string(c.bytes, char(255)));
    const bool death = std::strcmp(c.file, "death.dat") == 0;
    int status = play([death] {
      if (death)
        s->decho(0);
      else
        endalloc();
    });
    EXPECT_EQ(status, 1) << c.file;
    EXPECT_NE(printed.find(c.file), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // Puts back a file of full length, so that the next row meets no damage but its own.
    write(c.file, std::string(death ? DEATH_PICTURE_BYTES : PICTURE_BYTES, char(255)));
  }
}

TEST_F(Endings, TheDeathWindowShowsTheWizardItsOwnerAndItsEpitaph) {
  curpla = 1;
  kills[1] = 4;
  then([] {
    // The fixture's pictures are filled with 100 plus their number, which tells whose picture was
    // drawn from a single pixel.
    const int body = 100 + mon[1][0].graphic;
    EXPECT_EQ(getpixel(130 + 10, 150 + 10), body) << "the picture, not mirrored";
    EXPECT_EQ(getpixel(130 + 22, 150 + 10), pcol[1]) << "254 in the player's colour";
    EXPECT_EQ(getpixel(130 + 2, 150 + 2), 0) << "255 not drawn";
    EXPECT_TRUE(shows(165, 160, "Bob", pcol[1], 3));
    EXPECT_TRUE(shows(130, 190, "has met his just desserts!", 7));
    EXPECT_TRUE(shows(130, 230, "probably really, really hot...", 7));
  });
  // The window waits for a key; with this press queued decho returns, and play() gives -1.
  key();
  noisy = 1;
  EXPECT_EQ(play([] { s->decho(1); }), -1);
  EXPECT_EQ(hb->tones.size(), 4u) << "three falling tones and the silence";
}

TEST_F(Endings, TheVictoryScreenShowsTheWinnerItsArmyAndEverybodysKills) {
  isalive[0] = 0;
  put(1, 1, KIND_LION, 12, 11);
  // A shade belongs to the army too: it gets its picture, with its fate written under it.
  put(1, 2, KIND_GOBLIN, 12, 12).status = STATUS_SHADE;
  kills[0] = 2;
  kills[1] = 5;
  kills[2] = 0;
  then([] {
    EXPECT_EQ(curpla, 1);
    EXPECT_TRUE(shows(175, 140, "Bob", pcol[1], 3));
    EXPECT_TRUE(shows(110, 190, "Is the sole survivor!", 7, 2));
    EXPECT_TRUE(shows(110, 220, "I guess that means we have a winner!", 7));
    EXPECT_TRUE(shows(110, 330, "Successful acts of mayhem:", 7, 2));
    const char* names[] = {"Ann", "Bob", "Cy"};
    const char* counts[] = {"2", "5", "0"};
    // Players take 100 pixels apiece, with the kills 70 to the right of the name: player 2 has its
    // name at 330 and its count at 400.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(shows(130 + 100 * i, 350, names[i], pcol[i]));
      EXPECT_TRUE(shows(200 + 100 * i, 350, counts[i], pcol[i]));
    }
    // Three slots: the strip runs from 236 to 372, the two creatures over their fates, the
    // frame four pixels past the last picture.
    EXPECT_TRUE(shows(240, 304, "  Alive", 7));
    EXPECT_TRUE(shows(304, 304, " Shade", 7));
    EXPECT_GT(count(240, 240, 305, 300, 100 + 13), 0) << "the lion";
    EXPECT_GT(count(304, 240, 369, 300, 100 + 7), 0) << "the goblin";
    EXPECT_GT(count(260, 240, 305, 300, pcol[1]), 0) << "in its owner's colour";
    EXPECT_EQ(getpixel(236, 280), 7);
    EXPECT_EQ(getpixel(372, 280), 7);
    EXPECT_NE(getpixel(368, 280), 7);
    EXPECT_GT(count(238, 238, 366, 238, 2), 0) << "the checkered ground";
    // No ground colour may appear in the window to the left or right of the strip.
    EXPECT_EQ(count(102, 238, 232, 238, 2) + count(372, 238, 538, 238, 2), 0);
    EXPECT_EQ(getpixel(99, 240), 7) << "the thick frame";
    EXPECT_EQ(getpixel(101, 240), 7);
  });
  // No key is queued, so the run stops at the victory screen with 99 and does not go on to the
  // charts.
  EXPECT_EQ(play([] { ending(); }), 99);
}

// Slot 0 is the wizard, so 8, 12 and 29 slots mean armies of 7, 11 and 28. However many there are,
// their pictures must lie between the frame and the kills heading.
TEST_F(Endings, ALargeArmyStaysInsideTheWindowWithEveryCreatureShown) {
  for (int slots : {8, 12, 29}) {
    SCOPED_TRACE(slots);
    SetUp();
    isalive[0] = isalive[2] = 0;
    // The fates rotate with the slot number: slot 1 is a shade, 2 an illusion, 3 gone and 4 real
    // again. Gone creatures have to be shown as well.
    const uint8_t fates[] = {STATUS_REAL, STATUS_SHADE, STATUS_ILLUSION, STATUS_GONE};
    for (int i = 1; i < slots; ++i)
      put(1, i, uint8_t(1 + (i - 1) % 26), 4 + (i - 1) % 10, 4 + (i - 1) / 10).status =
          fates[i % 4];
    then([slots] {
      for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
          if (x < 98 || x > 542) {
            ASSERT_EQ(getpixel(x, y), 0) << x << "," << y << " off the window";
          }
      // The row of the heading depends on the size of the army, so it is searched for downwards
      // from 330.
      int heading = -1;
      for (int y = 330; y < 470 && heading < 0; ++y)
        if (shows(110, y, "Successful acts of mayhem:", 7, 2)) heading = y;
      ASSERT_GT(heading, 0);
      for (int i = 1; i < slots; ++i) {
        const int colour = 100 + mon[1][i].graphic;
        EXPECT_GT(count(102, 236, 538, heading - 1, colour), 0) << "slot " << i;
        EXPECT_EQ(count(0, heading, 639, 479, colour), 0) << "slot " << i << " under the heading";
      }
      EXPECT_GT(count(102, 236, 538, heading - 1, 2), 0) << "the checkered ground";
    });
    EXPECT_EQ(play([] { ending(); }), 99);
  }
}

TEST_F(Endings, AWinnerWithoutAnArmyGetsAnEmptyStripFourPixelsWide) {
  isalive[0] = isalive[1] = 0;
  then([] {
    // Collects the lit columns of one pixel row through the strip. With no creatures, just the two
    // edges of the box may light up there.
    std::vector<int> lit;
    for (int x = 102; x <= 538; ++x)
      if (getpixel(x, 280)) lit.push_back(x);
    ASSERT_FALSE(lit.empty());
    EXPECT_GE(lit.front(), 299) << "the box's left edge at 300, drawn three pixels thick";
    EXPECT_LE(lit.back(), 305) << "its right edge at 304";
    EXPECT_EQ(getpixel(300, 280), 7);
    EXPECT_EQ(getpixel(304, 280), 7);
  });
  EXPECT_EQ(play([] { ending(); }), 99);
}

// --- the charts

struct LabelCase {
  // The round being played when the chart is drawn; `label` is the round number looked for under
  // the axis.
  int thisturn;
  int label;
  bool shown;
};

// The current round has no label of its own: 11 is missing in round 12. From round 20 on,
// multiples of five remain. Round 61 is charted as fifty columns, so 45 is its last label and 50
// is absent.
TEST_F(Endings, TurnLabelsAreEveryTurnBelowTwentyThenEveryFifth) {
  const LabelCase cases[] = {{12, 1, true},  {12, 10, true}, {12, 11, false}, {19, 7, true},
                             {19, 17, true}, {20, 7, false}, {20, 5, true},   {20, 15, true},
                             {23, 20, true}, {23, 21, false}, {61, 45, true}, {61, 48, false},
                             {61, 50, false}};
  for (const LabelCase& c : cases) {
    thisturn = int16_t(c.thisturn);
    // Labels are placed with the unrounded scale: in round 12 it is 39.17, so label 10 falls at
    // 391 + 80 = 471. In round 61 it is 470 / 50 = 9.4, which puts label 45 at 503.
    const double xscale = 470.0 / std::min(c.thisturn, HISTORY_ROUNDS);
    const int x = int(c.label * xscale) + 80;
    const std::string text = std::to_string(c.label);
    // Capturing the row by reference is sound here because play() runs the check before this pass
    // of the loop ends.
    then([&c, x, text] {
      if (c.shown)
        EXPECT_TRUE(shows(x, 386, text, 3)) << "round " << c.thisturn;
      else
        EXPECT_EQ(count(x, 386, x + 8 * int(text.size()) - 1, 393, 3), 0)
            << c.label << " in round " << c.thisturn;
    });
    key();
    ASSERT_EQ(play([] { s->graph(tree_history, "a", "b"); }), -1);
  }
}

struct LineCase {
  int thisturn;
  int slope;       // player 0's value in column j is slope x j
  int end_x, end_y;
};

// The line runs to column thisturn - 1 (the last column written is left out, so its large
// value does not change the scale), each step's truncation carried on to the next; a longer
// game than the histories hold is drawn as its fifty columns.
TEST_F(Endings, ChartLinesEndAtTheLastRoundPlayedAndRecorded) {
  // The axis is at row 380 and a step is 470 / rounds, cut to a whole number. Ten rounds give
  // steps of 47 and a last value of 90, ending at (503, 290). Seven give 67 and 60, ending at
  // (482, 320). The long game gives 9 and 49, ending at (521, 331).
  const LineCase cases[] = {{10, 10, 80 + 9 * 47, 290}, {7, 10, 80 + 6 * 67, 320}, {61, 1, 80 + 49 * 9, 331}};
  for (const LineCase& c : cases) {
    std::memset(tree_history, 0, sizeof tree_history);
    thisturn = int16_t(c.thisturn);
    for (int j = 0; j < HISTORY_ROUNDS; ++j) tree_history[0][j] = int16_t(c.slope * j);
    // The condition also keeps the write inside the array, since round 61 has no column there.
    if (c.thisturn < HISTORY_ROUNDS) tree_history[0][c.thisturn] = 1000;
    then([&c] {
      EXPECT_EQ(getpixel(c.end_x, c.end_y), pcol[0]) << c.thisturn;
      EXPECT_EQ(count(c.end_x + 2, 100, 639, 379, pcol[0]), 0) << c.thisturn;
      // The line rises throughout, so its end is its highest point and none of its colour may lie
      // above that.
      EXPECT_EQ(count(81, 100, 590, c.end_y - 2, pcol[0]), 0) << "the scale " << c.thisturn;
      EXPECT_EQ(getpixel(300, 380), pcol[2]) << "zeros lie on the axis, last player on top";
      EXPECT_EQ(count(81, 100, 590, 378, pcol[2]), 0);
    });
    key();
    ASSERT_EQ(play([] { s->graph(tree_history, "a", "b"); }), -1);
  }
}

TEST_F(Endings, EveryChartStaysInsideItsAxes) {
  // Lines of every length of game, and luck bars from the largest to the smallest.
  for (int turns : {2, 11, 12, 25, 37, 49, 50, 61}) {
    thisturn = int16_t(turns);
    for (int j = 0; j < HISTORY_ROUNDS; ++j) tree_history[0][j] = 100;
    then([turns] {
      // Two rounds end at 80 + 235 = 315 and cannot reach this far. Eleven rounds have ten steps
      // of 42 and end at 500, the first column looked at.
      if (turns > 10) {
        EXPECT_GT(count(500, 280, 550, 280, pcol[0]), 0) << turns;
      }
      EXPECT_EQ(count(551, 100, 639, 479, pcol[0]), 0) << turns << " rounds: past the axis";
    });
    key();
    ASSERT_EQ(play([] { s->graph(tree_history, "a", "b"); }), -1);
  }
  // The bars have to stay between the heading, which ends at row 149, and the axis at row 380,
  // even for luck far outside the usual few points.
  for (int16_t luck : {13, -13, 40, -200}) {
    luck_history[0] = luck;
    luck_history[1] = int16_t(luck / 2);
    luck_history[2] = 0;
    then([luck] {
      EXPECT_EQ(count(80, 100, 590, 149, pcol[0]), 0) << luck << ": up into the heading";
      EXPECT_EQ(count(80, 381, 590, 430, pcol[0]), 0) << luck << ": below the axis";
      EXPECT_GT(count(80, 150, 590, 380, pcol[0]), 0) << luck;
    });
    key();
    ASSERT_EQ(play([] { s->bargraph(luck_history, "rolls", "luck"); }), -1);
  }
}

// The largest value sets one scale for the whole chart: 500 becomes 250 pixels and reaches row
// 130, and 250 becomes 125 and reaches row 255. With five rounds a step is 94 pixels, so column 2
// lies at 268.
TEST_F(Endings, LargeValuesAreSqueezedIntoTwoHundredAndFiftyPixels) {
  thisturn = 5;
  for (int j = 0; j < 5; ++j) attack_history[1][j] = 500;
  attack_history[0][2] = 250;
  then([] {
    EXPECT_EQ(getpixel(200, 130), pcol[1]);
    EXPECT_EQ(count(81, 100, 590, 128, pcol[1]), 0);
    EXPECT_EQ(getpixel(80 + 2 * 94, 255), pcol[0]) << "250 of 500 is half way";
  });
  key();
  EXPECT_EQ(play([] { s->graph(attack_history, "a", "b"); }), -1);
}

// Zero is at row 250. Each player's colour is looked for on its own side of that line and must be
// missing on the other.
TEST_F(Endings, LuckBarsStandOnTheZeroLineOrHangBelowIt) {
  luck_history[0] = -3;
  luck_history[1] = 4;
  then([] {
    // 470 / 6 = 78 pixels a bar.
    EXPECT_EQ(getpixel(200, 262), pcol[0]) << "below the line";
    EXPECT_NE(getpixel(200, 245), pcol[0]);
    EXPECT_EQ(getpixel(280, 225), pcol[1]) << "above it";
    EXPECT_NE(getpixel(280, 262), pcol[1]);
    EXPECT_EQ(getpixel(500, 250), 7) << "the zero line";
    EXPECT_TRUE(shows(70, 110, "Here's how Death", 7));
    EXPECT_TRUE(shows(70, 120, "rolls", 7));
    EXPECT_TRUE(shows(70, 130, "luck", 7));
    EXPECT_TRUE(shows(60, 180, "S", 7));
    EXPECT_TRUE(shows(60, 280, "M", 7));
    EXPECT_TRUE(shows(60, 320, "S", 7));
    EXPECT_TRUE(shows(440, 256, "P L A Y E R", 7));
  });
  key();
  EXPECT_EQ(play([] { s->bargraph(luck_history, "rolls", "luck"); }), -1);
}

// --- the whole sequences

struct Page {
  const char* label;
  const char* label2;
};

// Shared by both closing sequences, which show the same four charts under different captions.
void expect_page(const Page& p) {
  EXPECT_TRUE(shows(70, 120, p.label, 7)) << p.label;
  EXPECT_TRUE(shows(70, 130, p.label2, 7)) << p.label2;
  EXPECT_TRUE(shows(470, 416, "(press a key)", 7)) << "every page says it waits";
}

// Six pages in a row: the victory screen, four charts and the farewell. Each takes one key, so an
// empty queue together with exit status 0 shows that no page was skipped or added.
TEST_F(Endings, TheVictorySequenceEndsTheProgram) {
  isalive[0] = isalive[2] = 0;
  thisturn = 8;
  then([] { EXPECT_TRUE(shows(424, 366, "(press a key)", 7)); });
  key();  // the victory screen
  const Page pages[] = {{"rolled his dice;", "Overall player luck:"},
                        {"treated the trees;", "Trees standing per turn:"},
                        {"reaped his harvest;", "Attack power used per turn:"},
                        {"weighed souls in the balance;", "Strength of players by turn:"}};
  for (const Page& p : pages) {
    // Captured by value, because the check runs later in play(), when the loop and its variable
    // are gone.
    then([p] {
      expect_page(p);
      EXPECT_EQ(getpixel(79, 300), 7) << "the axis is drawn three pixels thick";
    });
    key();
  }
  then([] {
    // Centred on column 320: at size 2 a letter is 16 pixels wide, so half of a three-letter name
    // is 8 * 3 = 24.
    EXPECT_TRUE(shows(320 - 8 * 3, 280, "Bob", 123, 2));
    EXPECT_TRUE(shows(190, 300, "Is the victor... until next time...", 123));
    EXPECT_TRUE(shows(268, 320, "(press a key)", 123));
    EXPECT_EQ(count(0, 0, 639, 120, 15), 0) << "the screen was cleared";
  });
  key();
  EXPECT_EQ(play([] { ending(); }), 0);
  EXPECT_EQ(keys_left(), 0u);
  EXPECT_EQ(tile[0], nullptr) << "the pictures are released";
}

// Without a winner there is no farewell: the opening screen and four charts use up five keys, and
// then the program ends with status 0 and its pictures released.
TEST_F(Endings, TheSequenceWithoutSurvivorsEndsTheProgram) {
  isalive[0] = isalive[1] = isalive[2] = 0;
  thisturn = 8;
  then([] {
    EXPECT_TRUE(shows(160, 110, "What Lunacy!!", 7, 3));
    EXPECT_TRUE(shows(110, 180, "All the wizards in the game have been destroyed in", 7));
    EXPECT_TRUE(shows(110, 190, "their childish and futile squabbling.  Justice and", 7));
    // The longest line runs into the frame; its last letter is drawn over it.
    EXPECT_TRUE(shows(110, 200, "Truth hang their heads as they view the disaster. Whe", 7));
    EXPECT_TRUE(shows(110, 210, "oh when will people ever learn?", 7));
    EXPECT_EQ(getpixel(100, 330), 7);
    EXPECT_TRUE(shows(424, 316, "(press a key)", 7));
  });
  key();
  const Page pages[] = {{"rolled his dice;", "Overall player luck:"},
                        {"defoliated his domain;", "Trees standing in any given turn:"},
                        {"reaped his harvest;", "Attack power used in any given turn:"},
                        {"allotted his gifts;", "Strength of players by turn:"}};
  for (const Page& p : pages) {
    then([p] { expect_page(p); });
    key();
  }
  EXPECT_EQ(play([] { endingtwo(); }), 0);
  EXPECT_EQ(keys_left(), 0u);
  EXPECT_EQ(tile[0], nullptr);
}

TEST_F(Endings, TheGreysFadeToBlackTwoTimesInThree) {
  seed_for_fade(true);
  const uint64_t before = hb->clock;
  dimthegreys();
  for (int e = 0; e < 16; ++e) {
    // The 16 greys begin at palette entry 16. At the last step the darker ones are held at zero: e
    // = 10 gives 30 - 31, so 0, while e = 11 gives 2 and e = 15 gives 14.
    const int c = std::max(0, 3 * e - 31);  // the last step, k = -31
    EXPECT_EQ(screen().palette[16 + e], (Rgb{uint8_t(c), uint8_t(c), uint8_t(c)})) << e;
  }
  EXPECT_EQ(hb->clock, before) << "no pauses";
}

// Melting lowers the pixels and leaves the palette alone. Sixteen steps of 50 ms take one off at a
// time, so 40 ends at 24, while 20 stops at 16.
TEST_F(Endings, OtherwiseTheSkullMeltsDownThePalette) {
  seed_for_fade(false);
  const Palette palette = screen().palette;
  // The area is columns 250 to 377 and rows 130 to 257. Two marks sit in its opposite corners, and
  // three more lie one pixel outside the left, right and lower edges.
  putpixel(250, 130, 40);
  putpixel(377, 257, 20);
  putpixel(300, 200, 16);
  putpixel(249, 200, 40);
  putpixel(378, 200, 40);
  putpixel(300, 258, 40);
  const uint64_t before = hb->clock;
  dimthegreys();
  EXPECT_EQ(getpixel(250, 130), 24);
  EXPECT_EQ(getpixel(377, 257), 16) << "stops at 16";
  EXPECT_EQ(getpixel(300, 200), 16);
  // The three outside marks keep their 40, which adds up to 120.
  EXPECT_EQ(getpixel(249, 200) + getpixel(378, 200) + getpixel(300, 258), 120) << "outside";
  EXPECT_EQ(hb->clock - before, 16u * 50u);
  EXPECT_EQ(screen().palette, palette);
}

}  // namespace
}  // namespace vonde
