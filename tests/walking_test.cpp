#include "play/walking.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game_fixture.h"
#include "play_fixture.h"
#include "run_exe.h"
#include "spells/spell_effects.h"
#include "spells/spell_support.h"

namespace vonde {
namespace {

class Walking : public test::PlayTest {
 protected:
  // A fresh board with player 0's Lion (slot 1) on (5, 5) and its turn, `moves_left` moves.
  monster& lion_turn(int moves_left, int x = 5, int y = 5) {
    for (int bx = 0; bx < MAX_BOARD; ++bx)
      for (int by = 0; by < MAX_BOARD; ++by) sq[bx][by] = {LAND_GROUND, NOBODY, 0, NOBODY};
    for (auto& row : mon)
      for (auto& c : row) c = monster{};
    monster& lion = put(0, 1, KIND_LION, x, y);
    turn_of(0, 1, moves_left);
    return lion;
  }
};

TEST_F(Walking, StepRules) {
  struct Case {
    const char* name;
    int dx, dy;
    uint8_t land;
    uint8_t whose;
    int occupant;  // -1 none, 0 an own Lion, 17 an own shade
    int start_moves;
    int moves_after;
    bool walks_in;
    unsigned beep;  // first tone, 0 none
  } cases[] = {
      {"open ground", 1, 0, LAND_GROUND, NOBODY, -1, 3, 2, true, 0},
      {"diagonal", -1, 1, LAND_GROUND, NOBODY, -1, 3, 2, true, 0},
      {"own trees", 0, 1, LAND_TREES, 0, -1, 3, 2, true, 0},
      {"stump", 0, -1, LAND_STUMP, 4, -1, 3, 2, true, 0},
      {"crater", 1, 1, LAND_CRATER, NOBODY, -1, 3, 2, true, 0},
      {"orb top left", 1, 0, 11, 1, -1, 3, 2, true, 0},
      {"orb bottom right", 1, 0, 15, 1, -1, 3, 2, true, 0},
      {"tall grass costs two", 1, 0, LAND_GRASS, NOBODY, -1, 3, 1, true, 0},
      {"tall grass with one move left", 1, 0, LAND_GRASS, NOBODY, -1, 1, 1, false, 0},
      {"raging fires", 1, 0, LAND_FIRES, NOBODY, -1, 3, 3, false, 0},
      {"tall flames", 1, 0, LAND_FLAMES, NOBODY, -1, 3, 3, false, 0},
      {"code 9", 1, 0, 9, NOBODY, -1, 3, 3, false, 0},
      {"wall", 1, 0, LAND_WALL, NOBODY, -1, 3, 3, false, 0},
      {"own creature", 1, 0, LAND_GROUND, NOBODY, 0, 3, 3, false, 0},
      {"own shade", 1, 0, LAND_GROUND, NOBODY, 17, 3, 3, false, 0},
      {"own orb centre, not the wizard", 1, 0, LAND_ORB, 0, -1, 3, 3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monster& lion = lion_turn(c.start_moves);
    const int tx = 5 + c.dx, ty = 5 + c.dy;
    sq[tx][ty].land = c.land;
    sq[tx][ty].whose = c.whose;
    if (c.occupant >= 0) put(0, 2, KIND_LION, tx, ty).status = uint8_t(c.occupant ? 17 : 1);
    const size_t tones = hb->tones.size();
    const uint64_t t0 = hb->clock;
    EXPECT_EQ(sento(uint8_t(tx), uint8_t(ty)), 0);
    EXPECT_EQ(moves, c.moves_after);
    EXPECT_EQ(tones_since(tones).empty(), c.beep == 0);
    if (c.walks_in) {
      EXPECT_TRUE(stands(lion, 0, 1, tx, ty));
      EXPECT_EQ(sq[5][5].whatside, NOBODY);
      EXPECT_EQ(sq[5][5].whatmonster, 0);
      EXPECT_EQ(curx, tx);
      EXPECT_EQ(cury, ty);
      EXPECT_EQ(hb->clock - t0, 16u * 17u);  // the slide's sixteen steps
      EXPECT_EQ(getpixel(240, 240), body_colour(lion.graphic));  // the view follows
    } else {
      EXPECT_TRUE(stands(lion, 0, 1, 5, 5));
      EXPECT_EQ(curx, 5);
      if (c.occupant >= 0) {
        EXPECT_TRUE(stands(mon[0][2], 0, 2, tx, ty));
      }
      EXPECT_EQ(hb->clock, t0);
    }
    EXPECT_EQ(sq[tx][ty].land, c.land);
  }
}

TEST_F(Walking, TheBoardsEdgeCostsAMoveAndBeeps) {
  struct Case {
    int x, y, dx, dy;
  } cases[] = {{0, 5, -1, 0}, {5, 0, 0, -1}, {14, 5, 1, 0}, {5, 14, 0, 1}, {0, 0, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    monster& lion = lion_turn(3, c.x, c.y);
    const size_t tones = hb->tones.size();
    sento(uint8_t(c.x + c.dx), uint8_t(c.y + c.dy));
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(tones_since(tones), std::vector<unsigned>{60});  // lowbip(3)
    EXPECT_TRUE(stands(lion, 0, 1, c.x, c.y));
  }
}

TEST_F(Walking, ForeignTreesAndMirkwoodsAreHackedNeverEntered) {
  struct Case {
    const char* name;
    uint8_t land;
    bool chopped;
    uint8_t land_after, whose_after;
    unsigned beep;
  } cases[] = {
      {"trees felled", LAND_TREES, true, LAND_STUMP, 4, 500},  // risingbip(3) starts at 500
      {"trees withstand", LAND_TREES, false, LAND_TREES, 1, 40},  // lowbip(2)
      {"mirkwoods cleared", LAND_MIRKWOODS, true, LAND_GROUND, 1, 500},
      {"mirkwoods withstand", LAND_MIRKWOODS, false, LAND_MIRKWOODS, 1, 40},
  };
  for (const Case& c : cases) {
    for (bool someone_inside : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (someone_inside ? ", enemy inside" : ""));
      monster& lion = lion_turn(3);
      sq[6][5].land = c.land;
      sq[6][5].whose = 1;
      if (someone_inside) put(1, 1, KIND_LION, 6, 5);
      seed_for(c.chopped, lion.attack, c.land == LAND_TREES ? 1 : 2);
      const size_t tones = hb->tones.size();
      const int16_t booked = attack_history[0][0];
      sento(6, 5);
      EXPECT_EQ(moves, 0);
      EXPECT_TRUE(stands(lion, 0, 1, 5, 5));
      EXPECT_EQ(sq[6][5].land, c.land_after);
      EXPECT_EQ(sq[6][5].whose, c.whose_after);
      EXPECT_EQ(attack_history[0][0] - booked, (lion.attack + 5) * 3);
      ASSERT_FALSE(tones_since(tones).empty());
      EXPECT_EQ(tones_since(tones)[0], c.beep);
      if (someone_inside) {
        EXPECT_TRUE(stands(mon[1][1], 1, 1, 6, 5));
        EXPECT_EQ(mon[1][1].status, STATUS_REAL);
      }
      const auto shown = combat_box();
      s->trecho(lion, c.chopped ? 1 : 0);
      EXPECT_EQ(shown, combat_box());
    }
  }
}

TEST_F(Walking, OrbCentres) {
  // An empty orb centre of another player is taken five times in six, for free.
  int captured = 0;
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    monster& lion = lion_turn(3);
    sq[6][5] = {LAND_ORB, NOBODY, 0, 1};
    seed_random(seed);
    const size_t tones = hb->tones.size();
    sento(6, 5);
    ASSERT_EQ(moves, 3);
    ASSERT_TRUE(stands(lion, 0, 1, 5, 5));
    if (sq[6][5].whose == 0) {
      ++captured;
      ASSERT_EQ(tones_since(tones).at(0), 100u);  // risingbip(7)
    } else {
      ASSERT_EQ(sq[6][5].whose, 1);
      ASSERT_TRUE(tones_since(tones).empty());
    }
  }
  EXPECT_NEAR(captured, 500, 40);

  // The wizard goes home to its own orb centre, which ends its turn; no slide is shown.
  lion_turn(3);
  monster& wizard = put(0, 0, WIZARD, 4, 4);
  sq[5][4] = {LAND_ORB, NOBODY, 0, 0};
  turn_of(0, 0, 3);
  const uint64_t t0 = hb->clock;
  sento(5, 4);
  EXPECT_EQ(moves, 0);
  EXPECT_TRUE(stands(wizard, 0, 0, 5, 4));
  EXPECT_EQ(sq[4][4].whatside, NOBODY);
  EXPECT_EQ(curx, 5);
  EXPECT_EQ(hb->clock, t0);
}

TEST_F(Walking, AWizardGoingHomeAttacksTheEnemyStandingThere) {
  lion_turn(3);
  monster& wizard = put(0, 0, WIZARD, 4, 4);
  sq[5][4] = {LAND_ORB, NOBODY, 0, 0};
  monster& intruder = put(1, 1, KIND_LION, 5, 4);
  turn_of(0, 0, 3);
  const int16_t booked = attack_history[0][0];
  sento(5, 4);
  EXPECT_EQ(moves, 0);
  EXPECT_TRUE(stands(wizard, 0, 0, 4, 4));
  EXPECT_EQ(attack_history[0][0] - booked, (wizard.attack + 5) * 3);  // a blow was rolled
  EXPECT_TRUE(stands(intruder, 1, 1, 5, 4));  // as a shade or standing: never overwritten
  EXPECT_TRUE(intruder.status == STATUS_SHADE || intruder.status == STATUS_REAL);
}

// ---- melee

TEST_F(Walking, BlowsThatNeedNoRoll) {
  struct Case {
    const char* name;
    int attacker_slot;  // 0 the wizard, 1 a Lion
    uint8_t attacker_status;
    uint8_t defender_kind;
    uint8_t defender_status;
    bool rolled;
    uint8_t result;
    int line;  // the fourth line of the report, -1 when a roll decides it
  } cases[] = {
      {"a shade", 1, STATUS_REAL, KIND_LION, STATUS_SHADE, false, STATUS_SHADE, BLOW_ALREADY_SHADE},
      {"the wizard on a shade", 0, STATUS_REAL, KIND_LION, STATUS_SHADE, false, STATUS_SHADE,
       BLOW_ALREADY_SHADE},
      {"a real creature on a Skeleton", 1, STATUS_REAL, KIND_SKELETON, STATUS_UNDEAD, false,
       STATUS_UNDEAD, BLOW_UNDEAD_DEFENDER},
      {"a real creature on a raised Lion", 1, STATUS_REAL, KIND_LION, STATUS_UNDEAD, false,
       STATUS_UNDEAD, BLOW_UNDEAD_DEFENDER},
      {"an illusion on a Skeleton", 1, STATUS_ILLUSION, KIND_SKELETON, STATUS_UNDEAD, false,
       STATUS_UNDEAD, BLOW_UNDEAD_DEFENDER},
      // Protected, but not made real: True Sight must still see through it.
      {"a real creature on an illusory Skeleton", 1, STATUS_REAL, KIND_SKELETON, STATUS_ILLUSION,
       false, STATUS_ILLUSION, BLOW_UNDEAD_DEFENDER},
      {"the wizard on a Skeleton", 0, STATUS_REAL, KIND_SKELETON, STATUS_UNDEAD, true, 0, -1},
      {"a raised Lion on a Skeleton", 1, STATUS_UNDEAD, KIND_SKELETON, STATUS_UNDEAD, true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monster& lion = lion_turn(3);
    monster& wizard = put(0, 0, WIZARD, 4, 4);
    monster& attacker = c.attacker_slot ? lion : wizard;
    attacker.status = c.attacker_status;
    turn_of(0, c.attacker_slot, 3);
    const int ax = attacker.x, ay = attacker.y;
    monster& defender = put(1, 1, c.defender_kind, ax + 1, ay);
    defender.status = c.defender_status;
    const int16_t booked = attack_history[0][0];
    const size_t tones = hb->tones.size();
    sento(uint8_t(ax + 1), uint8_t(ay));
    EXPECT_EQ(moves, 0);
    EXPECT_TRUE(stands(attacker, 0, c.attacker_slot, ax, ay));
    EXPECT_EQ(attack_history[0][0] != booked, c.rolled);
    EXPECT_TRUE(stands(defender, 1, 1, ax + 1, ay) || (c.rolled && defender.status == 0));
    if (!c.rolled) {
      EXPECT_EQ(defender.status, c.result);
      EXPECT_EQ(tones_since(tones), std::vector<unsigned>{80});  // lowbip(4)
      const auto shown = combat_box();
      s->fecho(attacker, defender, c.line);
      EXPECT_EQ(shown, combat_box());
    }
  }
}

TEST_F(Walking, AnUndeadKeepsWhatItWasUnderABlowThatCannotHurtIt) {
  // A blow refused by an undead defender leaves its status alone, so True Sight still sees
  // through an illusory one and a real one stays real.
  for (uint8_t status : {STATUS_ILLUSION, STATUS_UNDEAD}) {
    SCOPED_TRACE(int(status));
    lion_turn(3);
    monster& skeleton = put(1, 1, KIND_SKELETON, 6, 5);
    skeleton.status = status;
    const int16_t power = skeleton.power();
    sento(6, 5);
    EXPECT_EQ(skeleton.status, status);
    EXPECT_EQ(skeleton.power(), power);
    truesightspell(6, 5);
    EXPECT_EQ(occupant(6, 5) == nullptr, status == STATUS_ILLUSION);
  }
}

TEST_F(Walking, WhatARolledBlowLeaves) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint8_t status;
    bool hits;
    uint8_t result;
    bool square_kept;
    int line;
    unsigned beep;
  } cases[] = {
      {"a real creature killed leaves its shade", KIND_LION, STATUS_REAL, true, STATUS_SHADE, true,
       BLOW_SLAIN, 300},  // risingbip(5) starts at 300
      {"an illusion killed vanishes", KIND_LION, STATUS_ILLUSION, true, STATUS_GONE, false,
       BLOW_SLAIN, 300},
      {"an undead creature killed vanishes", KIND_SKELETON, STATUS_UNDEAD, true, STATUS_GONE, false,
       BLOW_SLAIN, 300},
      {"a blow withstood", KIND_LION, STATUS_REAL, false, STATUS_REAL, true, BLOW_WITHSTOOD, 40},
      {"an illusion withstands", KIND_LION, STATUS_ILLUSION, false, STATUS_ILLUSION, true,
       BLOW_WITHSTOOD, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lion_turn(3);
    monster& wizard = put(0, 0, WIZARD, 4, 4);  // wizards may harm the undead
    turn_of(0, 0, 3);
    monster& defender = put(1, 1, c.kind, 5, 4);
    defender.status = c.status;
    const monster before = defender;
    seed_for(c.hits, wizard.attack, defender.defend);
    const int8_t kills_before = kills[0];
    const size_t tones = hb->tones.size();
    sento(5, 4);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(defender.status, c.result);
    EXPECT_EQ(kills[0] - kills_before, c.hits ? 1 : 0);
    if (c.square_kept) {
      EXPECT_TRUE(stands(defender, 1, 1, 5, 4));
    } else {
      EXPECT_EQ(sq[5][4].whatside, NOBODY);
      EXPECT_EQ(sq[5][4].whatmonster, 0);
    }
    EXPECT_TRUE(stands(wizard, 0, 0, 4, 4));
    EXPECT_EQ(tones_since(tones).at(0), c.beep);
    const auto shown = combat_box();
    s->fecho(wizard, before, c.line);
    EXPECT_EQ(shown, combat_box());
  }
}

TEST_F(Walking, TheDefenderFlashesBetweenItsShadeAndItsLivingLook) {
  lion_turn(3);
  monster& defender = put(1, 1, KIND_LION, 6, 5);
  defender.status = STATUS_ILLUSION;
  seed_for(false, mon[0][1].attack, defender.defend);
  std::vector<std::pair<unsigned, uint8_t>> pauses;  // each flash pause, with the look shown
  hb->on_delay = [&](unsigned ms) {
    if (ms % 15 == 0) pauses.push_back({ms, uint8_t(getpixel(256 + 16, 240))});
  };
  sento(6, 5);
  hb->on_delay = nullptr;
  ASSERT_EQ(pauses.size(), 20u);
  for (unsigned i = 0; i < 10; ++i) {
    EXPECT_EQ(pauses[2 * i].first, i * 15);
    EXPECT_EQ(pauses[2 * i].second, GROUND_COLOUR);  // a shade has no body
    EXPECT_EQ(pauses[2 * i + 1].first, i * 15);
    EXPECT_EQ(pauses[2 * i + 1].second, body_colour(defender.graphic));
  }
  EXPECT_EQ(defender.status, STATUS_ILLUSION);  // the flash's look was not kept
}

TEST_F(Walking, AnOrbCentreAddsTwentySixToTheDefenceAndFlashesTheOrb) {
  noisy = 0;  // the beeps' pauses would mix with the flash's
  int differs = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    monster& lion = lion_turn(3);
    lion.attack = 30;  // strong enough to meet the bonus half way
    sq[6][5] = {LAND_ORB, NOBODY, 0, 1};
    monster& wizard = put(1, 0, WIZARD, 6, 5);
    seed_random(seed);
    const bool with_bonus = decide(lion.attack, wizard.defend + 26);
    seed_random(seed);
    differs += with_bonus != bool(decide(lion.attack, wizard.defend));
    seed_random(seed);
    std::vector<Rgb> orb;
    hb->on_delay = [&](unsigned ms) {
      if (ms == 10) orb.push_back(g_screen.palette[ORB_COLOUR + 1]);
    };
    sento(6, 5);
    hb->on_delay = nullptr;
    ASSERT_EQ(wizard.status, with_bonus ? STATUS_SHADE : STATUS_REAL);
    ASSERT_EQ(orb.size(), 10u);
    for (const Rgb& c : orb) ASSERT_EQ(c, (Rgb{0, 0, 0}));
  }
  EXPECT_GT(differs, 10);  // the bonus changed the outcome often enough to be seen
}

TEST_F(Walking, AStrongDefenceOnAnOrbDoesNotWrapRound) {
  noisy = 0;
  int kills_made = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    monster& lion = lion_turn(3);
    lion.attack = 20;
    sq[6][5] = {LAND_ORB, NOBODY, 0, 1};
    monster& wizard = put(1, 0, WIZARD, 6, 5);
    wizard.defend = 240;  // with the bonus 266: more than a byte holds
    seed_random(seed);
    sento(6, 5);
    kills_made += wizard.status == STATUS_SHADE;
  }
  // 20 against 266 wins about one time in 45; against a defence wrapped round to 10, one in two.
  EXPECT_LE(kills_made, 5);
}

