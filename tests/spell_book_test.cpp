#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "game_fixture.h"
#include "platform/keys.h"
#include "spell_book_fixture.h"
#include "spells/spell_book.h"
#include "spells/spell_list.h"

namespace vonde {
namespace {

using test::BookTest;

// ---- names and colours

TEST(SpellName, DrawableNamesAreSixteenLettersAndTwoMarks) {
  for (int n = 1; n <= 58; ++n) {
    uint8_t colour = 0;
    const std::string name = screenmsgs::spellname(n, &colour);
    ASSERT_EQ(name.size(), 18u) << n;
    EXPECT_NE(name[0], ' ') << n;
    const std::string marks = name.substr(16);
    if (n < 30) {
      EXPECT_TRUE(marks[0] == 'L' || marks[0] == '-') << n << " " << marks;
      EXPECT_TRUE(marks[1] == 'R' || marks[1] == 'S' || marks[1] == '-') << n << " " << marks;
    } else {
      EXPECT_EQ(marks[0], ' ') << n;
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(marks[1]))) << n;
    }
    // Every drawable spell is in one of the four groups, except the two curses and Mirror.
    if (n != 28 && n != 29 && n != 30) {
      EXPECT_TRUE(colour == SPELL_EVIL || colour == SPELL_YELLOW || colour == SPELL_GREEN ||
                  colour == SPELL_GOOD)
          << n << " " << int(colour);
    }
  }
}

// ---- the success roll

// For each value 0..999 of random(1000), a seed whose first draw gives it.
const std::map<int, uint32_t>& seeds_by_draw() {
  static const std::map<int, uint32_t> seeds = [] {
    std::map<int, uint32_t> found;
    for (uint32_t seed = 1; found.size() < 1000 && seed < 2000000; ++seed) {
      seed_random(seed);
      found.emplace(random(1000), seed);
    }
    return found;
  }();
  return seeds;
}

TEST(Calcspell, ThresholdsByDifficultyAndAlignment) {
  reset_game();
  ASSERT_EQ(seeds_by_draw().size(), 1000u);
  const int products[] = {-299, -150, 0, 150, 300};
  const int thresholds[7][5] = {
      {438, 618, 875, 1237, 1750}, {375, 530, 750, 1060, 1500}, {313, 441, 625, 883, 1250},
      {250, 353, 500, 707, 1000},  {187, 265, 375, 530, 750},   {125, 176, 250, 353, 500},
      {62, 88, 125, 176, 250},
  };
  curpla = 1;
  for (int d = 1; d <= 7; ++d)
    for (int k = 0; k < 5; ++k) {
      const int t = thresholds[d - 1][k];
      // Both signs of the spell meet the player's score the same way.
      for (int align : {1, -1}) {
        alignment[1] = int16_t(products[k] * align);
        auto roll = [&](int r) {
          seed_random(seeds_by_draw().at(r));
          return calcspell(d, align);
        };
        if (t <= 999) {
          EXPECT_EQ(roll(t - 1), 0) << "difficulty " << d << " product " << products[k];
          EXPECT_EQ(roll(t), 1) << "difficulty " << d << " product " << products[k];
        } else {
          EXPECT_EQ(roll(999), 0) << "difficulty " << d << " product " << products[k];
        }
      }
    }
}

TEST(Calcspell, LuckMovesWithTheHalfOfTheRollForTheCurrentPlayer) {
  reset_game();
  curpla = 2;
  struct Case {
    int r, luck;
  } cases[] = {{0, 1}, {499, 1}, {500, -1}, {999, -1}};
  for (const Case& c : cases) {
    luck_history[2] = 10;
    seed_random(seeds_by_draw().at(c.r));
    calcspell(4, 1);
    EXPECT_EQ(luck_history[2], 10 + c.luck) << c.r;
    EXPECT_EQ(luck_history[0] + luck_history[1] + luck_history[3], 0);
  }
}

// ---- the spell panel and the choice

class SpellChoice : public BookTest {
 protected:
  monster& wiz() { return mon[0][0]; }
};

