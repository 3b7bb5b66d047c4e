/*
 * Casts spells on creatures by calling the effect functions directly, then compares the creature
 * table `mon`, the board `sq`, the counters and the message rows with what is expected. The
 * fixture supplies a board with player 0's wizard at (5, 5) as the caster and player 1's wizard at
 * (10, 10), both in slot 0. The tests share this global state, so SetUp() runs again before a new
 * case. Where luck matters the generator is seeded last, just before the cast, so that preparing
 * the board cannot use up the chosen draw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/random.h"
#include "platform/graphics.h"
#include "spell_fixture.h"
#include "spells/spell_effects.h"

namespace vonde::test {
namespace {

// Adds one helper to the fixture, for spells whose caster is a creature and not the wizard.
class CreatureSpells : public SpellTest {
 protected:
  // Makes the creature in slot `slot` of player p the one casting.
  static void castby(int p, int slot) {
    // The position is read from the table, so the creature has to be placed before this call. The
    // four globals are set together because they name one caster: its player, its slot and its
    // square.
    curpla = uint8_t(p);
    curmon = uint8_t(slot);
    curx = mon[p][slot].x;
    cury = mon[p][slot].y;
  }
};

using Effect = void (*)(int8_t, int8_t);

// The statistics are bytes and wrap without a limit: strength takes a defence of 254 by two to
// 256, stored as 0, and haste doubles 200 to 400, stored as 144. Weakness brings an attack of 1 to
// 0 and does not wrap it round to 255.
TEST_F(CreatureSpells, EnchantmentsChangeTheCreatureAndWrapAsBytes) {
  struct Case {
    const char* what;
    Effect spell;
    uint8_t attack, defend, mmoves;
    uint8_t want_attack, want_defend, want_mmoves, want_fly;
    const char* result;
  } cases[] = {
      {"strength", strengthspell, 3, 254, 4, 5, 0, 4, 0, "becomes stronger!"},
      {"heroism", heroismspell, 3, 4, 4, 6, 7, 5, 0, "looks... HEROIC!!"},
      {"weakness of 1", weaknessspell, 1, 7, 4, 0, 3, 4, 0, "shivers miserably."},
      {"haste of 200", hastespell, 3, 4, 200, 3, 4, 144, 0, "speeds up!"},
      {"fly", flyspell, 3, 4, 4, 3, 4, 5, 1, "can now fly."},
      {"shield", shieldspell, 3, 4, 4, 3, 7, 4, 0, "is protected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already called SetUp() once for the test; calling it again gives this row
    // a fresh board, without the lion of the row before.
    SetUp();
    const int slot = creature(1, KIND_LION, 7, 7);  // a lion of the other side
    // A reference into the table and not a copy, so the checks after the cast see what the spell
    // wrote.
    monster& lion = mon[1][slot];
    lion.attack = c.attack;
    lion.defend = c.defend;
    lion.mmoves = c.mmoves;
    c.spell(7, 7);
    EXPECT_EQ(lion.attack, c.want_attack);
    EXPECT_EQ(lion.defend, c.want_defend);
    EXPECT_EQ(lion.mmoves, c.want_mmoves);
    EXPECT_EQ(lion.fly, c.want_fly);
    EXPECT_TRUE(shows(370, "Lion", 12));
    EXPECT_TRUE(shows(380, c.result, 12));
  }
}

// The refusals differ in wording from spell to spell, but share the message row, the colour and
// the low tone. The rows therefore fix the exact text that belongs to each function.
TEST_F(CreatureSpells, EnchantmentsOnEmptyGroundAreWasted) {
  struct Case {
    Effect spell;
    const char* refusal;
  } cases[] = {{strengthspell, "You wasted the spell."}, {heroismspell, "You wasted the spell."},
               {weaknessspell, "Wasted the spell."},     {hastespell, "Nobody there."},
               {flyspell, "There's no target!"},         {shieldspell, "You wasted it."},
               {raisedeadspell, "Not a corpse."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    SetUp();
    // Sound is switched on because a tone is part of what is checked.
    noisy = 1;
    c.spell(8, 8);
    EXPECT_TRUE(shows(370, c.refusal, 12));
    // This must stop the test on failure: front() on an empty list is undefined.
    ASSERT_FALSE(hb->tones.empty());
    EXPECT_EQ(hb->tones.front().hz, 40u) << "lowbip(2)";
  }
}

// Raising changes the status from shade to undead and leaves the side alone, so a lion of player 1
// still belongs to player 1 although player 0 cast the spell. The second half shows that a living
// creature is refused and stays real.
TEST_F(CreatureSpells, RaiseDeadWakesOnlyAShadeForItsOwnPlayer) {
  const int shade = creature(1, KIND_LION, 7, 7);
  mon[1][shade].status = STATUS_SHADE;
  raisedeadspell(7, 7);
  EXPECT_EQ(mon[1][shade].status, STATUS_UNDEAD);
  EXPECT_EQ(sq[7][7].whatside, 1) << "the raised dead serve their old master";
  EXPECT_TRUE(shows(380, "stirs in its sleep...", 12));
  SetUp();
  creature(1, KIND_LION, 7, 7);
  raisedeadspell(7, 7);
  EXPECT_EQ(at(7, 7)->status, STATUS_REAL);
  EXPECT_TRUE(shows(370, "Not a corpse.", 12));
}

TEST_F(CreatureSpells, CharmAtOneselfChangesNothingAndDrawsNothing) {
  seed_random(3);
  charmspell(5, 5);
  // Counts the draws made since seed 3 was set; zero means the spell turned back before it tried
  // its luck.
  EXPECT_EQ(draws_since(3), 0);
  EXPECT_TRUE(shows(380, "You charm yourself.", 11));
  EXPECT_EQ(moncounter[0], 1);
  EXPECT_EQ(curx, 5);
}

// Charm moves a creature between the two players' tables. Slot 0 of player 0 is the wizard, so the
// lion lands in slot 1 and the counter goes from 1 to 2. The old slot is marked gone, and the
// square must point to the new side and slot.
TEST_F(CreatureSpells, CharmTakesTheCreatureWithItsStatusIntoANewSlot) {
  const int slot = creature(1, KIND_LION, 8, 6, 2);  // an illusory lion
  // A copy by value, because the spell goes on to change the slot it comes from.
  const monster before = mon[1][slot];
  seed_random(notzero(5));
  charmspell(8, 6);
  const monster& taken = mon[0][1];
  EXPECT_EQ(taken.whatside, 0);
  EXPECT_EQ(taken.id, 13);
  EXPECT_EQ(taken.status, STATUS_ILLUSION);
  EXPECT_EQ(taken.attack, before.attack);
  EXPECT_EQ(mon[1][slot].status, STATUS_GONE);
  EXPECT_EQ(sq[8][6].whatside, 0);
  EXPECT_EQ(sq[8][6].whatmonster, 1);
  EXPECT_EQ(moncounter[0], 2);
  EXPECT_TRUE(shows(380, "How charming!", 11));
  EXPECT_EQ(curx, 8) << "the view went to the target";
  expect_board_consistent();
}

// A refused charm must leave the owner of the square and the caster's counter as they were. Each
// row has a single reason to fail, so the message can be tied to that reason.
TEST_F(CreatureSpells, CharmRefusals) {
  struct Case {
    const char* what;
    uint8_t kind;  // 0: nobody; 255: the enemy wizard
    bool unlucky;  // random(5) gives 0
    bool full;
    const char *line, *second;
  } cases[] = {
      {"bad luck", 13, true, false, "There is no effect.", nullptr},
      {"nobody", 0, false, false, "There is no effect.", nullptr},
      {"a wizard", WIZARD, false, false, "There is no effect.", nullptr},
      {"a retainer", 2, false, false, "He is far too loyal", "to be charmed by you."},
      {"an archer", 5, false, false, "He is far too loyal", "to be charmed by you."},
      {"a full table", 13, false, true, "No room for more", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    int x = 8, y = 6;
    // The enemy wizard already stands at (10, 10), so the target moves there and no creature is
    // placed.
    if (c.kind == WIZARD) {
      x = 10;
      y = 10;
    } else if (c.kind) {
      creature(1, c.kind, x, y);
    }
    // Fills the caster's table with retainers from row 12 downwards, clear of the target at (8, 6)
    // and of both wizards. The counter gives the square: 1 goes to (1, 12), 14 to (14, 12) and 15
    // to (0, 13).
    if (c.full)
      while (moncounter[0] < maxmon)
        creature(0, KIND_LOYAL_RETAINER, moncounter[0] % 15, 12 + moncounter[0] / 15);
    const square before = sq[x][y];
    const int8_t counter = moncounter[0];
    // Rows other than the bad luck one get a seed whose draw is nonzero, so that their refusal
    // cannot come from chance.
    seed_random(c.unlucky ? zero(5) : notzero(5));
    charmspell(int8_t(x), int8_t(y));
    EXPECT_TRUE(shows(380, c.line, 11));
    if (c.second) {
      EXPECT_TRUE(shows(390, c.second, 11));
    }
    EXPECT_EQ(sq[x][y].whatside, before.whatside);
    EXPECT_EQ(moncounter[0], counter);
    expect_board_consistent();
  }
}

// Three creatures are gone, and they are tried in slot order. The first is passed over because a
// bat holds its square, the second returns two points stronger in attack, and the third stays gone
// because the ritual ends after one success.
TEST_F(CreatureSpells, ReincarnateBringsBackTheFirstGoneCreatureThatHasRoom) {
  const int first = creature(0, KIND_LION, 2, 2);
  const int second = creature(0, KIND_GREY_WOLF, 3, 3);
  const int third = creature(0, KIND_MIGHTY_GIANT, 4, 4);
  for (int slot : {first, second, third}) {
    monster& c = mon[0][slot];
    // Removing a creature by hand takes both steps: the status in the table and the owner of its
    // square. With the status alone, the square would still count as taken.
    c.status = STATUS_GONE;
    sq[c.x][c.y].whatside = NOBODY;
  }
  creature(1, KIND_LITTLE_BAT, 2, 2);  // the lion's last square is taken now
  std::strcpy(mon[0][second].name, "Grey Wolf");
  // Read before the cast, since the spell raises the value in this same slot.
  const uint8_t attack = mon[0][second].attack;
  reincarnatespell();
  EXPECT_EQ(mon[0][first].status, STATUS_GONE) << "never onto a taken square";
  EXPECT_EQ(mon[0][second].status, STATUS_REAL);
  EXPECT_STREQ(mon[0][second].name, "Grey Wolf II");
  EXPECT_EQ(mon[0][second].attack, attack + 2);
  EXPECT_EQ(sq[3][3].whatside, 0);
  EXPECT_EQ(sq[3][3].whatmonster, second);
  EXPECT_EQ(mon[0][third].status, STATUS_GONE) << "one a ritual";
  EXPECT_TRUE(shows(410, "A reincarnation!", 13));
  EXPECT_TRUE(shows(420, "The ritual ends.", 13));
  expect_board_consistent();
}

// The suffix is three characters with its space, and one already present does not prevent another:
// "Lion II" has 7 and grows to 10. A name without room is kept whole and not cut short, and its
// creature returns all the same.
TEST_F(CreatureSpells, ReincarnateAddsTheSuffixOnlyWhileTheNameHasRoom) {
  struct Case {
    const char* name;
    const char* after;
  } cases[] = {{"Lion II", "Lion II II"},
               {"Mighty Giant II", "Mighty Giant II"},      // 15 + 3 would need 18
               {"Mighty Giant", "Mighty Giant II"},         // 12 + 3 fits
               {"Unknown Beast II", "Unknown Beast II"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int slot = creature(0, KIND_LION, 2, 2);
    monster& gone = mon[0][slot];
    gone.status = STATUS_GONE;
    sq[2][2].whatside = NOBODY;
    std::strcpy(gone.name, c.name);
    reincarnatespell();
    EXPECT_EQ(gone.status, STATUS_REAL);
    EXPECT_STREQ(gone.name, c.after);
  }
}

TEST_F(CreatureSpells, ReincarnateWithNobodyGoneOnlyEndsTheRitual) {
  creature(0, KIND_LION, 2, 2);
  reincarnatespell();
  // Row 410 is where a success is announced, so it has to stay blank here.
  EXPECT_FALSE(rowused(410));
  EXPECT_TRUE(shows(420, "The ritual ends.", 13));
}

// The copy is made from the creature as it stands, with its present status and its hand-set attack
// of 9. It has to land within two columns and two rows of the original, but not on the same
// square.
TEST_F(CreatureSpells, CloneCopiesTheCreatureOntoAFreeSquareNearby) {
  for (uint8_t status : {STATUS_REAL, STATUS_ILLUSION, STATUS_SHADE}) {
    SCOPED_TRACE(int(status));
    SetUp();
    const int slot = creature(1, KIND_LION, 8, 8);
    mon[1][slot].status = status;
    mon[1][slot].attack = 9;
    seed_random(notzero(4));
    clonespell(8, 8);
    const monster& copy = mon[0][1];
    // The checks on slot 1 mean something only once the counter shows that the slot was filled.
    ASSERT_EQ(moncounter[0], 2);
    EXPECT_EQ(copy.whatside, 0);
    EXPECT_EQ(copy.status, status) << "a clone is what its original is";
    EXPECT_EQ(copy.attack, 9);
    EXPECT_LE(std::abs(copy.x - 8), 2);
    EXPECT_LE(std::abs(copy.y - 8), 2);
    EXPECT_FALSE(copy.x == 8 && copy.y == 8);
    EXPECT_TRUE(shows(380, "A clone begins to", 7));
    expect_board_consistent();
  }
}

TEST_F(CreatureSpells, CloneFailures) {
  struct Case {
    const char* what;
    int x, y;
    bool unlucky, fenced;
    const char* line;
  } cases[] = {
      {"nobody", 7, 7, false, false, "Nobody there!"},
      {"bad luck", 7, 7, true, false, "Sadly, you fail."},
      {"a wizard", 10, 10, false, false, "Sadly, you fail."},
      {"no free square", 0, 0, false, true, "Sadly, you fail."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Two rows place no lion: one needs an empty square, and the other aims at the wizard already
    // standing at (10, 10).
    if (std::string(c.what) != "nobody" && std::string(c.what) != "a wizard")
      creature(1, KIND_LION, c.x, c.y);
    if (c.fenced)  // the corner: every square of the block that lies on the board is taken
      for (int x = 0; x <= 2; ++x)
        for (int y = 0; y <= 2; ++y)
          if (x || y) creature(1, KIND_LITTLE_BAT, x, y);
    const int8_t counter = moncounter[0];
    seed_random(c.unlucky ? zero(4) : notzero(4));
    clonespell(int8_t(c.x), int8_t(c.y));
    EXPECT_TRUE(shows(380, c.line, 7));
    EXPECT_EQ(moncounter[0], counter);
    expect_board_consistent();
    // Around (0, 0) a block reaching two squares each way extends to -2, so this confirms that
    // nothing beyond the edge was written.
    expect_outside_untouched();
  }
}

TEST_F(CreatureSpells, PolymorphRebuildsTheCasterInItsOwnSlot) {
  // Predicts the result by making the spell's draw in advance, giving a kind from 1 to 24, then
  // sets the same seed again so the spell meets that draw. This holds as long as the choice of
  // kind is the first draw the spell makes.
  seed_random(21);
  const int kind = random(24) + 1;
  seed_random(21);
  polymorphspell();
  const monster& me = mon[0][0];
  // Just the low seven bits of the id are compared with the kind.
  EXPECT_EQ(me.id & 127, kind);
  EXPECT_EQ(me.x, 5);
  EXPECT_EQ(me.y, 5);
  EXPECT_EQ(sq[5][5].whatmonster, 0);
  EXPECT_EQ(sq[5][5].whatside, 0);
  EXPECT_TRUE(shows(400, "Change!", 7));
}

// A gift goes into the next free entry and raises the count: with none known, spell 37 lands in
// entry 0 and the count becomes 1.
TEST_F(CreatureSpells, GiftAddsTheEntryAndAFullBookRefusesIt) {
  const int slot = creature(1, KIND_LION, 7, 7);
  giftspell(37, 7, 7);
  EXPECT_EQ(mon[1][slot].spellnum, 1);
  EXPECT_EQ(mon[1][slot].spells[0], 37);
  EXPECT_TRUE(shows(380, "Spell given!", 13));

  SetUp();
  mon[1][0].spellnum = BOOK_ENTRIES;
  const monster before = mon[1][0];
  giftspell(37, 10, 10);
  // Comparing the whole record also catches an entry written past the end of the book into another
  // field.
  EXPECT_EQ(std::memcmp(&mon[1][0], &before, sizeof before), 0);
  EXPECT_TRUE(shows(380, "Their book is full;", 5));

  SetUp();
  giftspell(37, 8, 8);
  EXPECT_TRUE(shows(380, "You waste it...", 5));
}

TEST_F(CreatureSpells, TeleportWhom) {
  struct Case {
    const char* what;
    int x, y;
    // What teleportwhom returns: 1 for a target it accepts, 0 for one it turns down.
    int gives;
    const char* line;
    bool beeps;
  } cases[] = {
      {"an enemy wizard", 10, 10, 0, "Your plan fails!", false},
      {"nobody", 7, 7, 0, "Whom, not what!", true},
      {"the caster itself", 5, 5, 1, nullptr, false},
      {"an enemy creature", 8, 8, 1, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    noisy = 1;
    creature(1, KIND_LION, 8, 8);
    EXPECT_EQ(teleportwhom(int8_t(c.x), int8_t(c.y)), c.gives);
    if (c.line) {
      EXPECT_TRUE(shows(370, c.line, 4));
    }
    EXPECT_EQ(!hb->tones.empty(), c.beeps);
  }
}

// The first pair of coordinates is the creature's square, the second its destination. A wall does
// not stop the move, but an occupant does. Moving onto the square already held must not clear it.
TEST_F(CreatureSpells, TeleportMovesIntoWallsButNeverOntoAnother) {
  const int slot = creature(1, KIND_LION, 8, 8);
  sq[2][9].land = LAND_WALL;
  teleportspell(8, 8, 2, 9);
  EXPECT_EQ(mon[1][slot].x, 2);
  EXPECT_EQ(mon[1][slot].y, 9);
  EXPECT_EQ(sq[8][8].whatside, NOBODY);
  EXPECT_TRUE(shows(390, "sudden motion!", 4));
  expect_board_consistent();

  SetUp();
  const int lion = creature(1, KIND_LION, 8, 8);
  teleportspell(8, 8, 10, 10);
  EXPECT_EQ(mon[1][lion].x, 8);
  EXPECT_EQ(sq[10][10].whatmonster, 0) << "the wizard keeps its square";
  EXPECT_TRUE(shows(380, "That spot is taken!", 4));
  expect_board_consistent();

  SetUp();
  teleportspell(5, 5, 5, 5);  // the same square: nothing moves
  EXPECT_EQ(sq[5][5].whatside, 0);
  EXPECT_TRUE(shows(380, "There is a ", 4));
}

// The drinker gains 2 attack and 3 defence and doubles its moves and range. The nema leaves the
// board in each case, even when nobody drinks, and the caster has no moves left.
TEST_F(CreatureSpells, TheNemaPoursTeaAndLeaves) {
  struct Case {
    const char* what;
    int dx;  // the target's column from the nema's; 9: an empty square
    std::vector<const char*> lines;  // at 300, 310, 320 and 330
  };
  const std::vector<const char*> tea = {"The nema makes a", "lovely pot of tea,",
                                        "pours some, and", "skips away!"};
  const Case cases[] = {
      {"its own square", 0, tea},
      {"a neighbour", 1, tea},
      {"nobody", 9,
       {"Since there is", "nobody to share her", "tea with, the nema", "grumps off back home."}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const int nema = creature(0, KIND_NEMA, 6, 6);
    const int lion = creature(1, KIND_LION, 7, 6);
    castby(0, nema);
    // When the nema drinks its own tea, its slot is marked gone but still holds the raised values,
    // so they can be compared there.
    const monster before = c.dx == 0 ? mon[0][nema] : mon[1][lion];
    // A dx of 0 gives (6, 6), the nema itself; 1 gives (7, 6), the lion; 9 gives the empty square
    // (6, 7).
    const int tx = c.dx == 9 ? 6 : 6 + c.dx, ty = c.dx == 9 ? 7 : 6;
    teaspell(int8_t(tx), int8_t(ty));
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_TRUE(shows(300 + 10 * int(i), c.lines[i], 5)) << c.lines[i];
    }
    EXPECT_EQ(mon[0][nema].status, STATUS_GONE);
    EXPECT_EQ(sq[6][6].whatside, NOBODY);
    EXPECT_EQ(moves, 0);
    if (c.dx != 9) {
      const monster& after = c.dx == 0 ? mon[0][nema] : mon[1][lion];
      EXPECT_EQ(after.attack, before.attack + 2);
      EXPECT_EQ(after.mmoves, before.mmoves * 2);
      EXPECT_EQ(after.range, before.range * 2);
      EXPECT_EQ(after.defend, before.defend + 3);
    }
    expect_board_consistent();
  }
}

TEST_F(CreatureSpells, TrueSightUnmasksAMirrorImage) {
  mirrorspell(6, 5);
  ASSERT_EQ(mon[0][1].status, STATUS_ILLUSION);
  setcolor(4);
  truesightspell(6, 5);
  EXPECT_EQ(mon[0][1].status, STATUS_GONE);
  EXPECT_EQ(sq[6][5].whatside, NOBODY);
  EXPECT_TRUE(shows(370, "The false", 4));
  EXPECT_TRUE(shows(380, "writhes & vanishes.", 4));

  SetUp();
  truesightspell(10, 10);
  EXPECT_EQ(mon[1][0].status, STATUS_REAL);
  EXPECT_TRUE(shows(380, "must be real!", 4));
}

// "The false " is 10 characters of 8 pixels, so a name after it starts at 485 + 80 = 565. "Goblin"
// then ends before 613 and fits the 640 columns; "Loyal Retainer" would need 112 more and reach
// 677, so it moves to the next row and pushes the last line down.
TEST_F(CreatureSpells, TrueSightNamesTheFalseCreatureInsideThePanelAndClearsTheReport) {
  struct Case {
    uint8_t kind;
    const char* name;
    bool same_row;  // the name after "The false ", else on the row below
  } cases[] = {{6, "Goblin", true}, {2, "Loyal Retainer", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int slot = creature(1, c.kind, 6, 5, STATUS_ILLUSION);
    ASSERT_STREQ(mon[1][slot].name, c.name);
    // What a click on a square leaves on the panel while the gaze is aimed.
    setfillstyle(SOLID_FILL, 99);
    bar(482, 397, 639, 479);
    setcolor(4);
    truesightspell(6, 5);
    EXPECT_EQ(mon[1][slot].status, STATUS_GONE);
    EXPECT_TRUE(shows(370, "The false", 4));
    if (c.same_row) {
      EXPECT_TRUE(text_shown(565, 370, c.name, 4));
      EXPECT_TRUE(shows(380, "writhes & vanishes.", 4));
    } else {
      EXPECT_TRUE(shows(380, c.name, 4));
      EXPECT_TRUE(shows(390, "writhes & vanishes.", 4));
    }
    // Checks the gap between the last letter, whose cell ends at column 556, and the name at 565.
    // Lettering in the gap would mean that the words run together.
    for (int x = 485 + 9 * 8 - 1; x < 565; ++x)
      for (int y = 370; y < 378; ++y) EXPECT_NE(getpixel(x, y), 4) << "a space after the words";
    // Colour 20 has to replace the 99 painted above on every pixel of that area.
    for (int y = 397; y < 480; ++y)
      for (int x = 482; x < 640; ++x) ASSERT_EQ(getpixel(x, y), 20) << x << "," << y;
  }
}

}  // namespace
}  // namespace vonde::test