TEST_F(Walking, SparksAreDrawnOverTheOrbSquare) {
  lion_turn(3);
  sq[6][5] = {LAND_ORB, NOBODY, 0, 1};
  g_screen.pixels.fill(9);
  drawsparks(6, 5);
  EXPECT_EQ(getpixel(256 + 3, 224 + 3), 14);   // on the diagonal
  EXPECT_EQ(getpixel(256 + 28, 224 + 3), 14);  // on the other one
  EXPECT_EQ(getpixel(256 + 3, 224 + 5), 9);    // transparent
}

TEST(Adjust, OffTheBoardAsSignedBytes) {
  width = 15;
  height = 20;
  struct Case {
    uint8_t x, y;
    int off;
  } cases[] = {{0, 0, 0}, {14, 19, 0}, {15, 0, 1}, {0, 20, 1}, {255, 3, 1}, {3, 255, 1},
               {200, 200, 1}, {29, 29, 1}};
  for (const Case& c : cases) EXPECT_EQ(adjust(&c.x, &c.y), c.off) << int(c.x) << "," << int(c.y);
  reset_game();
}

// The keys of a creature's turn reach the moves, in the game itself.
class MoveKeys : public test::GameTest {};

TEST_F(MoveKeys, DigitsWalkAndTheOtherMoveKeysAnswer) {
  uint8_t moves_at_start = 0;
  then([&] { moves_at_start = moves; });
  key('t');  // the wizard cannot fly: nothing
  key('f');  // nor shoot: the notice waits for a key
  key('x');
  key('6');
  then([&] {
    EXPECT_EQ(mon[0][0].x, 5);
    EXPECT_EQ(mon[0][0].y, 4);
    EXPECT_EQ(moves, moves_at_start - 1);
  });
  key('1');
  then([] {
    EXPECT_EQ(mon[0][0].x, 4);
    EXPECT_EQ(mon[0][0].y, 5);
  });
  EXPECT_EQ(run(), 99);
  EXPECT_TRUE(events.empty());
}