TEST_F(SpellChoice, PanelListsTheBookInItsColoursUnderThePlayersName) {
  book(0, 0, {99, 0, 37, 13});
  alignment[0] = 120;
  s->spells(wiz());
  EXPECT_EQ(getpixel(482, 0), 20);
  EXPECT_EQ(getpixel(639, 479), 20);
  EXPECT_TRUE(shows(482, 70, "Tarsel", 30));
  EXPECT_TRUE(shows(482, 95, "True Sight", 78));
  EXPECT_TRUE(shows(482, 105, "...", 80));
  EXPECT_TRUE(shows(482, 115, "Call red dragon  6", 64));
  EXPECT_TRUE(shows(482, 125, "Reincarnate     --", 72));
  EXPECT_EQ(getpixel(482, 140), 20);  // nothing past the last entry
  // The emblem sits in a black ring of radius 29.
  EXPECT_EQ(getpixel(600 + 28, 30), 0);
  EXPECT_EQ(getpixel(600 + 31, 30), 20);
}

TEST_F(SpellChoice, ABookOfUpToTwentyEightEntriesStaysBetweenTheNameAndThePrompts) {
  struct Case {
    int entries;
    int top;  // the first row: 95 as long as the book leaves room
  } cases[] = {{25, 95}, {26, 95}, {27, 90}, {28, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    std::vector<uint8_t> entries(size_t(c.entries), 45);
    entries.front() = 37;
    entries.back() = 99;
    book(0, 0, entries);
    s->spells(wiz());
    const int last = c.top + 10 * (c.entries - 1);
    EXPECT_TRUE(shows(482, c.top, "Call red dragon  6", 64));
    EXPECT_TRUE(shows(482, last, "True Sight", 78));
    EXPECT_GT(c.top, 77) << "below the player's name";
    EXPECT_EQ(spellrow(last + 5, c.entries), c.entries - 1);
    EXPECT_EQ(spellrow(c.top, c.entries), 0);
    // The last row's outline ends above the first prompt's row.
    setcolor(SPELL_HIGHLIGHT);
    spellrowbox(c.entries - 1, c.entries);
    EXPECT_EQ(getpixel(630, last - 1), SPELL_HIGHLIGHT);
    EXPECT_EQ(getpixel(630, last + 9), SPELL_HIGHLIGHT);
  }
}

TEST_F(SpellChoice, LeftButtonCastsForRealAndRightForAnIllusion) {
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    moncounter[0] = 1;
    sq[8][7] = {LAND_GROUND, NOBODY, 0, NOBODY};
    book(0, 0, {99, 32, 13});
    const size_t tones = hb->tones.size();
    move(500, row_y(1));
    if (left) click(500, row_y(1));
    else rclick(500, row_y(1));
    key('6');  // "On what side?": to the right
    key(' ');  // "Press space..."
    EXPECT_EQ(run(spells), -1);
    ASSERT_EQ(moncounter[0], 2);
    EXPECT_EQ(mon[0][1].id, 2);  // a retainer
    EXPECT_EQ(mon[0][1].status, left ? STATUS_REAL : STATUS_ILLUSION);
    EXPECT_EQ(sq[8][7].whatside, 0);
    EXPECT_EQ(times_played(3200, tones), 1);  // the beep of the spell's number
    EXPECT_EQ(wiz().spells[1], SPELL_USED);
    EXPECT_EQ(wiz().spellnum, 3);
  }
}

