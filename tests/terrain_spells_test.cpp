/*
 * Checks the spells that change land or strike whole areas, from planting, curses and blasts to
 * earthquake and chaos. A test lays out land and creatures in the globals sq and mon, casts, then
 * compares squares, statuses, kills, alignment or the lines on the panel. Where the outcome hangs
 * on chance, several tests first replay the spell's draws from a seed, in the same order and
 * number, and seed again before the cast. Elsewhere a defend of 0 makes the hits certain. Loops
 * call SetUp() for each case, and the layout has to follow that call.
 */
#include <gtest/gtest.h>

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

class TerrainSpells : public SpellTest {
 protected:
  // The board as it stands, to compare with afterwards.
  static std::vector<square> board() {
    // Copies the full MAX_BOARD range, not just the squares in play, so a change outside the board
    // counts as a difference too.
    std::vector<square> v;
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y) v.push_back(sq[x][y]);
    return v;
  }
  static bool same(const std::vector<square>& a, const std::vector<square>& b) {
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(square)) == 0;
  }
};

TEST_F(TerrainSpells, PlantingMakesItsLandAndLosesAnOrbSquare) {
  struct Case {
    int spell;
    uint8_t land, whose;
  } cases[] = {{9, LAND_TREES, 0}, {10, LAND_WALL, NOBODY}, {23, LAND_GRASS, NOBODY},
               {25, LAND_MIRKWOODS, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    SetUp();
    creature(1, KIND_LION, 7, 7);
    // plantspell() returns 1 for a planting made and 0 for one lost, and on a loss the square has
    // to keep both its land and its owner.
    EXPECT_EQ(plantspell(c.spell, 7, 7), 1);
    EXPECT_EQ(sq[7][7].land, c.land);
    EXPECT_EQ(sq[7][7].whose, c.whose);
    EXPECT_EQ(at(7, 7)->id, 13) << "the creature stays where it is";

    sq[3][3].land = 11;
    sq[3][3].whose = 1;
    EXPECT_EQ(plantspell(c.spell, 3, 3), 0) << "an orb square: this planting is lost";
    EXPECT_EQ(sq[3][3].land, 11);
    EXPECT_EQ(sq[3][3].whose, 1);
  }
}

TEST_F(TerrainSpells, PlantingsCloseWithTheirAlignmentRule) {
  // An alignment bonus is given whole or not at all: 269 + 30 reaches 299, while 270 would pass it
  // and stays at 270 instead of being cut to 299. Spell 25 mirrors this downwards, and 10 and 23
  // leave the alignment alone.
  struct Case {
    int spell;
    int16_t before, after;
    const char* line;
    int colour;
  } cases[] = {
      {9, 269, 299, "Trees all planted.", 2},   {9, 270, 270, "Trees all planted.", 2},
      {25, -269, -299, "Mirkwoods finished.", 8}, {25, -270, -270, "Mirkwoods finished.", 8},
      {10, 100, 100, "Walls all built.", 2},    {23, -100, -100, "Grass all planted.", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spell << " from " << c.before);
    SetUp();
    alignment[0] = c.before;
    plantdone(c.spell);
    EXPECT_EQ(alignment[0], c.after);
    EXPECT_TRUE(shows(380, c.line, c.colour));
  }
}

TEST_F(TerrainSpells, CreateForestAtTheEdgePlantsOnlyOnTheBoard) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    SetUp();
    sq[1][1].land = 12;  // an orb square in the block is never planted, but draws
    sq[1][1].whose = 1;
    std::vector<std::pair<int, int>> planted;
    seed_random(seed);
    // The order of the tests matters. Squares off the board are ruled out before random(3) and
    // draw nothing, while (1, 1) is ruled out after it, so 16 of the 49 squares draw.
    for (int i = -3; i <= 3; ++i)
      for (int j = -3; j <= 3; ++j)
        if (i >= 0 && j >= 0 && random(3) == 0 && !(i == 1 && j == 1)) planted.push_back({i, j});
    seed_random(seed);
    createforest(0, 0);
    for (int x = 0; x <= 3; ++x)
      for (int y = 0; y <= 3; ++y) {
        bool want = false;
        for (auto [px, py] : planted) want |= px == x && py == y;
        EXPECT_EQ(sq[x][y].land == LAND_TREES, want) << x << "," << y;
        if (want) {
          EXPECT_EQ(sq[x][y].whose, 0);
        }
      }
    EXPECT_EQ(sq[1][1].land, 12);
    expect_outside_untouched();
    EXPECT_TRUE(shows(380, "Eco-spell finished.", 2));
  }
}