// A game played by script through the headless runner: a walk, a flight, a fight from the air
// and a shot, each checked in the dump taken after it. The book and the board come from the
// seed, so the script's clicks belong to that seed.
TEST(PlayScript, WalkFlyFightAndShoot) {
  test::BlankPictures pictures{"play_script"};
  const auto out = pictures.dir / "out";
  const int st = test::run_exe("--headless --script " VONDE_SOURCE_DIR
                               "/tests/scripts/play_moves.txt --out " + out.string() +
                               " --quick --seed 7 --board 15 --equal --data-dir " +
                               pictures.dir.string());
  ASSERT_GE(st, 0) << "the program ended by itself";
  EXPECT_EQ(st, 3);  // the script ran out while the archer had a move left
  auto dump = [&](const char* name) {
    std::ifstream f(out / (std::string(name) + ".json"));
    return nlohmann::json::parse(f, nullptr, false);
  };
  auto at = [](const nlohmann::json& c) { return std::pair<int, int>{c["x"], c["y"]}; };

  auto walked = dump("r1_walked");
  EXPECT_EQ(at(walked["mon"][0][0]), (std::pair{3, 4}));
  EXPECT_EQ(walked["moves"], 1);
  auto home = dump("r1_home");
  EXPECT_EQ(at(home["mon"][0][0]), (std::pair{4, 4}));  // back on its orb's centre
  EXPECT_EQ(home["moves"], 0);

  auto flown = dump("r1_flown");
  EXPECT_EQ(flown["mon"][0][1]["name"], "Bald Eagle");
  EXPECT_EQ(at(flown["mon"][0][1]), (std::pair{8, 9}));
  EXPECT_EQ(flown["moves"], 0);  // distance 5: all its moves
  EXPECT_EQ(flown["sq"][8][9]["whatside"], 0);
  EXPECT_EQ(flown["sq"][5][5]["whatside"], 255);

  auto fight = dump("r2_fight");
  EXPECT_EQ(fight["thisturn"], 1);
  EXPECT_EQ(fight["moves"], 0);
  EXPECT_EQ(fight["mon"][1][0]["status"], 1);  // the wizard withstood the blow on its orb
  EXPECT_EQ(at(fight["mon"][0][1]), (std::pair{8, 9}));  // and the eagle flew back
  EXPECT_GT(fight["attack_history"][0][1], 0);

  auto shot = dump("r2_shot");
  EXPECT_EQ(shot["curmon"], 2);
  EXPECT_EQ(shot["mon"][0][2]["name"], "Archer");
  EXPECT_EQ(shot["shots"], 1);
  EXPECT_EQ(shot["moves"], 1);
  EXPECT_EQ(shot["mon"][1][1]["status"], 1);  // player 1's archer dodged
  EXPECT_GT(shot["attack_history"][0][1], fight["attack_history"][0][1]);
}

}  // namespace
}  // namespace vonde