TEST_F(SpellChoice, PointerAboveTheListChoosesTheFirstRowAndBelowItTheLast) {
  struct Case {
    int y;
    unsigned beep;  // 100 Hz for each unit of the spell's number
    int cleared;
  } cases[] = {{20, 1300, 0}, {94, 1300, 0}, {row_y(2), 1800, 2}, {464, 1800, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    book(0, 0, {13, 0, 18});
    const size_t tones = hb->tones.size();
    move(500, c.y);
    click(500, c.y);
    key(' ');
    EXPECT_EQ(run(spells), -1);
    EXPECT_EQ(times_played(c.beep, tones), 1);
    EXPECT_EQ(wiz().spells[c.cleared], SPELL_USED);
    EXPECT_EQ(wiz().spells[2 - c.cleared], c.cleared ? 13 : 18);
  }
}

TEST_F(SpellChoice, TheHighlightFollowsThePointerRow) {
  book(0, 0, {13, 0, 18});
  std::vector<int> top_edge;  // the top edge of rows 0..2 at x 630, where no text reaches
  auto look = [&] {
    for (int row = 0; row < 3; ++row) top_edge.push_back(getpixel(630, 94 + 10 * row));
  };
  move(500, row_y(0));
  then(look);
  move(500, row_y(2));
  then(look);
  click(500, row_y(2));
  key(' ');
  EXPECT_EQ(run(spells), -1);
  // The panel's 20 with the highlight's 11 laid over it by XOR.
  // Row k is outlined from y 94 + 10 k to 104 + 10 k: neighbours share an edge.
  EXPECT_EQ(top_edge, (std::vector<int>{20 ^ 11, 20 ^ 11, 20, 20, 20, 20 ^ 11}));
}

TEST_F(SpellChoice, AKeyShowsTheHighlightedSpellsHelpAndTheChoiceGoesOn) {
  book(0, 0, {13, 0, 18});
  // Near the board's top the view keeps the pointer off the first rows of the list.
  mon[0][0].y = 1;
  sq[7][7].whatside = NOBODY;
  sq[7][1] = {LAND_GROUND, 0, 0, NOBODY};
  turn_of(0, 0);
  const size_t tones = hb->tones.size();
  bool help_shown = false, still_highlighted = false;
  move(500, row_y(2));
  key('x');
  then([&] {
    help_shown = shows(160, 170, "Help on:", 15) && shows(160, 180, "Swarm", 68) &&
                 shows(160, 200, "Calls a swarm of", 68);
  });
  key('q');  // leaves the help page
  then([&] { still_highlighted = getpixel(630, 94 + 20) == (20 ^ 11); });
  move(500, row_y(0));
  click(500, row_y(0));
  key(' ');
  EXPECT_EQ(run(spells), -1);
  EXPECT_TRUE(help_shown);
  EXPECT_TRUE(still_highlighted);
  EXPECT_EQ(times_played(1800, tones), 0);  // the help chose nothing
  EXPECT_EQ(times_played(1300, tones), 1);  // the first row was still in reach
  EXPECT_EQ(wiz().spells[0], SPELL_USED);
  EXPECT_EQ(wiz().spells[2], 18);
}

TEST_F(SpellChoice, BangTypedWithTheClickLeavesAtOnce) {
  book(0, 0, {13, 0, 18});
  const size_t tones = hb->tones.size();
  move(500, row_y(0));
  key('a');  // the help page of the first row...
  key(' ');  // ...left again
  then([] {
    input().press(0);
    input().push_key('k');
    input().push_key('!');
  });
  EXPECT_EQ(run(spells), 0);
  EXPECT_EQ(times_played(1300, tones), 0);
  EXPECT_EQ(wiz().spells[0], 13);
}

TEST_F(SpellChoice, OtherKeysTypedWithTheClickAreDropped) {
  book(0, 0, {13});
  move(500, row_y(0));
  act([] {
    input().press(0);
    input().push_key('k');
  });
  key(' ');  // the "Press space..." wait gets a key of its own
  EXPECT_EQ(run(spells), -1);
  EXPECT_TRUE(input().keys.empty());
  EXPECT_EQ(wiz().spellnum, 0);
}

TEST_F(SpellChoice, ARightClickFromBeforeTheBookOpenedChoosesNothing) {
  book(0, 0, {13, 0, 18});
  input().press(1);
  input().press(0);
  const size_t tones = hb->tones.size();
  move(500, row_y(2));
  click(500, row_y(2));
  key(' ');
  EXPECT_EQ(run(spells), -1);
  EXPECT_EQ(times_played(1800, tones), 1);
  EXPECT_EQ(times_played(1300, tones), 0);
}

TEST_F(SpellChoice, UsedEntriesAreClearedTrueSightStaysAndAnEmptyBookCloses) {
  struct Case {
    std::vector<uint8_t> before;
    int row;
    std::vector<uint8_t> after;
    int spellnum;
  } cases[] = {
      {{0, 0, 13}, 2, {0, 0, 0}, 0},      // the last spell closes the book
      {{13, 0, 18}, 0, {0, 0, 18}, 3},    // others are left
      {{0, 0, 0}, 1, {0, 0, 0}, 0},       // a used entry can still be chosen
      {{99, 0, 0}, 0, {99, 0, 0}, 3},     // True Sight for ever
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    book(0, 0, c.before);
    move(500, row_y(c.row));
    click(500, row_y(c.row));
    if (c.before[size_t(c.row)] == SPELL_TRUE_SIGHT) key(' ');  // gazes at its own square
    key(' ');
    EXPECT_EQ(run(spells), -1);
    EXPECT_EQ(std::vector<uint8_t>(wiz().spells, wiz().spells + 3), c.after);
    EXPECT_EQ(wiz().spellnum, c.spellnum);
  }
}

TEST_F(SpellChoice, AfterTheSpellThePanelAndTheViewAreBackOnTheCaster) {
  book(0, 0, {0});
  move(500, row_y(0));
  click(500, row_y(0));
  bool waited_with_notice = false;
  then([&] { waited_with_notice = shows(195, 312, "Press space...", 7); });
  key(' ');
  EXPECT_EQ(run(spells), -1);
  EXPECT_TRUE(waited_with_notice);
  EXPECT_TRUE(shows(482, 87, "Player and mode:", 12));
  // The list is gone, with no piece of it kept under the pointer, which stood over it.
  for (int y = 82; y < 120; ++y)
    for (int x = 481; x < 520; ++x) ASSERT_NE(getpixel(x, y), 20) << x << "," << y;
  EXPECT_EQ(curx, 7);
  EXPECT_EQ(cury, 7);
  EXPECT_EQ(m->current_map, m->bitmap_0);
}

TEST_F(SpellChoice, RefusalBoxWaitsForAKeyAndGoesAway) {
  bool shown = false;
  then([&] {
    shown = shows(190, 262, "No spells are", 7) && shows(190, 272, "available now.", 7) &&
            shows(190, 282, "Press something...", 7);
  });
  key('z');
  EXPECT_EQ(run(nospells), -1);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(shows(190, 262, "No spells are", 7));
  EXPECT_TRUE(input().keys.empty());
}

// Through the turn loop: "s" opens the book; the last spell of a book closes it, and a later
// turn's "s" gets the refusal box.
class BookInPlay : public test::GameTest {};

TEST_F(BookInPlay, TheLastSpellClosesTheBookForLaterTurns) {
  int spellnum_after = -1;
  bool refused = false;
  then([] {
    std::memset(mon[0][0].spells, 0, sizeof mon[0][0].spells);
    mon[0][0].spellnum = 3;
    mon[0][0].spells[2] = 13;
  });
  key('s');
  click(240, 240);  // the pointer is below the list: its last row
  key(' ');         // after the spell
  then([&] { spellnum_after = mon[0][0].spellnum; });
  key(' ');  // the wizard's turn is over
  key('x');  // "NEXT PIECE"
  key('x');  // "NEW TURN"
  key(' ');  // the other wizard passes
  key('x');
  key('x');
  then([&] { EXPECT_EQ(thisturn, 1); });
  key('s');
  then([&] { refused = test::text_shown(190, 262, "No spells are", 7); });
  key('x');
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(spellnum_after, 0);
  EXPECT_TRUE(refused);
}

// Escape, or a right click away from the list, closes the book: nothing is cast or used up, and
// the book opens again in the same turn.
TEST_F(BookInPlay, EscapeAndARightClickAwayFromTheListCloseTheBookUnused) {
  std::vector<int> entries_after_close, spelt_after_close;
  bool panel_back = false, used = false;
  then([] {
    std::memset(mon[0][0].spells, 0, sizeof mon[0][0].spells);
    mon[0][0].spellnum = 3;
    mon[0][0].spells[1] = 5;
    mon[0][0].spells[2] = 13;
  });
  auto after_close = [&] {
    then([&] {
      entries_after_close.push_back(mon[0][0].spellnum * 1000 + mon[0][0].spells[1] * 100 +
                                    mon[0][0].spells[2]);
      spelt_after_close.push_back(spelt);
      panel_back = !test::text_shown(482, 105, "Strength        --", SPELL_GREEN);
    });
  };
  key('s');
  key(KEY_ESCAPE);
  after_close();
  key('s');
  rclick(100, 100);  // on the board, away from the list
  act([] {});        // a pass for the game to take the right button
  after_close();
  key('s');
  move(500, 95 + 10 * 2 + 4);  // the list's last row
  rclick(500, 95 + 10 * 2 + 4);  // an illusion of it, as always
  key(' ');
  then([&] { used = mon[0][0].spells[2] == SPELL_USED && spelt == 1; });
  EXPECT_EQ(run(), 99);  // the script has run out
  EXPECT_TRUE(panel_back) << "the list is gone from the panel";
  EXPECT_EQ(entries_after_close, (std::vector<int>{3513, 3513}));
  EXPECT_EQ(spelt_after_close, (std::vector<int>{0, 0}));
  EXPECT_TRUE(used) << "a real cast uses its entry and the turn's cast";
}

}  // namespace
}  // namespace vonde