TEST_F(TerrainSpells, CreateForestAlignment) {
  // Unlike the planting bonus, the 40 is cut at a limit, here 300: 260 and 270 both end there.
  struct Case {
    int16_t before, after;
  } cases[] = {{0, 40}, {259, 299}, {260, 300}, {270, 300}, {-300, -260}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    SetUp();
    alignment[0] = c.before;
    createforest(7, 7);
    EXPECT_EQ(alignment[0], c.after);
  }
}

TEST_F(TerrainSpells, CurseAndBlessOnNothingStillMoveTheAlignment) {
  int slips = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {  // with and without a slip of the aim
    SCOPED_TRACE(seed);
    seed_random(seed);
    // Predicts the slip: one first draw in four is 0. Since it is taken before SetUp(), the seed
    // is set again ahead of each cast.
    const bool slip = random(4) == 0;  // the first draw of both
    slips += slip;
    SetUp();
    seed_random(seed);
    cursespell(7, 2);
    EXPECT_EQ(alignment[0], -10);
    EXPECT_TRUE(shows(390, "Nothing cursable!", 4));
    EXPECT_EQ(bool(shows(380, "Your curse misses!", 4)), slip);
    SetUp();
    seed_random(seed);
    alignment[0] = 289;
    blessspell(7, 2);
    EXPECT_EQ(alignment[0], 299);
    EXPECT_TRUE(shows(390, "Nothing evil!", 4));
    EXPECT_EQ(bool(shows(380, "You bless badly.", 4)), slip);
    EXPECT_EQ(kills[0], 0);
  }
  // Makes sure that the twelve seeds cover both a slip and a straight aim.
  EXPECT_GT(slips, 0);
  EXPECT_LT(slips, 12);
}

TEST_F(TerrainSpells, CurseAndBlessStrikeTheWholeSquare) {
  // The land can doom a creature that the spell alone would spare: an evil lion on bare ground
  // survives a curse, but in trees it is lost with them. A wizard or an orb resists, and then the
  // alignment does not move either.
  struct Case {
    const char* what;
    bool bless;
    uint8_t land;
    int8_t creature_alignment;  // 0: no creature
    bool wizard;
    uint8_t want_land;
    bool gone;
    int16_t alignment_after;
    int row;
    const char* line;
  } cases[] = {
      {"curse on a good creature in trees", false, LAND_TREES, 1, false, LAND_CRATER, true, -10,
       390, "Har har har!"},
      {"curse on bare trees", false, LAND_TREES, 0, false, LAND_CRATER, false, -10, 390,
       "Har har har!"},
      {"curse on an evil creature in trees", false, LAND_TREES, -1, false, LAND_CRATER, true,
       -10, 390, "Har har har!"},
      {"curse on an evil creature on the ground", false, 0, -1, false, 0, false, -10, 390,
       "Nothing cursable!"},
      {"bless on a good creature in mirkwoods", true, LAND_MIRKWOODS, 1, false, LAND_CRATER,
       true, 10, 390, "How regrettable."},
      {"curse on a good wizard", false, 0, 1, true, 0, false, 0, 380, "The wiz resists!"},
      {"bless on a wizard in mirkwoods", true, LAND_MIRKWOODS, 0, true, LAND_MIRKWOODS, false, 0,
       380, "The wiz resists!"},
      {"curse on an orb", false, 13, 1, false, 13, false, 0, 380, "The Orb resists!"},
      {"bless on an orb", true, 13, -1, false, 13, false, 0, 380, "The orb resists!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    int x = 8, y = 8;
    if (c.wizard) {
      x = y = 10;
      mon[1][0].alignment = c.creature_alignment;
    } else if (c.creature_alignment) {
      const int slot = creature(1, KIND_LION, x, y);
      mon[1][slot].alignment = c.creature_alignment;
    }
    sq[x][y].land = c.land;
    seed_random(notzero(4));  // a straight aim
    if (c.bless)
      blessspell(int8_t(x), int8_t(y));
    else
      cursespell(int8_t(x), int8_t(y));
    EXPECT_EQ(sq[x][y].land, c.want_land);
    // The square has to be empty if its creature was destroyed or if nothing stood there to begin
    // with, as on the bare trees.
    EXPECT_EQ(sq[x][y].whatside == NOBODY, c.gone || (!c.creature_alignment && !c.wizard));
    EXPECT_EQ(kills[0], c.gone ? 1 : 0);
    EXPECT_EQ(alignment[0], c.alignment_after);
    EXPECT_TRUE(shows(c.row, c.line, 4));
    expect_board_consistent();
  }
}

TEST_F(TerrainSpells, BlastAtEmptyGroundNeverMisses) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    SetUp();
    sq[7][3].land = LAND_GRASS;
    sq[7][3].whose = 2;
    seed_random(seed);
    blastspell(7, 3);
    EXPECT_EQ(sq[7][3].land, LAND_CRATER);
    EXPECT_EQ(sq[7][3].whose, NOBODY);
    EXPECT_TRUE(shows(380, "Hee hee hee.", 4));
  }
}

