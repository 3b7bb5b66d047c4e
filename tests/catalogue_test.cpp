/*
 * Checks how create() fills a monster slot and what follows from it: the power rating, the owner's
 * alignment score, the board square, and the spell entries. The tests share the game's global
 * state, so the fixture resets it and seeds the generator around each one. create() is given a
 * side, a slot, a kind, a status and a square; it writes mon[side][slot] and returns a monster,
 * and the tests read either. Tests of random values seed the generator, make the expected draws by
 * hand, seed again with the same number and compare what create() made, so the order of draws is
 * itself under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "program/reset.h"

namespace vonde {
namespace {

class Catalogue : public ::testing::Test {
 protected:
  // The fixed seed makes tests that never seed the generator themselves repeat exactly. The reset
  // comes first so that each test starts from the same globals, whatever ran before.
  void SetUp() override {
    reset_game();
    seed_random(77);
  }
  void TearDown() override { reset_game(); }
};

TEST_F(Catalogue, PowerRatings) {
  struct Case {
    uint8_t kind;
    int8_t status;
    int power;
  } cases[] = {
      {KIND_BEHOLDER, 1, 34}, {KIND_BEHOLDER, 2, 6},      {KIND_RED_DRAGON, 1, 68}, {KIND_RED_DRAGON, 2, 13},
      {KIND_GOLD_DRAGON, 1, 78}, {KIND_SKELETON, 1, 21},  {KIND_SKELETON, 2, 3},
  };
  for (const Case& c : cases) {
    monster made = create(1, 1, c.kind, c.status, 3, 3);
    EXPECT_EQ(made.power(), c.power) << "kind " << int(c.kind) << " status " << int(c.status);
    // The returned monster and the stored slot are checked separately, since both must carry the
    // values that power() works from.
    EXPECT_EQ(mon[1][1].power(), c.power);
  }
}

TEST_F(Catalogue, NewWizardsRate69To73ByTheirStrengths) {
  for (int seed = 0; seed < 40; ++seed) {
    seed_random(uint32_t(seed));
    monster w = create(0, 0, WIZARD, 1, 4, 4);
    ASSERT_GE(w.attack, 1);
    ASSERT_LE(w.attack, 2);
    ASSERT_GE(w.defend, 1);
    ASSERT_LE(w.defend, 2);
    // Attack and defence are each 1 or 2, so the rating runs from 65 + 2 * 2 = 69 to 65 + 2 * 4 =
    // 73.
    EXPECT_EQ(w.power(), 65 + 2 * (w.attack + w.defend));
    EXPECT_EQ(alignment[0], 0) << "a neutral wizard leaves the score alone";
  }
}

TEST_F(Catalogue, GoneCountsNothingAShadeOne) {
  monster c = create(0, 1, KIND_RED_DRAGON, 1, 1, 1);
  c.status = STATUS_SHADE;
  EXPECT_EQ(c.power(), 1);
  c.status = STATUS_GONE;
  EXPECT_EQ(c.power(), 0);
}

// create() moves the owner's alignment by the power rating, down for a Red Dragon and up for a
// Gold one, and stops at 299 either way: 290 + 78 would be 368, and -250 - 68 would be -318. An
// illusion moves it by its smaller rating, here 13. The nema's sum comes to 18, so 10 becomes 28.
TEST_F(Catalogue, CreatingMovesTheScoreAndClampsIt) {
  struct Case {
    int16_t before;
    uint8_t kind;
    int8_t status;
    int16_t after;
  } cases[] = {
      {0, KIND_RED_DRAGON, 1, -68}, {0, KIND_RED_DRAGON, 2, -13}, {290, KIND_GOLD_DRAGON, 1, 299},
      {-250, KIND_RED_DRAGON, 1, -299}, {10, KIND_NEMA, 1, 10 + 1 * ((0 + 1) * 1 + 2 * 2 - 2 + 15)},
      {5, KIND_UNKNOWN_BEAST, 1, 5},  // neutral
  };
  for (const Case& c : cases) {
    // Set anew for each case, because every create() would otherwise add to the score left by the
    // one before.
    alignment[2] = c.before;
    create(2, 3, c.kind, c.status, 5, 6);
    EXPECT_EQ(alignment[2], c.after) << "kind " << int(c.kind) << " from " << c.before;
  }
}

TEST_F(Catalogue, CommonFieldsAndTheSquare) {
  sq[5][6].land = LAND_TREES;
  sq[5][6].whose = 1;
  monster s = create(2, 4, KIND_SKELETON, 1, 5, 6);
  EXPECT_EQ(s.id, 131);
  EXPECT_EQ(s.status, STATUS_UNDEAD);
  EXPECT_EQ(s.whatside, 2);
  EXPECT_EQ(s.x, 5);
  EXPECT_EQ(s.y, 6);
  EXPECT_STREQ(s.name, "Skeleton");
  EXPECT_STREQ(s.diemes, "and cackles nastily.");
  EXPECT_EQ(sq[5][6].whatside, 2);
  EXPECT_EQ(sq[5][6].whatmonster, 4);
  EXPECT_EQ(sq[5][6].land, LAND_TREES) << "land and owner stay";
  EXPECT_EQ(sq[5][6].whose, 1);

  monster n = create(0, 1, KIND_NEMA, 1, 2, 2);
  EXPECT_STREQ(n.diemes, "with her ickle claws.");
  EXPECT_EQ(n.spellnum, 2);
  EXPECT_EQ(n.spells[1], 98);
}

TEST_F(Catalogue, IllusionsOfTheCheatPlayerComeOutReal) {
  // The test is made against the player whose turn it is, not the owner.
  cheetR = 1;
  curpla = 1;
  EXPECT_EQ(create(1, 1, KIND_RED_DRAGON, 2, 1, 1).status, STATUS_REAL);
  EXPECT_EQ(create(1, 2, KIND_SKELETON, 2, 1, 2).status, STATUS_UNDEAD);
  // Side 2 owns this one, yet it comes out real because curpla is still 1; below, side 1's own
  // dragon stays an illusion once curpla is 0.
  EXPECT_EQ(create(2, 1, KIND_RED_DRAGON, 2, 1, 3).status, STATUS_REAL);
  curpla = 0;
  EXPECT_EQ(create(1, 3, KIND_RED_DRAGON, 2, 1, 4).status, STATUS_ILLUSION);
  monster sk = create(1, 4, KIND_SKELETON, 2, 1, 5);
  EXPECT_EQ(sk.status, STATUS_ILLUSION);
  // The id marks the skeleton as undead even while its status says illusion.
  EXPECT_EQ(sk.id, 131);
}

TEST_F(Catalogue, FieldsTheKindDoesNotNameKeepTheSlotsValues) {
  monster& slot = mon[3][7];
  // The filler byte makes any field that create() leaves alone recognisable afterwards. The shot
  // message is then written as a proper string, because the filler has no terminator for the
  // string comparison to stop at.
  std::memset(&slot, 0xAB, sizeof slot);
  std::strcpy(slot.shotmes, "old shot");
  create(3, 7, KIND_LOYAL_RETAINER, 1, 0, 0);
  EXPECT_EQ(slot.immunities, 0xAB);
  EXPECT_STREQ(slot.shotmes, "old shot");
  EXPECT_EQ(slot.spells[0], 0xAB);  // no book: the entries stay
  EXPECT_EQ(slot.fly, 0);
  EXPECT_EQ(slot.spellnum, 0);

  // A wizard re-made as a Lich keeps its book beyond the Lich's two entries.
  create(0, 0, WIZARD, 1, 4, 4);
  uint8_t before[BOOK_ENTRIES];
  std::memcpy(before, mon[0][0].spells, sizeof before);
  create(0, 0, KIND_LICH, 1, 4, 4);
  EXPECT_EQ(mon[0][0].spellnum, 2);
  EXPECT_EQ(mon[0][0].spells[0], 0);
  EXPECT_GE(mon[0][0].spells[1], 1);
  EXPECT_LE(mon[0][0].spells[1], 5);
  EXPECT_EQ(0, std::memcmp(before + 2, mon[0][0].spells + 2, BOOK_ENTRIES - 2));
  EXPECT_STREQ(mon[0][0].shotmes, "hurls pure evil at");
}

// Replays the generator: the values of a kind come out of its draws in their stated order.
TEST_F(Catalogue, RandomDrawsInTheirOrder) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    seed_random(seed);
    // Declarators in one declaration are evaluated from left to right, so this fixes the draw
    // order as moves, shot, attack, defence, status, flight. Separate function arguments would not
    // guarantee that.
    int moves = random(5), shot = random(4), att = random(7), def = random(7),
        status = 1 + random(3), fly = random(4);
    seed_random(seed);
    monster& b = mon[1][2];
    std::memset(&b, 0, sizeof b);
    create(1, 2, KIND_UNKNOWN_BEAST, 1, 0, 0);
    EXPECT_EQ(b.mmoves, moves);
    EXPECT_EQ(b.mshots, shot == 0 ? 1 : 0);
    EXPECT_EQ(b.attack, att);
    EXPECT_EQ(b.defend, def);
    EXPECT_EQ(b.status, status);
    EXPECT_EQ(b.id, KIND_UNKNOWN_BEAST) << "undead by status only";
    EXPECT_EQ(b.fly, fly != 0 ? 1 : 0);
    EXPECT_EQ(b.spellnum, 0);

    seed_random(seed);
    int second = random(3), s1 = 1 + random(28), s2 = 1 + random(28);
    seed_random(seed);
    monster g = create(1, 3, KIND_GOLD_DRAGON, 1, 0, 1);
    EXPECT_EQ(g.mshots, second == 0 ? 2 : 1);
    EXPECT_EQ(g.spells[0], 0);
    EXPECT_EQ(g.spells[1], s1);
    EXPECT_EQ(g.spells[2], s2);
    // The rating is expected to be 78 for every seed, whichever number of shots and whichever
    // spells were drawn.
    EXPECT_EQ(g.power(), 78);

    seed_random(seed);
    int l1 = 1 + random(28), l2 = 1 + random(28);
    seed_random(seed);
    monster l = create(1, 4, KIND_LEPRECHAUN, 1, 0, 2);
    EXPECT_EQ(l.spells[1], l1);
    EXPECT_EQ(l.spells[2], l2);
  }
}

TEST_F(Catalogue, WizardBookDrawnByRarityThenThreeSummoningSpells) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    // The stream as the rules lay it out: attack, defence, 24 weighted picks, then three
    // times an entry and a summoning spell for it.
    seed_random(seed);
    random(2);
    random(2);
    uint8_t want[BOOK_ENTRIES] = {99};
    for (int given = 1; given < 25;) {
      int r = random(59);
      // A pick r is kept when a roll of 1 to 8 does not exceed spellprob[r], so a value of 2
      // passes two times in eight. A rejected pick still uses up two draws and leaves the entry to
      // be tried again.
      if (1 + random(8) > spellprob[r]) want[given++] = uint8_t(r);
    }
    int placed[3];
    // Entries 1 to 24 can be drawn, never entry 0, which holds 99. The same entry may come up more
    // than once, and then the later spell replaces the earlier.
    for (int& e : placed) {
      e = 1 + random(24);
      want[e] = uint8_t(31 + random(26));
    }

    seed_random(seed);
    monster w = create(0, 0, WIZARD, 1, 4, 4);
    ASSERT_EQ(w.spellnum, 25);
    EXPECT_EQ(0, std::memcmp(w.spells, want, 25)) << "seed " << seed;
    int summons = 0;
    for (int e = 1; e < 25; ++e) {
      EXPECT_GE(w.spells[e], 1);
      EXPECT_LE(w.spells[e], 58);
      summons += w.spells[e] >= 31 && w.spells[e] <= 56;
    }
    // Only one is certain, since all three placements may fall on the same entry.
    EXPECT_GE(summons, 1);
    for (int e : placed) EXPECT_TRUE(w.spells[e] >= 31 && w.spells[e] <= 56);
  }
}

// Adds user statistics for the Red Dragon on top of the base fixture. The base set-up runs first,
// so its reset comes before these values are stored. Spell count and status are left to the tests
// that need them.
class UserStatistics : public Catalogue {
 protected:
  void SetUp() override {
    Catalogue::SetUp();
    UD_MONSTERS = 1;
    mondata_read = 1;
    monster& u = mondata[KIND_RED_DRAGON];
    u.mmoves = 9;
    u.mshots = 4;
    u.fire = 1;
    u.range = 12;
    u.attack = 20;
    u.defend = 21;
    u.fly = 0;
    u.immunities = 3;
  }
};

TEST_F(UserStatistics, ReplaceTheFightingValuesOfSummonedCreatures) {
  mondata[KIND_RED_DRAGON].spellnum = 2;
  mondata[KIND_RED_DRAGON].status = 3;
  monster d = create(1, 1, KIND_RED_DRAGON, 1, 2, 2);
  EXPECT_EQ(d.mmoves, 9);
  EXPECT_EQ(d.mshots, 4);
  EXPECT_EQ(d.fire, 1);
  EXPECT_EQ(d.range, 12);
  EXPECT_EQ(d.attack, 20);
  EXPECT_EQ(d.defend, 21);
  EXPECT_EQ(d.fly, 0);
  EXPECT_EQ(d.immunities, 3);
  // The user's count leaves out entry 0, so 2 gives a spellnum of 3 and the drawn spells sit in
  // entries 1 and 2.
  EXPECT_EQ(d.spellnum, 3);
  EXPECT_EQ(d.status, STATUS_UNDEAD);
  EXPECT_EQ(d.id, KIND_RED_DRAGON + UNDEAD_BIT);
  EXPECT_EQ(d.graphic, 8);
  EXPECT_STREQ(d.name, "Red Dragon");
  for (int e = 1; e < 3; ++e) {
    EXPECT_GE(d.spells[e], 1);
    EXPECT_LE(d.spells[e], 30);
  }

  // Not in a wizard's slot, and not when the file was not read.
  EXPECT_EQ(create(1, 0, KIND_RED_DRAGON, 1, 2, 3).attack, 7);
  mondata_read = 0;
  EXPECT_EQ(create(1, 2, KIND_RED_DRAGON, 1, 2, 4).attack, 7);
}

// Up to 127 the count is the number of spells drawn from 1 to 30, held to 27, plus one for entry
// 0: 2 gives 3, 40 gives 28. From 128 the excess over 128 is the number and the spells come from 1
// to 3: 130 gives 3, and 200, with an excess of 72, gives 28. 255 stands apart and gives no
// entries at all.
TEST_F(UserStatistics, SpellCountsAndTheirLimit) {
  struct Case {
    uint8_t count;
    int spellnum;
    int top;  // highest spell drawn
  } cases[] = {
      {0, 1, 0}, {2, 3, 30}, {130, 3, 3}, {255, 0, 0},
      {27, 28, 30}, {40, 28, 30}, {127, 28, 30}, {128, 1, 0}, {200, 28, 3},
  };
  for (const Case& c : cases) {
    mondata[KIND_RED_DRAGON].spellnum = c.count;
    monster& slot = mon[2][5];
    std::memset(&slot, 0, sizeof slot);
    create(2, 5, KIND_RED_DRAGON, 1, 0, 0);
    EXPECT_EQ(slot.spellnum, c.spellnum) << "count " << int(c.count);
    EXPECT_EQ(slot.spells[0], 0) << "entry 0 is not written";
    // With a spellnum of 0 or 1 the loop does not run, so the top of 0 in those cases is never
    // compared.
    for (int e = 1; e < slot.spellnum; ++e) {
      EXPECT_GE(slot.spells[e], 1);
      EXPECT_LE(slot.spells[e], c.top) << "count " << int(c.count);
    }
    EXPECT_EQ(slot.status, STATUS_REAL);
  }
}

}  // namespace
}  // namespace vonde
