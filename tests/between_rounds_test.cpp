/*
 * Plays the pass between two rounds on small hand-built boards and checks what nature does there:
 * mirkwoods devour, fires throw sparks and burn out, grass spreads, dead wizards are buried and
 * the histories are filled. A test sets up the land and creatures, queues the expected windows
 * with then() and the keypresses with key(), and only then runs tweenturns(), mostly through
 * pass(). Tables of cases cover who is within reach. Where luck decides, a test runs many seeds
 * and checks what holds for each one and what shows up across them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "turn/between_rounds.h"
#include "turn_fixture.h"

namespace vonde {
namespace {

using test::shows;
using test::TurnTest;

// The name is read up to 18 characters at most, so a field filled to its end needs no terminator.
std::string field(const char* f) { return std::string(f, strnlen(f, 18)); }

// Two wizards far from everything, so that only the scene a test builds takes part.
class Between : public TurnTest {
 protected:
  void SetUp() override {
    TurnTest::SetUp();
    wizard(0, 1, 1);
    wizard(1, 13, 13);
  }
  // One pass that is expected to go on with the game.
  void pass() { ASSERT_EQ(play([] { EXPECT_EQ(tweenturns(), 0); }), -1) << printed; }
  // A lion of player 1 on (x, y) that anything takes.
  monster& victim(int x, int y, int slot = 1, uint8_t kind = KIND_LION) {
    // Without a defence nature's contest is a certain win, so the tests that use this creature do
    // not hang on luck.
    monster& c = put(1, slot, kind, x, y);
    c.defend = 0;
    return c;
  }
};

// --- mirkwoods

struct MirkCase {
  const char* what;
  int dx, dy;      // where the creature stands, from the mirkwood at (7, 7)
  uint8_t ground;  // its square's land
  // 5 marks a mirkwood planted this round: it takes nobody in that pass and has 0 as its owner
  // afterwards.
  uint8_t mirk_whose;
  bool taken;
};

// GoogleTest picks up this overload by its name and prints the case's title instead of its raw
// bytes.
void PrintTo(const MirkCase& c, std::ostream* os) { *os << c.what; }

class Mirkwoods : public Between, public ::testing::WithParamInterface<MirkCase> {};

TEST_P(Mirkwoods, TakeWhatTheyCanReach) {
  const MirkCase& c = GetParam();
  land(7, 7, LAND_MIRKWOODS, c.mirk_whose);
  const int x = 7 + c.dx, y = 7 + c.dy;
  // At (0, 0) the creature stands on the mirkwood itself, and setting its square again would wipe
  // the mirkwood out.
  if (c.dx || c.dy) land(x, y, c.ground, 0);
  victim(x, y);
  if (c.taken) {
    // The window's checks and the key that closes it are queued before pass() runs. A case without
    // a victim queues neither.
    then([] {
      EXPECT_EQ(curx, 7);
      EXPECT_EQ(cury, 7);
      EXPECT_TRUE(shows(485, 300, "The vile Mirkwoods", 15));
      EXPECT_TRUE(shows(485, 310, "Consume a", 15));
      EXPECT_TRUE(shows(485, 320, "Lion", pcol[1]));
      EXPECT_EQ(getpixel(482, 297), 15) << "the box is framed in white";
      EXPECT_EQ(getpixel(638, 351), 15);
    });
    key();
  }
  pass();
  EXPECT_EQ(mon[1][1].status, c.taken ? STATUS_GONE : STATUS_REAL);
  EXPECT_EQ(empty(x, y), c.taken);
  EXPECT_EQ(nature_rolls(1), c.taken ? 1 : 0) << "a defence of 0 is always taken";
  EXPECT_EQ(sq[7][7].whose, c.mirk_whose == 5 ? 0 : c.mirk_whose) << "new mirkwoods grow up";
}

// Of the orb squares only the centre shelters a creature: LAND_ORB spares it, LAND_ORB + 3 does
// not. The titles become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Terrain, Mirkwoods,
    ::testing::Values(MirkCase{"OnTheMirkwoodItself", 0, 0, LAND_MIRKWOODS, NOBODY, true},
                      MirkCase{"Beside", 1, 0, LAND_GROUND, NOBODY, true},
                      MirkCase{"Diagonal", -1, -1, LAND_GRASS, NOBODY, true},
                      MirkCase{"InTrees", 0, 1, LAND_TREES, NOBODY, false},
                      MirkCase{"OnAnOrbCentre", -1, 0, LAND_ORB, NOBODY, false},
                      MirkCase{"OnAnotherOrbSquare", 0, -1, LAND_ORB + 3, NOBODY, true},
                      MirkCase{"TwoSquaresAway", 2, 0, LAND_GROUND, NOBODY, false},
                      MirkCase{"PlantedThisRound", 1, 1, LAND_GROUND, 5, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Between, ANewMirkwoodWaitsARoundThenDevours) {
  land(7, 7, LAND_MIRKWOODS, 5);
  victim(8, 7);
  pass();
  EXPECT_EQ(mon[1][1].status, STATUS_REAL);
  // Queued only now, so that the first pass has no key to use up.
  key();
  pass();
  EXPECT_EQ(mon[1][1].status, STATUS_GONE);
  EXPECT_EQ(keys_left(), 0u);
}

TEST_F(Between, NaturesContestsAreBookedInItsOwnRow) {
  land(7, 7, LAND_MIRKWOODS);
  land(3, 3, LAND_MIRKWOODS);
  put(1, 1, KIND_LION, 8, 7);  // defend 4: a real roll
  put(0, 1, KIND_LION, 3, 4);
  // The pass moves the round on from 6 to 7, so the rolls are looked for in column 7. curpla
  // starts at 1 so that the change to NATURE shows.
  thisturn = 6;
  curpla = 1;
  key();
  key();
  pass();
  EXPECT_EQ(curpla, NATURE);
  EXPECT_EQ(nature_rolls(7), 2);
  // Each contest shifts the luck by one: two wins give 2, one of each 0, two losses -2.
  EXPECT_TRUE(luck_history[NATURE] == 2 || luck_history[NATURE] == 0 ||
              luck_history[NATURE] == -2);
  for (int p = 0; p < PLAYER_SLOTS; ++p) {
    EXPECT_EQ(attack_history[p][7], 0) << p;
    EXPECT_EQ(luck_history[p], 0) << p;
  }
}

// --- fire

struct FireCase {
  const char* what;
  int dx, dy;      // from the raging fire at (7, 7)
  uint8_t ground;
  uint8_t kind;
  bool killed;
};

void PrintTo(const FireCase& c, std::ostream* os) { *os << c.what; }

class Sparks : public Between, public ::testing::WithParamInterface<FireCase> {};

TEST_P(Sparks, KillWhatTheyCanReach) {
  const FireCase& c = GetParam();
  land(7, 7, LAND_FIRES);
  const int x = 7 + c.dx, y = 7 + c.dy;
  if (c.dx || c.dy) land(x, y, c.ground, 0);
  victim(x, y, 1, c.kind);
  if (c.killed) {
    // The burning square has to be checked while the message is up, because by the end of the pass
    // it is bare ground again.
    then([x, y] {
      EXPECT_EQ(sq[x][y].land, LAND_FIRES) << "the creature's square burns";
      EXPECT_TRUE(shows(485, 300, "Sparks leap onto", 15));
      EXPECT_TRUE(shows(485, 310, "a", 15));
      EXPECT_TRUE(shows(500, 310, field(mon[1][1].name), pcol[1]));
    });
    key();
  }
  pass();
  EXPECT_EQ(mon[1][1].status, c.killed ? STATUS_GONE : STATUS_REAL);
  EXPECT_EQ(empty(x, y), c.killed);
  EXPECT_EQ(nature_rolls(1), c.killed ? 1 : 0);
  EXPECT_EQ(sq[7][7].land, LAND_GROUND) << "the fire burns out";
  if (c.killed) {
    EXPECT_EQ(sq[x][y].land, LAND_GROUND) << "and so does the creature's pyre";
  }
}

// Here the orb's outer squares shelter as well, which they do not against mirkwoods. The
// salamander is within reach but is not even rolled for.
INSTANTIATE_TEST_SUITE_P(
    Terrain, Sparks,
    ::testing::Values(FireCase{"Beside", 1, 0, LAND_GROUND, KIND_LION, true},
                      FireCase{"OnGrass", 0, 1, LAND_GRASS, KIND_GOBLIN, true},
                      FireCase{"OnTheOrbCentre", -1, 0, LAND_ORB, KIND_LION, false},
                      FireCase{"OnAnyOrbSquare", 1, 1, LAND_ORB + 5, KIND_LION, false},
                      FireCase{"FireImmune", -1, 1, LAND_GROUND, KIND_SALAMANDER, false},
                      FireCase{"TwoSquaresAway", 0, -2, LAND_GROUND, KIND_LION, false}),
    [](const auto& info) { return std::string(info.param.what); });

// A creature killed by sparks leaves a raging fire that throws sparks itself once the scan
// reaches it: the fire runs along the columns still to come, but not back.
TEST_F(Between, SparksChainInTheScanDirectionOnly) {
  land(7, 7, LAND_FIRES);
  // Each lion's slot is its column, so mon[1][x] is the lion put on column x. The fire at 7 kills
  // 6 and 8, then 8 kills 9 and 9 kills 10: four deaths, four keys, four rolls.
  for (int x : {5, 6, 8, 9, 10}) victim(x, 7, x);
  for (int i = 0; i < 4; ++i) key();
  pass();
  for (int x : {6, 8, 9, 10}) EXPECT_EQ(mon[1][x].status, STATUS_GONE) << x;
  EXPECT_EQ(mon[1][5].status, STATUS_REAL) << "column 6 had been scanned when it caught";
  EXPECT_EQ(nature_rolls(1), 4);
  for (int x = 5; x <= 10; ++x) EXPECT_EQ(sq[x][7].land, LAND_GROUND) << x;
}

// Each seed gives one fate to the grass; across seeds the rules show.
TEST_F(Between, GrassCatchesFireUnlessAFireImmuneCreatureStandsOnIt) {
  int caught = 0;
  const int seeds = 40;
  for (int seed = 1; seed <= seeds; ++seed) {
    // Rebuilt for each seed, since what grew or burnt in the previous pass would change the
    // result. The wizards at (1, 1) and (13, 13) lie outside this range and keep their squares.
    for (int x = 2; x < 13; ++x)
      for (int y = 2; y < 13; ++y) sq[x][y] = {LAND_GROUND, NOBODY, 0, NOBODY};
    land(7, 7, LAND_FIRES);
    land(6, 7, LAND_GRASS);
    land(8, 7, LAND_GRASS);
    land(11, 11, LAND_FLAMES);
    victim(8, 7, 1, KIND_SALAMANDER);
    // Seeded last, so that nothing in the set-up can use up random numbers.
    seed_random(uint32_t(seed));
    pass();
    EXPECT_EQ(sq[8][7].land, LAND_GRASS) << "seed " << seed;
    ASSERT_NE(sq[6][7].land, LAND_FLAMES) << "caught grass ends the pass as raging fire";
    caught += sq[6][7].land == LAND_FIRES;
    EXPECT_NE(sq[7][7].land, LAND_FIRES) << "burnt out (grass may grow on it at once)";
    EXPECT_EQ(sq[11][11].land, LAND_FIRES) << "tall flames rage";
    EXPECT_EQ(nature_rolls(thisturn), 0);
  }
  // From 6 to 34 of the 40 seeds must catch, which shows both fates without fixing the exact odds.
  EXPECT_GT(caught, 5);
  EXPECT_LT(caught, seeds - 5);
}

// Grass that has just grown spreads on in the same pass, but only onto the squares the scan
// has still to reach.
TEST_F(Between, GrassChainsInTheScanDirectionOnly) {
  // A single row leaves each square only a left and a right neighbour. The wizards move to its
  // ends because their usual squares are off this board.
  width = 12;
  height = 1;
  wizard(0, 0, 0);
  wizard(1, 11, 0);
  int chained = 0;
  for (uint32_t seed = 1; seed <= 20000; ++seed) {
    for (int x = 0; x < width; ++x) sq[x][0].land = LAND_GROUND;
    land(5, 0, LAND_GRASS);
    seed_random(seed);
    pass();
    // Grass on 5 can take 4, but 4 has been scanned by then, so 3 and below must stay bare. Grass
    // on 7 proves a chain, since it has to come by way of 6.
    for (int x = 0; x <= 3; ++x) ASSERT_EQ(sq[x][0].land, LAND_GROUND) << "seed " << seed;
    chained += sq[7][0].land == LAND_GRASS;
  }
  EXPECT_GT(chained, 0);
}

// --- burial and the end

TEST_F(Between, TwoWizardsDeadInOneRoundAreBothMournedThenTheLastOneWins) {
  players = 3;
  wizard(2, 10, 10);
  // Player 0 is a shade still on the board and player 1 is already off it, so one pass has to bury
  // both kinds of dead.
  mon[0][0].status = STATUS_SHADE;  // slain, its shade still on (1, 1)
  put(0, 1, KIND_LION, 3, 3);
  monster& moved = put(0, 2, KIND_LION, 5, 5);
  put(2, 1, KIND_GOBLIN, 6, 6);
  // A stale record: it names the goblin's square, which is not its own.
  moved.x = moved.y = 6;
  // This lion claims (6, 6), where player 2's goblin stands. A burial that cleared the recorded
  // square without looking who is on it would remove the goblin.
  sq[5][5].whatside = NOBODY;
  sq[13][13].whatside = NOBODY;
  mon[1][0].status = STATUS_GONE;  // devoured last pass
  // The windows expected below pair three kills with the mourning text and four with the scornful
  // one.
  kills[0] = 3;
  kills[1] = 4;
  thisturn = 5;

  static const char* const mourned[] = {"has met a horrible end!", "He is sadly mourned by his",
                                        "devoted family and friends.", "Wherever he is, everyone",
                                        "hopes he is happy. *sniff*"};
  static const char* const deserved[] = {"has met his just desserts!",
                                         "Everyone in the vonde dances",
                                         "on his grave.  There is a big",
                                         "party!  Wherever he is, it's",
                                         "probably really, really hot..."};
  auto window = [](int p, const char* const* lines) {
    return [p, lines] {
      EXPECT_EQ(curpla, p);
      EXPECT_TRUE(shows(165, 160, pname[p], pcol[p], 3));
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(shows(130, 190 + 10 * i, lines[i], 7));
    };
  };
  then(window(0, mourned));
  key();
  then(window(1, deserved));
  key();
  then([] {
    EXPECT_EQ(curpla, 2) << "the winner";
    EXPECT_TRUE(shows(110, 190, "Is the sole survivor!", 7, 2));
  });
  // The two keys close the two death windows. None is left for the victory screen, so play() ends
  // there with 99 instead of the -1 that pass() expects.
  EXPECT_EQ(play([] { tweenturns(); }), 99) << "waits on the victory screen";

  EXPECT_EQ(isalive[0] + isalive[1], 0);
  EXPECT_EQ(isalive[2], 1);
  for (int i = 0; i < maxmon; ++i) EXPECT_EQ(mon[0][i].status, STATUS_GONE) << i;
  EXPECT_TRUE(empty(1, 1) && empty(3, 3) && empty(5, 5));
  EXPECT_EQ(sq[6][6].whatside, 2) << "a square that holds somebody else is left alone";
  EXPECT_EQ(thisturn, 7) << "one more round for the charts";
  EXPECT_EQ(strength_history[2][6], mon[2][0].power() + mon[2][1].power());
  EXPECT_EQ(strength_history[2][7], strength_history[2][6]);
}

TEST_F(Between, WhenNoWizardIsLeftTheLunacyFollowsTheWindows) {
  mon[0][0].status = STATUS_SHADE;
  mon[1][0].status = STATUS_SHADE;
  key();
  key();
  then([] { EXPECT_TRUE(shows(160, 110, "What Lunacy!!", 7, 3)); });
  EXPECT_EQ(play([] { tweenturns(); }), 99);
  EXPECT_EQ(isalive[0] + isalive[1], 0);
  EXPECT_EQ(thisturn, 2);
}

TEST_F(Between, AWizardTheLandKillsIsBuriedInTheNextPass) {
  // A third wizard keeps the game going; with two, this death would leave a sole survivor.
  players = 3;
  wizard(2, 10, 2);
  land(7, 7, LAND_MIRKWOODS);
  mon[1][0].defend = 0;
  // The wizard is moved beside the mirkwood by hand, so its old square, its own record and its new
  // square all have to change together.
  sq[13][13].whatside = NOBODY;
  mon[1][0].x = 7;
  mon[1][0].y = 8;
  sq[7][8].whatside = 1;
  sq[7][8].whatmonster = 0;
  key();  // devoured
  pass();
  EXPECT_EQ(mon[1][0].status, STATUS_GONE);
  EXPECT_EQ(isalive[1], 1) << "not counted dead in the pass that killed it";
  key();  // its death window
  pass();
  EXPECT_EQ(isalive[1], 0);
  EXPECT_EQ(isalive[0] + isalive[2], 2);
  EXPECT_EQ(keys_left(), 0u);
}

// Rounds beyond the fiftieth are played but not recorded: nothing is written past the tables
// (the sanitizer build would see it), and the fifty columns keep what they had.
TEST_F(Between, RoundsBeyondTheHistoriesAreNotRecorded) {
  land(7, 7, LAND_MIRKWOODS);
  put(1, 1, KIND_LION, 8, 7).defend = 200;  // a contest every round, almost never lost
  // Four passes lead to column 49, the last of the fifty. The copies are taken then, and the 21
  // passes up to round 70 must leave the tables equal to them.
  thisturn = 45;
  int16_t strength[PLAYER_SLOTS][HISTORY_ROUNDS], attacks[PLAYER_SLOTS + 1][HISTORY_ROUNDS];
  endless_keys = true;  // in case the lion is taken
  while (thisturn < 49) pass();
  EXPECT_EQ(nature_rolls(49), mon[1][1].status == STATUS_REAL ? 1 : 0);
  EXPECT_EQ(strength_history[0][49], mon[0][0].power());
  std::memcpy(strength, strength_history, sizeof strength);
  std::memcpy(attacks, attack_history, sizeof attacks);
  while (thisturn < 70) pass();
  // Turned off again so that the victory screen finds no key and play() can return 99.
  endless_keys = false;
  EXPECT_EQ(std::memcmp(strength, strength_history, sizeof strength), 0);
  EXPECT_EQ(std::memcmp(attacks, attack_history, sizeof attacks), 0);

  mon[1][0].status = STATUS_SHADE;
  key();  // the death window
  EXPECT_EQ(play([] { tweenturns(); }), 99);
  EXPECT_EQ(thisturn, 72);
}

}  // namespace
}  // namespace vonde