// A blast that misses says so before it strikes where it slipped to, which then writes over it.
TEST_F(TerrainSpells, AMissedBlastSaysSoBeforeItStrikes) {
  mon[1][creature(1, KIND_LION, 8, 8)].defend = 255;  // a roll of 7 against 255 all but never hits
  bool said = false, asked = false;
  // Only the first pause is judged. Later ones can come after the strike has written its own line
  // over the same row, which would hide the miss.
  hb->on_delay = [&](unsigned) {
    if (asked) return;
    asked = true;
    said = shows(380, "Your blast misses!", 4);
  };
  setcolor(4);  // the blast's colour, set when it is chosen
  noisy = 1;    // the miss's falling beep is the first pause, before the rings cross the panel
  blastspell(8, 8);
  hb->on_delay = nullptr;
  EXPECT_TRUE(asked);
  EXPECT_TRUE(said);
  EXPECT_NE(sq[8][8].whatside, NOBODY) << "the target stands";
  EXPECT_TRUE(shows(380, "Hee hee hee.", 4));
  expect_board_consistent();
}

TEST_F(TerrainSpells, BlastDestroysWithoutAShadeAndSparesWizardsAndOrbs) {
  struct Case {
    const char* what;
    int x, y;
    uint8_t land;
    bool creature;
    uint8_t want_land;
    const char* line;
  } cases[] = {
      {"a creature", 8, 8, 0, true, LAND_CRATER, "Hee hee hee."},
      {"a wizard", 10, 10, 0, false, 0, "Nope."},
      {"an orb square", 8, 8, 11, false, 11, "Nope."},
      {"an orb's centre", 8, 8, 10, false, LAND_CRATER, "Hee hee hee."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    mon[1][0].defend = 0;  // so that every blast hits where it is aimed
    sq[c.x][c.y].land = c.land;
    if (c.creature) mon[1][creature(1, KIND_LION, c.x, c.y)].defend = 0;
    blastspell(int8_t(c.x), int8_t(c.y));
    EXPECT_EQ(sq[c.x][c.y].land, c.want_land);
    EXPECT_TRUE(shows(380, c.line, 4));
    if (c.creature) {
      EXPECT_EQ(sq[c.x][c.y].whatside, NOBODY) << "no shade is left";
      EXPECT_EQ(mon[1][1].status, STATUS_GONE);
      EXPECT_EQ(kills[0], 1);
    }
    expect_board_consistent();
  }
}

TEST_F(TerrainSpells, SwarmSparesNobodyAround) {
  // The other wizard beside the caster, one of the caster's own creatures and an illusion.
  sq[10][10].whatside = NOBODY;
  mon[1][0].x = 6;
  mon[1][0].y = 6;
  sq[6][6].whatside = 1;
  sq[6][6].whatmonster = 0;
  mon[1][0].defend = 0;
  const int own = creature(0, KIND_LION, 4, 5);
  mon[0][own].defend = 0;
  const int ghost = creature(1, KIND_LION, 5, 4, 2);
  mon[1][ghost].defend = 0;
  // Two columns from the caster at (5, 5) is outside the swarm's reach, while the three others are
  // direct neighbours.
  const int far = creature(1, KIND_LION, 7, 5);
  mon[1][far].defend = 0;
  swarmspell();
  EXPECT_EQ(mon[1][0].status, STATUS_SHADE) << "a wizard can be struck down";
  EXPECT_EQ(sq[6][6].whatside, 1);
  EXPECT_EQ(mon[0][own].status, STATUS_SHADE);
  // Real victims become shades and keep their square; the illusion vanishes and clears its own.
  // All three count as kills, the caster's own lion included.
  EXPECT_EQ(mon[1][ghost].status, STATUS_GONE);
  EXPECT_EQ(sq[5][4].whatside, NOBODY);
  EXPECT_EQ(mon[1][far].status, STATUS_REAL);
  EXPECT_EQ(mon[0][0].status, STATUS_REAL) << "the caster itself is spared";
  EXPECT_EQ(kills[0], 3);
  expect_board_consistent();
}

TEST_F(TerrainSpells, ManaStormNeverHarmsAWizardAndEndsTheTurn) {
  sq[10][10].whatside = NOBODY;
  mon[1][0].x = 7;
  mon[1][0].y = 7;
  sq[7][7].whatside = 1;
  sq[7][7].whatmonster = 0;
  mon[1][0].defend = 0;
  const int near = creature(1, KIND_LION, 8, 2);  // three squares off on both axes
  mon[1][near].defend = 0;
  // Four columns away, one past the edge of the storm that the lion at (8, 2) just falls within.
  const int beyond = creature(1, KIND_LION, 9, 5);
  mon[1][beyond].defend = 0;
  moves = 2;
  manastormspell();
  // The wizard stands well inside the storm with a defend of 0, so only a rule that spares wizards
  // keeps it alive.
  EXPECT_EQ(mon[1][0].status, STATUS_REAL);
  EXPECT_EQ(mon[1][near].status, STATUS_SHADE);
  EXPECT_EQ(mon[1][beyond].status, STATUS_REAL);
  EXPECT_EQ(kills[0], 1);
  EXPECT_EQ(moves, 0);
  EXPECT_TRUE(shows(400, "MANA STORM!!", 4));
}

TEST_F(TerrainSpells, ShockwaveAtOneselfIsIdiocy) {
  const auto before = board();
  shockwavespell(5, 5);
  EXPECT_TRUE(shows(380, "You idiot.", 4));
  EXPECT_TRUE(same(before, board()));
  EXPECT_EQ(mon[0][0].status, STATUS_REAL);
}

TEST_F(TerrainSpells, ShockwaveWrecksTheLineButCountsNoKills) {
  const int victim = creature(1, KIND_LION, 7, 6);
  // From (5, 5) to (8, 6) y rises by a third per column: 5.33 rounds to 5 and 5.67 to 6, which
  // gives the squares (6, 5), (7, 6) and (8, 6).
  shockwavespell(8, 6);
  EXPECT_EQ(sq[6][5].land, LAND_CRATER);
  EXPECT_EQ(sq[7][6].land, LAND_CRATER);
  EXPECT_EQ(sq[8][6].land, LAND_CRATER);
  EXPECT_EQ(sq[5][5].land, 0) << "the caster's square is not on the line";
  EXPECT_EQ(mon[1][victim].status, STATUS_GONE);
  EXPECT_EQ(kills[0], 0);
  EXPECT_TRUE(shows(390, "destruction!", 4));
  expect_board_consistent();
}

TEST_F(TerrainSpells, EarthquakeSparesWizardsAndCreaturesOnOrbs) {
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    SetUp();
    // Around (9, 9): the other wizard at (10, 10), a lion on an orb square, two on the ground,
    // a wall and trees that fall.
    sq[8][9].land = 14;
    sq[8][9].whose = 1;
    const int onorb = creature(1, KIND_LION, 8, 9);
    const int a = creature(1, KIND_LION, 9, 8);
    const int b = creature(1, KIND_LION, 11, 9);
    sq[11][9].land = LAND_TREES;
    sq[7][11].land = LAND_WALL;
    seed_random(seed);
    // Only the lions on the ground draw, in column order.
    const bool a_dies = random(2) == 1;
    // a stands in column 9 and b in column 11, so a draws first. The wizard at (10, 10) lies
    // between them and must not draw, or b's result would shift.
    const bool b_dies = random(2) == 1;
    seed_random(seed);
    earthquakespell(9, 9);
    EXPECT_EQ(draws_since(seed), 2);
    EXPECT_EQ(mon[1][0].status, STATUS_REAL);
    EXPECT_EQ(mon[1][onorb].status, STATUS_REAL);
    EXPECT_EQ(sq[8][9].land, LAND_CRATER) << "the orb square itself falls";
    EXPECT_EQ(mon[1][a].status, a_dies ? STATUS_GONE : STATUS_REAL);
    EXPECT_EQ(mon[1][b].status, b_dies ? STATUS_GONE : STATUS_REAL);
    EXPECT_EQ(kills[0], a_dies + b_dies);
    EXPECT_EQ(sq[11][9].land, LAND_CRATER);
    EXPECT_EQ(sq[7][11].land, LAND_CRATER);
    EXPECT_EQ(sq[9][9].land, 0) << "bare ground stays bare";
    EXPECT_TRUE(shows(370, "The earth stops", 6));
    EXPECT_TRUE(shows(380, "trembling.", 6));
    expect_board_consistent();
  }
}

