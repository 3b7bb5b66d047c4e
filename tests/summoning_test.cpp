/*
 * Casts the summoning spells straight from code and checks the creature that comes, the slot and
 * counters it takes and the lines written on the panel. Chance is made predictable through the one
 * shared generator: a test seeds it, makes the spell's draws itself or looks for a draw that
 * suits, then seeds it again so that the spell meets the same numbers. Board, creature tables,
 * alignment and kills are globals too, so loops over cases call SetUp() by hand for each case.
 * Changes to the board and the final seeding have to follow that call and come before the cast.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/random.h"
#include "platform/graphics.h"
#include "spell_fixture.h"
#include "spells/spell_effects.h"

namespace vonde::test {
namespace {

class Summoning : public SpellTest {
 protected:
  // A seed whose first draw of random(1000) is below 100: every calcspell roll of these
  // summons works with it.
  static uint32_t luckyseed() {
    // The trial draw has already moved the generator on when this returns, so a caller has to pass
    // the returned seed to seed_random() again before it casts.
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if (random(1000) < 100) return seed;
    }
  }
  // A seed whose first draw of random(n) is below `below`.
  static uint32_t seedfor(int n, int below) {
    // seedfor(8, 3) returns a seed whose first random(8) gives 0, 1 or 2. `below` has to be at
    // least 1, because the search has no upper limit and would not end if no draw could qualify.
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if (random(n) < below) return seed;
    }
  }
  // Slots 1..28 of player p in use, on rows 12 and 13 of the board.
  void filltable(int p) {
    while (moncounter[p] < maxmon) {
      const int i = moncounter[p];
      // Slot 1 lands on (1, 12), slot 14 on (14, 12), slot 15 on (0, 13) and slot 28 on (13, 13),
      // so no two share a square. Tests that use this have to keep their own pieces off these two
      // rows.
      creature(p, KIND_LOYAL_RETAINER, i % 15, 12 + i / 15);
    }
  }
  // Walls on every square of the board but the caster's.
  static void wallin() {
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        if (sq[x][y].whatside == NOBODY) sq[x][y].land = LAND_WALL;
  }
};

TEST_F(Summoning, EachRollPassesAtTheDifficultyItsNameShows) {
  // At a neutral alignment a difficulty d works on a draw below (8 - d) * 125 of 1000.
  auto seed_drawing = [](int r) {
    // Looks for one exact number, then rewinds to the same seed so that the spell's own first draw
    // is r. An r outside 0..999 would keep the search running for ever.
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if (random(1000) == r) {
        seed_random(seed);
        return;
      }
    }
  };
  // Spells 32 and 35 are left out because they never fail, 48 because it goes by the kill count
  // and 50 because it draws from 8 instead of 1000.
  for (int spell : {31, 33, 34, 36, 37, 38, 39, 40, 41, 45, 46, 47, 49, 51, 52, 53, 54, 55, 56,
                    57, 58}) {
    uint8_t colour;
    const std::string name = screenmsgs::spellname(spell, &colour);
    // The last character of the name is the difficulty. A 3 gives a mark of (8 - 3) * 125 = 625,
    // so a draw of 624 has to work and 625 has to fail, which pins the boundary exactly. The digit
    // has to lie in 1..7, since 0 or 8 would ask seed_drawing for a number that random(1000)
    // cannot return.
    const int digit = name.back() - '0';
    const int mark = (8 - digit) * 125;
    for (bool works : {true, false}) {
      SCOPED_TRACE(::testing::Message() << name << (works ? " at " : " past ") << mark);
      SetUp();
      seed_drawing(works ? mark - 1 : mark);
      summoncreature(spell, 1, 1, 6, 5);
      EXPECT_EQ(at(6, 5) != nullptr, works);
    }
  }
}

TEST_F(Summoning, RightButtonSummonsComeAsIllusionsWithoutARoll) {
  // Alignments that make the real roll of each spell as hard as it gets.
  struct Case {
    int spell;
    uint8_t kind;
    int16_t align;
  } cases[] = {{41, 11, -299}, {37, 7, 299}, {57, KIND_ZOMBIE + UNDEAD_BIT, 299}, {31, 1, 299}, {50, 24, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    SetUp();
    alignment[0] = c.align;
    // Kept to compare after the cast: a success roll would show in the luck history, and an
    // illusion must leave its first entry as it was.
    const int16_t luck = luck_history[0];
    summoncreature(c.spell, 0, 2, 6, 5);
    ASSERT_NE(at(6, 5), nullptr);
    EXPECT_EQ(at(6, 5)->id, c.kind);
    EXPECT_EQ(at(6, 5)->status, STATUS_ILLUSION);
    EXPECT_EQ(luck_history[0], luck) << "no success roll for the right button";
    EXPECT_EQ(moncounter[0], 2);
    expect_board_consistent();
  }
}

TEST_F(Summoning, UndeadKindsComeUndeadForRealAndAsIllusionsOtherwise) {
  struct Case {
    int spell;
    uint8_t kind;
  } cases[] = {{33, 3}, {38, 8}, {39, 9}, {40, 10}, {57, 25}};
  for (const Case& c : cases) {
    for (int real : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "spell " << c.spell << " real " << real);
      SetUp();
      alignment[0] = -299;
      seed_random(luckyseed());
      summoncreature(c.spell, real, real ? 1 : 2, 5, 4);
      const monster* made = at(5, 4);
      ASSERT_NE(made, nullptr);
      // The kind carries UNDEAD_BIT in both rounds, so kind 3 comes as 3 + UNDEAD_BIT even as an
      // illusion. Only the status tells the two apart.
      EXPECT_EQ(made->id, c.kind + UNDEAD_BIT);
      EXPECT_EQ(made->status, real ? STATUS_UNDEAD : STATUS_ILLUSION);
    }
  }
}

TEST_F(Summoning, TheHoundComesForRealOnlyToAGentlePlayer) {
  struct Case {
    int8_t kills;
    int real;
    bool comes;
  } cases[] = {{3, 1, false}, {2, 1, true}, {9, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kills " << int(c.kills) << " real " << c.real);
    SetUp();
    // No seed is needed here, as the kills decide: two are still accepted and three are refused.
    // The case with nine shows that an illusion ignores the count.
    kills[0] = c.kills;
    summoncreature(48, c.real, c.real ? 1 : 2, 4, 5);
    EXPECT_EQ(at(4, 5) != nullptr, c.comes);
    if (c.comes) {
      EXPECT_EQ(at(4, 5)->id, 16);
      EXPECT_EQ(at(4, 5)->status, c.real ? STATUS_REAL : STATUS_ILLUSION);
      EXPECT_TRUE(shows(400, "Your trusty dog", 7));
    } else {
      EXPECT_EQ(moncounter[0], 1);
      EXPECT_TRUE(shows(400, "You are too brutal", 7));
      EXPECT_TRUE(shows(410, "to own a dog!", 7));
    }
  }
}

TEST_F(Summoning, FailureAndSuccessLinesStandAtTheirRows) {
  // The mutant fails three times in eight and writes one row lower, under its prompt.
  seed_random(seedfor(8, 3));
  // This writes the prompt by hand. If the mutant used row 400 as the other summons do, its line
  // would disturb the prompt and the check below would fail.
  setcolor(13);
  outtextxy(485, 400, "On what side?");
  summoncreature(50, 1, 1, 6, 6);
  EXPECT_EQ(at(6, 6), nullptr);
  EXPECT_TRUE(shows(400, "On what side?", 13));
  EXPECT_TRUE(shows(410, "Your complex spell", 13));
  EXPECT_TRUE(shows(420, "fails utterly.", 13));

  // The salamander's failure is one line.
  SetUp();
  alignment[0] = -299;
  for (uint32_t seed = 1;; ++seed) {
    seed_random(seed);
    if (random(1000) > 600) {
      seed_random(seed);
      break;
    }
  }
  summoncreature(56, 1, 1, 6, 6);
  EXPECT_EQ(at(6, 6), nullptr);
  EXPECT_TRUE(shows(400, "You feel a chill.", 14));
  // The mutant's failure wrote on this row earlier in the test, so the check also depends on
  // SetUp() having cleared the panel.
  EXPECT_FALSE(rowused(410));

  // The archer never fails.
  SetUp();
  summoncreature(35, 1, 1, 6, 6);
  ASSERT_NE(at(6, 6), nullptr);
  EXPECT_EQ(at(6, 6)->id, 5);
  EXPECT_TRUE(shows(400, "A trusty marksman", 7));
  EXPECT_TRUE(shows(410, "appears beside you.", 7));
}

TEST_F(Summoning, ASquareOffTheBoardOrTakenOrAFullTableRefusesAndLosesTheSpell) {
  struct Case {
    const char* what;
    int tgx, tgy;
    bool full;
    const char* line;
  } cases[] = {
      {"off the board", -1, 5, false, "Nothing can stand"},
      {"taken", 1, 5, false, "Somebody's already"},
      {"full table", 0, 4, true, "No room for more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The caster on the left edge, an enemy wizard beside it.
    sq[5][5].whatside = NOBODY;
    // Moving a wizard takes both ends of the link: the coordinates in its mon record and the side
    // and slot on the square. Only x changes for the caster, who keeps row 5; the enemy moves from
    // (10, 10) to (1, 5).
    mon[0][0].x = 0;
    sq[0][5] = {0, 0, 0, NOBODY};
    sq[1][5].whatside = 1;
    sq[1][5].whatmonster = 0;
    sq[10][10].whatside = NOBODY;
    mon[1][0].x = 1;
    mon[1][0].y = 5;
    curx = 0;
    // The target (0, 4) is on the board and empty, and filltable() uses only rows 12 and 13, so
    // the full table is the sole ground for refusing here.
    if (c.full) filltable(0);
    const int8_t counter = moncounter[0];
    const int16_t luck = luck_history[0];
    const monster enemy = mon[1][0];
    for (int spell : {32, 41, 30}) {
      if (spell == 30)
        mirrorspell(int8_t(c.tgx), int8_t(c.tgy));
      else
        summoncreature(spell, 1, 1, int8_t(c.tgx), int8_t(c.tgy));
      // The mirror image writes on row 380 and the others on 400. The colour works out as 7 + 7 =
      // 14 for spell 41 and plain 7 for the other two.
      EXPECT_TRUE(shows(spell == 30 ? 380 : 400, c.line, 7 + 7 * (spell == 41))) << spell;
    }
    EXPECT_EQ(moncounter[0], counter);
    EXPECT_EQ(luck_history[0], luck) << "a refused summons does not roll";
    EXPECT_EQ(std::memcmp(&mon[1][0], &enemy, sizeof enemy), 0);
    expect_board_consistent();
    expect_outside_untouched();
  }
}

TEST_F(Summoning, AFullTableTakesTheLowestGoneSlotWipedClean) {
  filltable(0);
  // Two slots are freed so that there is a choice: the cast has to take 4 and leave 9 gone.
  for (int i : {9, 4}) {
    monster& gone = mon[0][i];
    sq[gone.x][gone.y].whatside = NOBODY;
    gone.status = STATUS_GONE;
    gone.immunities = 3;
    gone.spells[5] = 12;
  }
  summoncreature(32, 1, 1, 5, 6);
  const monster& made = mon[0][4];
  EXPECT_EQ(made.id, 2);
  EXPECT_EQ(made.status, STATUS_REAL);
  EXPECT_EQ(made.immunities, 0) << "nothing of the gone creature is kept";
  EXPECT_EQ(made.spells[5], 0);
  EXPECT_EQ(sq[5][6].whatmonster, 4);
  EXPECT_EQ(moncounter[0], 29);
  EXPECT_EQ(mon[0][9].status, STATUS_GONE);
  expect_board_consistent();
}

TEST_F(Summoning, TheMirrorImageIsAnIllusoryWizard) {
  cheetR = NO_CHEAT;
  mirrorspell(5, 6);
  const monster& image = mon[0][1];
  EXPECT_EQ(image.id, WIZARD);
  EXPECT_EQ(image.status, STATUS_ILLUSION);
  EXPECT_EQ(image.graphic, mon[0][0].graphic);
  EXPECT_EQ(image.spellnum, 25);
  EXPECT_EQ(sq[5][6].whatmonster, 1);
  EXPECT_TRUE(shows(380, "You are no longer", 7));
  EXPECT_TRUE(shows(390, "unique!", 7));
}

// The wandering summons, replayed from their seed: where each attempt lands and what it makes.
TEST_F(Summoning, CallMinionsWandersFiveTimesAndPaysTwentyPerCreature) {
  // Walls all round the caster: only wanders of two squares can bring anybody.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy) sq[5 + dx][5 + dy].land = LAND_WALL;
  int made_total = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SetUp();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx || dy) sq[5 + dx][5 + dy].land = LAND_WALL;
    struct Made {
      int x, y;
      uint8_t kind;
    };
    std::vector<Made> expected;
    seed_random(seed);
    int x = 5, y = 5;
    for (int a = 0; a < 5; ++a) {
      // Each step is -1, 0 or 1 from the last position, not from the caster. Five steps from 5
      // stay within 0..10, so the square looked up below is on the board.
      x += random(3) - 1;
      y += random(3) - 1;
      // Drawn before the square is tested, because a lost attempt uses its three draws as well;
      // that is what makes 5 * 3 = 15 below.
      const int r = random(3);
      // A lost attempt keeps the new x and y, so the walk can pass through a wall and come out
      // beyond it.
      if (sq[x][y].land == LAND_WALL || sq[x][y].whatside != NOBODY) continue;
      bool again = false;
      // sq does not change during this prediction, so squares taken by earlier creatures of the
      // same cast are looked up in the list.
      for (const Made& m : expected) again |= m.x == x && m.y == y;
      if (!again) expected.push_back({x, y, uint8_t(r ? 2 : 5)});
    }
    seed_random(seed);
    callminions(1);
    EXPECT_EQ(draws_since(seed), 15) << "three draws an attempt, none by the creatures";
    ASSERT_EQ(moncounter[0], 1 + int(expected.size()));
    int shift = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      const monster& c = mon[0][i + 1];
      EXPECT_EQ(c.id, expected[i].kind);
      EXPECT_EQ(c.x, expected[i].x);
      EXPECT_EQ(c.y, expected[i].y);
      // Each creature shifts the alignment by its power less 20: powers of 25 and 12 would add 5
      // and take 8, leaving -3. The sum can be compared directly as the alignment starts at 0.
      shift += c.power() - 20;
    }
    EXPECT_EQ(alignment[0], shift);
    made_total += int(expected.size());
    expect_board_consistent();
    EXPECT_TRUE(shows(410, "Your men are ready!", 9));
    EXPECT_TRUE(shows(420, "You feel proud.", 9));
  }
  // Without this the test would pass even if no seed brought anybody.
  EXPECT_GT(made_total, 0);
}

// Call minions and Summon announce themselves while their creatures come; the closing lines
// then take the band.
TEST_F(Summoning, CallMinionsAndSummonSayWhatTheyDoWhileTheCreaturesCome) {
  struct Case {
    const char* text;
    void (*cast)(int);
  } cases[] = {{"You call for aid!", callminions}, {"You summon...", summonspell}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    seed_random(3);
    int delays = 0, said = 0;
    // The hook runs at each pause of the cast and looks at the panel at that moment. Equal counts
    // at the end mean that the announcement stood at every pause.
    hb->on_delay = [&](unsigned) {
      ++delays;
      said += bool(shows(400, c.text, 9));
    };
    c.cast(1);
    // The hook holds references to delays and said, so it is taken off before they go out of
    // scope.
    hb->on_delay = nullptr;
    ASSERT_GT(moncounter[0], 1) << "somebody came";
    EXPECT_GT(delays, 0);
    EXPECT_EQ(said, delays);
  }
}

TEST_F(Summoning, CallMinionsKeepsTheAlignmentInBounds) {
  alignment[0] = -295;
  callminions(1);
  ASSERT_GT(moncounter[0], 1);
  EXPECT_GE(alignment[0], -299);
}

TEST_F(Summoning, ASidheInTheTableDoublesTheAttemptsOfSummon) {
  for (bool sidhe : {false, true}) {
    SCOPED_TRACE(sidhe);
    SetUp();
    if (sidhe) {
      const int slot = creature(0, KIND_LEPRECHAUN, 3, 3);  // a sidhe that is gone counts too
      mon[0][slot].status = STATUS_GONE;
      sq[3][3].whatside = NOBODY;
    }
    wallin();  // nothing can come, so every draw is the wandering's own
    seed_random(5);
    summonspell(1);
    // Twice the attempts means twice the draws, and an attempt lost to a wall still makes its own.
    EXPECT_EQ(draws_since(5), sidhe ? 12 : 6);
    EXPECT_EQ(shows(390, "Your sidhe smiles...", 11), sidhe);
    EXPECT_TRUE(shows(420, "luck.", 9));
    EXPECT_TRUE(shows(410, "..and trust to", 9));
  }
}

TEST_F(Summoning, SummonNeverBringsARedDragon) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SetUp();
    seed_random(seed);
    summonspell(1);
    // Slot 0 is the wizard, so the check starts with the first creature. Masking with 127 takes
    // off the undead mark, so that an undead kind 8 is compared as 8 and passes the limit of 10.
    for (int i = 1; i < moncounter[0]; ++i) {
      EXPECT_NE(mon[0][i].id & 127, 7) << seed;
      EXPECT_LE(mon[0][i].id & 127, 10) << seed;
    }
    expect_board_consistent();
  }
}

TEST_F(Summoning, TheNemaLandsOnARandomSquareUnlessItIsTaken) {
  seed_random(11);
  // x is drawn before y, as the declarators are evaluated from left to right, and the spell is
  // expected to draw in that order too.
  const int x = random(width), y = random(height);
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    SetUp();
    if (taken) creature(1, KIND_LION, x, y);
    const int8_t counter = moncounter[0];
    seed_random(11);
    summonnema(1);
    if (taken) {
      EXPECT_EQ(moncounter[0], counter);
      EXPECT_EQ(at(x, y)->id, 13);
      EXPECT_TRUE(shows(410, "The nema finds her", 14));
    } else {
      ASSERT_NE(at(x, y), nullptr);
      EXPECT_EQ(at(x, y)->id, 12);
      EXPECT_EQ(at(x, y)->spells[1], 98);
      EXPECT_TRUE(shows(410, "A nema has arrived", 14));
      EXPECT_TRUE(shows(420, "somewhere nearby...", 14));
    }
    EXPECT_TRUE(shows(400, "Ooh! A nema!", 14));
    expect_board_consistent();
  }
}

// Every single-creature summons, cast for real with a roll that works and with one that fails:
// the kind that comes and its status, and the lines of both outcomes in the prompt's colour.
TEST_F(Summoning, EverySingleSummonsBringsItsKindWithItsOwnLines) {
  // A null fail1 marks a spell that cannot fail and skips its failing round; a null fail2 marks a
  // failure of one line, and the row below then has to stay empty.
  struct Case {
    int spell, colour;
    uint8_t kind;
    const char *fail1, *fail2, *ok1, *ok2;
  } cases[] = {
      {31, 7, 1, "No beholder will", "come to you.", "You feel someone", "is watching you :)"},
      {32, 7, 2, nullptr, nullptr, "A staunch ally", "appears beside you."},
      {33, 7, 3, "No bones rise", "from the hard earth.", "The earth bubbles.", "Up leap some bones!"},
      {34, 7, 4, "Even the bats", "laugh at you!.", "Fat lot of good", "that'll do you."},
      {35, 7, 5, nullptr, nullptr, "A trusty marksman", "appears beside you."},
      {36, 7, 6, "No goblins like", "you enough.", "You summon a filthy", "goblin."},
      {37, 12, 7, "You are too puny", "to call a dragon.", "With searing heat", "a dragon appears!"},
      {38, 7, 8, "No shape appears", "in the mutable air.", "A ghastly figure", "takes shape..."},
      {39, 7, 9, "You hear hollow", "laughter underground.", "You have called", "an undead wizard!"},
      {40, 7, 10, "You fail.", "No ghost replies.", "A cowled figure", "rises beside you."},
      {41, 14, 11, "Pathetic! No", "dragon appears.", "You gasp as a gold", "dragon appears!"},
      {45, 14, 13, "The king of beasts", "ignores you.", "A majestic lion", "comes to your aid."},
      {46, 13, 14, "Nobody hears.", "You are ashamed.", "A footling brownie", "saunters along."},
      {47, 2, 15, "All the sidhe", "ignore you, bedad!", "A sidhe leaps from", "behind a stone."},
      {48, 7, 16, "You are too brutal", "to own a dog!", "Your trusty dog", "comes to your aid."},
      {49, 7, 17, "You fail, and", "sigh dismally.", "A ravening wolf", "glares all around."},
      {50, 13, 24, "Your complex spell", "fails utterly.", "A strange mutant", "gibbers and raves."},
      {51, 14, 18, "The gryphons", "ignore you.", "A huge gryphon", "answers your call."},
      {52, 14, 19, "You hear a horrid", "double laugh.", "A malicious", "manticore comes."},
      {53, 14, 20, "No centaur", "will help you.", "An armed centaur,", "gallops up."},
      {54, 14, 21, "High above, the", "eagles mock you", "A noble eagle", "comes to your aid."},
      {55, 14, 22, "The giants are", "wholly disdainful.", "Clumsily, a giant", "takes up its post."},
      {56, 14, 23, "You feel a chill.", nullptr, "Boiling and hissing,", "a salamander comes."},
      {57, 14, 25, "No rotting flesh", "rises for you.", "A stinking zombie", "staggers up to you."},
      {58, 14, 26, "Hissing laughter", "mocks your call.", "In a cloud of venom", "a hydra appears!"},
  };
  // Seeds the generator so that its first draw of random(n) passes `want`.
  auto first_draw = [](int n, bool (*want)(int)) {
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if (want(random(n))) {
        seed_random(seed);
        return;
      }
    }
  };
  for (const Case& c : cases) {
    const int row = c.spell == 50 ? 410 : 400;  // the mutant writes one row lower
    const bool undead = c.kind == KIND_SKELETON || c.kind == KIND_SPECTRE || c.kind == KIND_LICH ||
                        c.kind == KIND_GHOST || c.kind == KIND_ZOMBIE;
    for (bool works : {true, false}) {
      if (!works && !c.fail1) continue;
      SCOPED_TRACE(::testing::Message() << "spell " << c.spell << (works ? " works" : " fails"));
      SetUp();
      // Below 100 every roll at a neutral alignment works, from 900 on every one fails; the
      // mutant fails on a draw of random(8) below 3.
      if (c.spell == 50) {
        // The unary plus turns each lambda into a plain function pointer, which gives both arms of
        // the conditional the one type first_draw takes.
        first_draw(8, works ? +[](int r) { return r >= 3; } : +[](int r) { return r < 3; });
      } else {
        first_draw(1000, works ? +[](int r) { return r < 100; } : +[](int r) { return r >= 900; });
      }
      // The hound goes by this count, so the draw seeded above does not decide its outcome.
      if (c.spell == 48) kills[0] = works ? 2 : 3;
      summoncreature(c.spell, 1, 1, 6, 5);
      if (!works) {
        EXPECT_EQ(at(6, 5), nullptr);
        EXPECT_EQ(moncounter[0], 1);
        EXPECT_TRUE(shows(row, c.fail1, c.colour));
        if (c.fail2) {
          EXPECT_TRUE(shows(row + 10, c.fail2, c.colour));
        } else {
          EXPECT_FALSE(rowused(row + 10));
        }
        continue;
      }
      const monster* made = at(6, 5);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made, &mon[0][1]);
      EXPECT_EQ(moncounter[0], 2);
      EXPECT_EQ(made->id, undead ? c.kind + UNDEAD_BIT : c.kind);
      if (c.kind != 24) {
        EXPECT_EQ(made->status, undead ? STATUS_UNDEAD : STATUS_REAL);
      }
      EXPECT_TRUE(shows(row, c.ok1, c.colour));
      EXPECT_TRUE(shows(row + 10, c.ok2, c.colour));
      expect_board_consistent();
    }
  }
}

}  // namespace
}  // namespace vonde::test
