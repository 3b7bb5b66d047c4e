#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spell_book_fixture.h"
#include "spells/casting.h"
#include "spells/spell_book.h"

namespace vonde {
namespace {

using test::BookTest;

constexpr unsigned AIM_BEEP = 80;  // lowbip(4), 100 ms

class Casting : public BookTest {
 protected:
  // The choice screen leaves colour 11 set and the pointer showing the spell picture.
  int cast(int which, int real) {
    setcolor(11);
    cursor = POINTER_SPELL;
    return run([&] { EXPECT_EQ(castspell(which, real), 0); });
  }

  struct Snapshot {
    std::vector<uint8_t> bytes;
    explicit Snapshot(bool) {
      auto add = [&](const void* p, size_t n) {
        auto b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
      };
      add(sq, sizeof sq);
      add(mon, sizeof mon);
      add(moncounter, sizeof moncounter);
      add(alignment, sizeof alignment);
      add(kills, sizeof kills);
      add(luck_history, sizeof luck_history);
    }
    bool operator==(const Snapshot& o) const { return bytes == o.bytes; }
  };
};

TEST_F(Casting, AUsedEntryDoesNowt) {
  const Snapshot before(true);
  const size_t tones = hb->tones.size();
  EXPECT_EQ(cast(0, 1), -1);
  EXPECT_TRUE(shows(485, 400, "You do nowt.", 11));
  EXPECT_TRUE(Snapshot(true) == before);
  EXPECT_EQ(times_played(600, tones), 1);  // downbip(2)
  EXPECT_EQ(curx, 7);
  EXPECT_EQ(cury, 7);
}

TEST_F(Casting, NumbersWithoutASpellDoNothingAndAskNothing) {
  const Snapshot before(true);
  for (int which : {-5, 59, 60, 97, 100, 255}) {
    EXPECT_EQ(cast(which, 1), -1) << which;
    EXPECT_TRUE(Snapshot(true) == before) << which;
  }
}

// Spells that look at their target move the view there; every one of them gives it back.
TEST_F(Casting, TheViewComesBackToTheCasterAfterEverySpellThatMovesIt) {
  monster& lion = creature(1, KIND_LION, 9, 7);
  struct Case {
    int spell;
    int dx, dy;  // the click from the caster's square
  } cases[] = {
      {8, 3, 3},   // forest
      {11, 0, 2},  // blast at empty ground
      {28, 4, 4},  // curse at a wizard, who resists
      {29, 2, 0},  // bless at a good lion
      {12, 4, 4},  // charm at a wizard
      {20, 3, 0},  // shockwave
      {22, 2, 2},  // earthquake
      {99, 4, 4},  // gaze at a wizard
      {21, 4, 4},  // clone a wizard: never
      {27, 4, 4},  // teleport another's wizard: never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    turn_of(0, 0);  // the choice screen draws the view on the caster between spells
    for (int x = 0; x < 15; ++x)
      for (int y = 0; y < 15; ++y) sq[x][y].land = LAND_GROUND;
    lion.status = STATUS_REAL;
    sq[9][7] = {LAND_GROUND, 1, uint8_t(&lion - mon[1]), NOBODY};
    click_square(c.dx, c.dy);
    key(' ');
    EXPECT_EQ(cast(c.spell, 1), -1);
    EXPECT_EQ(curx, 7);
    EXPECT_EQ(cury, 7);
  }
}

TEST_F(Casting, TeleportingTheCastersOwnWizardTakesTheViewAlong) {
  key(' ');  // whom: the caster itself
  click_square(2, -1);
  key(' ');  // where
  EXPECT_EQ(cast(27, 1), -1);
  EXPECT_EQ(mon[0][0].x, 9);
  EXPECT_EQ(mon[0][0].y, 6);
  EXPECT_EQ(sq[9][6].whatside, 0);
  EXPECT_EQ(sq[7][7].whatside, NOBODY);
  EXPECT_EQ(curx, 9);
  EXPECT_EQ(cury, 6);
}

// An aimed choice is crossed out and taken again until its test passes.
TEST_F(Casting, AimedTargetsAreTakenAgainUntilTheTestPasses) {
  monster& lion = creature(1, KIND_LION, 7, 10);
  struct Case {
    const char* name;
    int spell;
    int aim_beeps;  // on every choice, accepted or not; none for Shockwave
  } cases[] = {{"shockwave, at most 8", 20, 0}, {"earthquake, at most 4", 22, 2},
               {"charm, in sight", 12, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    turn_of(0, 0);  // the choice screen draws the view on the caster between spells
    for (int x = 0; x < 15; ++x)
      for (int y = 0; y < 15; ++y) sq[x][y].land = LAND_GROUND;
    sq[14][14].land = LAND_TREES;
    sq[10][10].land = LAND_TREES;
    lion.status = STATUS_REAL;
    lion.whatside = 1;
    sq[7][10] = {LAND_GROUND, 1, uint8_t(&lion - mon[1]), NOBODY};
    sq[11][11].whatside = 1;
    const size_t tones = hb->tones.size();
    bool crossed = false;
    if (c.spell == 12) {
      // Charm works when random(5), its first draw, is not 0.
      uint32_t seed = 1;
      for (; seed_random(seed), random(5) == 0; ++seed) {
      }
      seed_random(seed);
      sq[9][9].land = LAND_WALL;  // between the caster and the other wizard
      click_square(4, 4);         // (11, 11): out of sight
      key(' ');
      then([&] { crossed = getpixel(240, 240) == 0 && getpixel(225, 225) == 0; });
      click_square(-4, -1);  // from the view at (11, 11): the lion at (7, 10)
      key(' ');
    } else {
      click_square(7, 7);  // (14, 14): 10 away
      key(' ');
      then([&] { crossed = getpixel(240, 240) == 0 && getpixel(225, 225) == 0; });
      click_square(-4, -4);  // from the view at (14, 14): (10, 10), 4 away
      key(' ');
    }
    EXPECT_EQ(cast(c.spell, 1), -1);
    EXPECT_TRUE(crossed);
    EXPECT_EQ(times_played(AIM_BEEP, tones, 100), c.aim_beeps);
    if (c.spell == 12) {
      EXPECT_EQ(sq[7][10].whatside, 0);  // the lion, not the wizard out of sight
    } else {
      EXPECT_EQ(sq[10][10].land, LAND_CRATER);
      EXPECT_EQ(sq[14][14].land, LAND_TREES);
    }
  }
}

// Of six plantings, one on an orb is lost and the next choice goes on from the orb.
TEST_F(Casting, PlantingsAfterALostOneStartFromTheOrb) {
  sq[8][7] = {11, NOBODY, 0, 1};
  bool prompt = false;
  then([&] { prompt = shows(485, 370, "Plant trees where?", 2); });
  click_square(1, 0);  // the orb: lost
  key(' ');
  click_square(1, 0);  // one further from the orb
  key(' ');
  click_square(0, 2);  // from the caster again
  key(' ');
  for (int i = 0; i < 3; ++i) key(' ');  // the caster's own square
  EXPECT_EQ(cast(9, 1), -1);
  EXPECT_TRUE(prompt);
  EXPECT_EQ(sq[8][7].land, 11);
  EXPECT_EQ(sq[9][7].land, LAND_TREES);
  EXPECT_EQ(sq[7][9].land, LAND_TREES);
  EXPECT_EQ(sq[7][7].land, LAND_TREES);
  EXPECT_EQ(sq[9][7].whose, 0);
  int trees = 0;
  for (int x = 0; x < 15; ++x)
    for (int y = 0; y < 15; ++y) trees += sq[x][y].land == LAND_TREES;
  EXPECT_EQ(trees, 3);
  EXPECT_EQ(alignment[0], 30);
}

TEST_F(Casting, GiftChoosesFromTheListWithTheLeftButtonOnly) {
  // Near the board's top: the pointer still reaches the first row of the list.
  sq[7][7].whatside = NOBODY;
  mon[0][0].y = 1;
  sq[7][1] = {LAND_GROUND, 0, 0, NOBODY};
  turn_of(0, 0);
  monster& lion = creature(1, KIND_LION, 7, 4);
  book(0, 0, {99, 26, 5});
  bool select_said = false;
  then([&] { select_said = shows(485, 360, "Select a spell...", 5); });
  move(500, row_y(2));
  then([] { input().press(1); });
  move(500, row_y(0));
  click(500, row_y(0));
  bool asked = false;
  then([&] { asked = shows(485, 370, "...for whom?", 5); });
  click_square(0, 3);
  key(' ');
  EXPECT_EQ(cast(26, 1), -1);
  EXPECT_TRUE(select_said);
  EXPECT_TRUE(asked);
  ASSERT_EQ(lion.spellnum, 1);
  EXPECT_EQ(lion.spells[0], SPELL_TRUE_SIGHT);
  EXPECT_EQ(mon[0][0].spellnum, 3);
}

TEST_F(Casting, GiftOfTheGiftSpellItselfIsRefused) {
  book(0, 0, {99, 26, 5});
  const size_t tones = hb->tones.size();
  move(500, row_y(1));
  click(500, row_y(1));
  EXPECT_EQ(cast(26, 1), -1);
  EXPECT_TRUE(shows(485, 370, "Hey! You're trying", 13));
  EXPECT_TRUE(shows(485, 380, "to confuse me!", 13));
  EXPECT_EQ(times_played(1200, tones), 1);  // downbip(8)
  EXPECT_FALSE(shows(485, 370, "...for whom?", 5));
}

// The nema's tea: a choice further than a neighbour is taken again, from her own square.
TEST_F(Casting, TeaIsPouredOnlyNextToTheNema) {
  monster& nema = creature(0, KIND_NEMA, 5, 5);
  monster& lion = creature(0, KIND_LION, 6, 5);
  turn_of(0, int(&nema - mon[0]));
  bool prompt = false;
  then([&] { prompt = shows(485, 390, "Aim the tea spell.", 11); });
  click_square(3, 0);  // three away: again
  key(' ');
  click_square(1, 0);  // the lion, counted from the nema's square
  key(' ');
  EXPECT_EQ(cast(98, 1), -1);
  EXPECT_TRUE(prompt);
  EXPECT_EQ(lion.attack, 4 + 2);
  EXPECT_EQ(lion.defend, 4 + 3);
  EXPECT_EQ(nema.status, STATUS_GONE);
  EXPECT_EQ(moves, 0);
}

TEST_F(Casting, OnlyTrueSightAndTheTeaChooseWithoutTheHintBox) {
  struct Case {
    int spell;
    bool hint;
  } cases[] = {{99, false}, {5, true}, {28, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    turn_of(0, 0);
    bool hint = true;
    then([&] { hint = shows(180, 262, "Use the mouse to", 7); });
    key(' ');
    EXPECT_EQ(cast(c.spell, 1), -1);
    EXPECT_EQ(hint, c.hint);
  }
}

TEST_F(Casting, SummonsAskForASideInTheirColourAndIllusionsNeverRoll) {
  struct Case {
    int spell;
    int colour;
    const char* prompt;
    int real;
  } cases[] = {
      {31, 7, "On what side?", 0},    {37, 12, "On what side?", 0}, {41, 14, "On what side?", 0},
      {46, 13, "On what side?", 0},   {47, 2, "Where, begorrah?", 0}, {50, 13, "On what side?", 0},
      {57, 14, "On what side?", 0},   {57, 14, "On what side?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    SCOPED_TRACE(c.real);
    sq[8][7] = {LAND_GROUND, NOBODY, 0, NOBODY};
    moncounter[0] = 1;
    luck_history[0] = 0;
    bool prompt = false, keypad = false;
    then([&] {
      prompt = shows(485, 400, c.prompt, c.colour);
      keypad = shows(210, 307, "Use keypad to", 7);
    });
    key('6');
    EXPECT_EQ(cast(c.spell, c.real), -1);
    EXPECT_TRUE(prompt);
    EXPECT_TRUE(keypad);
    if (c.real) {
      EXPECT_EQ(std::abs(luck_history[0]), 1);  // the roll was made
    } else {
      EXPECT_EQ(luck_history[0], 0);
      ASSERT_EQ(sq[8][7].whatside, 0);
      EXPECT_EQ(mon[0][sq[8][7].whatmonster].status, STATUS_ILLUSION);
    }
  }
}

// The keypad may point off the board from its edge, or at a square somebody holds: the spell
// is lost and nothing is written.
TEST_F(Casting, SummonsOffTheBoardOrOntoATakenSquareAreLost) {
  sq[7][7].whatside = NOBODY;
  mon[0][0].x = 0;
  sq[0][7] = {LAND_GROUND, 0, 0, NOBODY};
  turn_of(0, 0);
  creature(1, KIND_LION, 1, 7);
  struct Case {
    int spell;
    int key;
    int y;  // the refusal's second row, below the prompt
  } cases[] = {
      {32, '4', 410},  // a retainer, west of the board's edge
      {32, '6', 410},  // onto the lion
      {30, '7', 390},  // Mirror
      {30, '6', 390},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    SCOPED_TRACE(c.key);
    const Snapshot before(true);
    setfillstyle(SOLID_FILL, 0);
    bar(481, 0, 639, 479);
    key(c.key);
    EXPECT_EQ(cast(c.spell, 1), -1);
    EXPECT_TRUE(Snapshot(true) == before);
    bool said = false;
    for (int y = c.y; y < c.y + 8; ++y)
      for (int x = 485; x < 640; ++x) said |= getpixel(x, y) != 0 && getpixel(x, y) != 20;
    EXPECT_TRUE(said);
  }
}

TEST_F(Casting, MirrorAsksWithBothHintsAndReflectsOnTheKeypadSquare) {
  bool prompt = false, hints = false;
  then([&] {
    prompt = shows(485, 370, "Reflect where?", 7);
    hints = shows(180, 262, "Use the mouse to", 7) && shows(210, 307, "Use keypad to", 7);
  });
  key('2');
  EXPECT_EQ(cast(30, 1), -1);
  EXPECT_TRUE(prompt);
  EXPECT_TRUE(hints);
  ASSERT_EQ(sq[7][8].whatside, 0);
  EXPECT_EQ(mon[0][sq[7][8].whatmonster].id, WIZARD);
}

// The inaccurate spells' slip: x first, then y, each by -1, 0 or +1, never off the board.
TEST(Drift, SlipsByOneAtMostAndStaysOnTheBoard) {
  reset_game();
  width = 15;
  height = 10;
  struct Case {
    int8_t x, y;
  } cases[] = {{0, 0}, {14, 9}, {7, 5}, {0, 9}, {14, 0}};
  int moved_x = 0, moved_y = 0, kept_at_edge = 0;
  for (const Case& c : cases)
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      seed_random(seed);
      const int dx = random(3) - 1, dy = random(3) - 1;
      seed_random(seed);
      int8_t x = c.x, y = c.y;
      drift(x, y);
      ASSERT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << int(x) << "," << int(y);
      const int wantx = c.x + dx >= 0 && c.x + dx < width ? c.x + dx : c.x;
      const int wanty = c.y + dy >= 0 && c.y + dy < height ? c.y + dy : c.y;
      EXPECT_EQ(x, wantx);
      EXPECT_EQ(y, wanty);
      moved_x += x != c.x;
      moved_y += y != c.y;
      kept_at_edge += wantx == c.x && dx != 0;
      // Two draws, no more.
      const int next = random_value();
      seed_random(seed);
      random(3);
      random(3);
      EXPECT_EQ(next, random_value());
    }
  EXPECT_GT(moved_x, 0);
  EXPECT_GT(moved_y, 0);
  EXPECT_GT(kept_at_edge, 0);
}

// Each spell that asks for something asks in its own words, rows and colour while it waits, and
// the ones with a closing line leave it when they are done.
TEST_F(Casting, EverySpellAsksInItsOwnWordsAndColour) {
  struct Line {
    int row;
    const char* text;
  };
  struct Case {
    int spell, colour;
    std::vector<Line> asks, closes;
    int targets;  // squares chosen: the lion's, or the caster's own for the rest
  } cases[] = {
      {5, 12, {{400, "Strengthen whom?"}}, {{380, "becomes stronger!"}}, 1},
      {6, 12, {{400, "Find HERO material!"}}, {{380, "looks... HEROIC!!"}}, 1},
      {7, 12, {{400, "But which corpse?"}}, {{370, "Not a corpse."}}, 1},
      {14, 12, {{400, "Weaken whom?"}}, {{380, "shivers miserably."}}, 1},
      {15, 12, {{400, "Hasten whom?"}}, {{380, "speeds up!"}}, 1},
      {16, 12, {{400, "Give whom wings?"}}, {{380, "can now fly."}}, 1},
      {17, 12, {{400, "Protect whom?"}}, {{380, "is protected."}}, 1},
      {12, 11, {{360, "Where to beam your"}, {370, "charismatic smile?"}}, {}, 1},
      {21, 7, {{370, "Clone whom?"}}, {{380, "A clone begins to"}, {390, "take form."}}, 1},
      {27, 4, {{360, "Teleport whom?"}}, {{370, "To where?"}}, 2},
      {99, 4, {{360, "Gaze at what?"}}, {}, 1},
      {8, 2, {{370, "Put forest where?"}}, {{380, "Eco-spell finished."}}, 1},
      {9, 2, {{370, "Plant trees where?"}}, {{380, "Trees all planted."}}, 6},
      {10, 2, {{370, "Build walls where?"}}, {{380, "Walls all built."}}, 6},
      {23, 6, {{370, "Plant grass where?"}}, {{380, "Grass all planted."}}, 6},
      {25, 8, {{370, "Afflict what places?"}}, {{380, "Mirkwoods finished."}}, 6},
      {11, 4, {{370, "Aim the blast!"}}, {}, 1},
      {28, 4, {{370, "Aim the curse!"}}, {}, 1},
      {29, 4, {{370, "Bless what?"}}, {}, 1},
      {20, 4, {{370, "Aim the shockwave."}}, {{380, "You revel in the"}, {390, "destruction!"}}, 1},
      {22, 6, {{370, "Quake? Where?"}}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    SetUp();
    creature(1, KIND_LION, 9, 7);
    bool asked = false;
    then([&] {
      asked = true;
      for (const Line& l : c.asks) asked = asked && shows(485, l.row, l.text, c.colour);
    });
    click_square(2, 0);  // the lion
    key(' ');
    // Further choices are the caster's own square, or the one just chosen for a second one.
    for (int i = 1; i < c.targets; ++i) {
      click_square(c.spell == 27 ? 0 : -2, 0);
      key(' ');
    }
    if (c.spell == 21) {
      // Clone fails when its first draw, random(4), is 0.
      for (uint32_t seed = 1;; ++seed) {
        seed_random(seed);
        if (random(4) != 0) {
          seed_random(seed);
          break;
        }
      }
    }
    EXPECT_EQ(cast(c.spell, 1), -1);
    EXPECT_TRUE(asked);
    for (const Line& l : c.closes) EXPECT_TRUE(shows(485, l.row, l.text, c.colour)) << l.text;
    TearDown();
  }
  SetUp();
}

// The spells that ask nothing say what they do.
TEST_F(Casting, SpellsWithoutATargetSayWhatTheyDo) {
  struct Case {
    int spell, colour, row;
    const char* text;
  } cases[] = {{18, 4, 400, "You invoke a swarm"}, {13, 13, 400, "The ritual starts..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    SetUp();
    EXPECT_EQ(cast(c.spell, 1), -1);
    EXPECT_TRUE(shows(485, c.row, c.text, c.colour));
    TearDown();
  }
  SetUp();
}

}  // namespace
}  // namespace vonde