// Chaos replayed from its seed: the land, the caster, then every slot above the wizards'.
TEST_F(TerrainSpells, ChaosTwistsTheLandTheCasterAndTheArmiesButNoOtherWizard) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    SetUp();
    for (int i = 0; i < 10; ++i) creature(i % 2, uint8_t(1 + i), i, 13);
    mon[1][3].status = STATUS_SHADE;
    sq[4][4].land = 10;  // orb squares are not spared
    uint8_t land[15][15];
    monster want[2][CREATURE_SLOTS];
    // The prediction is worked out on this copy while mon stays untouched until the cast, so it
    // has to be taken after the last change to the creatures.
    std::memcpy(want, mon, sizeof want);
    seed_random(seed);
    // Each square draws random(10), and only a 0 brings a second draw for the new land. The number
    // of draws thus depends on the seed, so the replay has to branch just as the spell does.
    for (int x = 0; x < 15; ++x)
      for (int y = 0; y < 15; ++y) land[x][y] = random(10) == 0 ? uint8_t(random(8)) : sq[x][y].land;
    want[0][0].attack = uint8_t(random(6));
    want[0][0].defend = uint8_t(random(6));
    want[0][0].mmoves = uint8_t(random(4));
    for (int i = 1; i < maxmon; ++i) {
      // One player is picked for each slot number, so at most one of the two creatures sharing it
      // changes. Both draws are made before an empty slot is skipped, or all later ones would fall
      // out of step.
      const int p = random(players), r = random(6);
      monster& c = want[p][i];
      if (!c.status) continue;
      if (r == 0) c.status = STATUS_UNDEAD;
      if (r == 1 && c.spellnum == 0) {
        c.spellnum = 2;
        c.spells[1] = uint8_t(random(9));
      }
      // The coin toss is drawn only when r is 2, and only a 1 goes on to draw new attack and
      // defence.
      if (r == 2 && random(2) == 1) {
        c.graphic = 22;
        c.attack = uint8_t(random(5));
        c.defend = uint8_t(random(5));
      }
    }
    for (int k = 0; k < 6; ++k) random(15);  // the three rings' places
    // These are the values the generator gives right after the spell's expected draws. If the
    // spell made one draw more or fewer, the comparison after the cast would fail.
    const int next = random_value(), after = random_value();
    seed_random(seed);
    // Its lines, one more at each of its two pauses of 500 ms; the rings that follow may
    // cross them.
    std::vector<bool> said;
    // The hook looks only at the 500 ms pauses. The first needs two lines and the second all
    // three, which is why the third line is asked for only once said has an entry.
    hb->on_delay = [&](unsigned ms) {
      if (ms != 500) return;
      said.push_back(shows(400, "CHAOS...", 15) && shows(410, "...alters the vonde!", 15) &&
                     (said.empty() || shows(420, "...twists your body!", 15)));
    };
    chaosspell();
    hb->on_delay = nullptr;
    EXPECT_EQ(said, std::vector<bool>({true, true}));
    EXPECT_EQ(random_value(), next);
    EXPECT_EQ(random_value(), after);
    for (int x = 0; x < 15; ++x)
      for (int y = 0; y < 15; ++y) EXPECT_EQ(sq[x][y].land, land[x][y]) << x << "," << y;
    // Comparing whole records also catches changes to fields the prediction does not touch, among
    // them those of the other wizard.
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < CREATURE_SLOTS; ++i)
        EXPECT_EQ(std::memcmp(&mon[p][i], &want[p][i], sizeof(monster)), 0) << p << "/" << i;
    EXPECT_LT(mon[0][0].attack, 6);
    EXPECT_LT(mon[0][0].mmoves, 4);
    expect_outside_untouched();
    expect_board_consistent();
  }
}

}  // namespace
}  // namespace vonde::test
