/*
 * Checks ranged attacks: which squares may be aimed at, what blocks the line of sight, what a hit
 * or a miss does to creature and land, and what is drawn and sounded. A typical test resets the
 * board, queues clicks and key presses, and only then calls fire, which uses up that queued input
 * to choose its target before resolving the shot. Results are read back from the shared game
 * state, the recorded tones and clock, and the screen pixels. Where the outcome depends on chance,
 * the generator is seeded after the set-up and just before fire, so that the shot starts from a
 * known state.
 */
#include "play/shooting.h"

#include <gtest/gtest.h>

#include "play_fixture.h"

namespace vonde {
namespace {

class Shooting : public test::PlayTest {
 protected:
  // A fresh board with player 0's Archer (slot 1) on (5, 5), range 4, and its turn.
  monster& archer_turn(int moves_left = 3, uint8_t fire_kind = 1) {
    // Squares, creatures and creature counts are cleared together because a square names its
    // occupant by side and slot. Tests call this once per table row or seed, so anything left over
    // from the previous round would become a stray target or obstacle.
    for (int bx = 0; bx < MAX_BOARD; ++bx)
      for (int by = 0; by < MAX_BOARD; ++by) sq[bx][by] = {LAND_GROUND, NOBODY, 0, NOBODY};
    for (auto& row : mon)
      for (auto& c : row) c = monster{};
    for (int8_t& n : moncounter) n = 0;
    monster& a = put(0, 1, KIND_ARCHER, 5, 5);
    a.range = 4;
    a.mshots = 3;
    a.fire = fire_kind;
    turn_of(0, 1, moves_left);
    return a;
  }
  // Aims at the square (dx, dy) away from the view's centre and confirms.
  void aim(int dx, int dy) {
    // A zero offset queues no click, so the confirming key applies to whatever square is already
    // at the centre. Offsets count from the centre at the time the click is handled, so successive
    // aims add up: (5, 0) and then (-1, 0) ends four squares from the shooter.
    if (dx || dy) click_square(dx, dy);
    key(' ');
  }
};

TEST_F(Shooting, ExactRangeIsAllowedOneBeyondIsRefused) {
  struct Case {
    const char* name;
    int far_dx, far_dy;    // refused first
    int back_dx, back_dy;  // from there to the square shot at
    int tx, ty;
  } cases[] = {
      {"along a row", 5, 0, -1, 0, 9, 5},
      {"diagonal: 3 and 3 is 4", 4, 3, -1, 0, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archer_turn(3);
    // From (5, 5) the first aim of the diagonal row reaches (9, 8), offsets 4 and 3, which is out
    // of range. The second steps back to (8, 8), offsets 3 and 3, which counts as 4 and is
    // accepted. Both aims are queued before fire runs, so a refusal has to leave fire choosing
    // rather than end the shot.
    aim(c.far_dx, c.far_dy);
    aim(c.back_dx, c.back_dy);
    const size_t tones = hb->tones.size();
    const uint8_t left = fire(3, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(left, 2);
    EXPECT_EQ(moves, 2);
    // An exact comparison: a second refusal, or a tone from the arrow itself, would fail it.
    EXPECT_EQ(tones_since(tones), std::vector<unsigned>{80});  // the one refusal
    EXPECT_EQ(curx, 5);  // the view is back on the shooter
    EXPECT_EQ(cury, 5);
    EXPECT_EQ(cursor, POINTER_NORMAL);
    EXPECT_EQ(rangesight(c.tx, c.ty, 5, 5, 4), 1);
    EXPECT_EQ(rangesight(c.tx + 1, c.ty, 5, 5, 4), 0);
  }
}

TEST_F(Shooting, WhatBlocksSight) {
  // Occupants are judged from player 0's side, whose turn it is. That is why a shade blocks when
  // it belongs to side 1 and not when it belongs to side 0.
  struct Case {
    const char* name;
    uint8_t land;
    int occupant;  // -1 none, else the status of a creature of `owner`
    int owner;
    int blocks;
  } cases[] = {
      {"open ground", LAND_GROUND, -1, 0, 0},
      {"trees", LAND_TREES, -1, 0, 1},
      {"wall", LAND_WALL, -1, 0, 1},
      {"mirkwoods", LAND_MIRKWOODS, -1, 0, 1},
      {"orb centre", LAND_ORB, -1, 0, 1},
      {"orb square beside the centre", 11, -1, 0, 0},
      {"stump", LAND_STUMP, -1, 0, 0},
      {"crater", LAND_CRATER, -1, 0, 0},
      {"tall grass", LAND_GRASS, -1, 0, 0},
      {"raging fires", LAND_FIRES, -1, 0, 0},
      {"tall flames", LAND_FLAMES, -1, 0, 0},
      {"an enemy", LAND_GROUND, STATUS_REAL, 1, 1},
      {"an own creature", LAND_GROUND, STATUS_REAL, 0, 1},
      {"an own illusion", LAND_GROUND, STATUS_ILLUSION, 0, 1},
      {"an enemy's shade", LAND_GROUND, STATUS_SHADE, 1, 1},
      {"an own shade", LAND_GROUND, STATUS_SHADE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archer_turn();
    auto place = [&](int x, int y) {
      sq[x][y].land = c.land;
      // Slot 2 keeps an own creature from overwriting the Archer in slot 1.
      if (c.occupant >= 0) put(c.owner, 2, KIND_LION, x, y).status = uint8_t(c.occupant);
    };
    place(7, 5);
    // The two results run opposite ways: check gives 1 for a blocked square, linesight gives 1 for
    // a clear line. Sight is tried from both ends because it must not depend on direction.
    EXPECT_EQ(check(7, 5), c.blocks);
    EXPECT_EQ(linesight(5, 5, 9, 5), !c.blocks);
    EXPECT_EQ(linesight(9, 5, 5, 5), !c.blocks);
    // (0, 10) to (3, 11) walks through (1, 10) and (2, 11), not (1, 11) nor (2, 10).
    place(2, 11);
    EXPECT_EQ(linesight(0, 10, 3, 11), !c.blocks);
    // Starting afresh removes the obstacle on (2, 11), so that only squares beside the line are
    // filled and sight must stay open whatever they hold.
    archer_turn();
    place(1, 11);
    place(2, 10);
    EXPECT_EQ(linesight(0, 10, 3, 11), 1);
    // The end squares never block.
    archer_turn();
    place(9, 5);
    EXPECT_EQ(linesight(5, 5, 9, 5), 1);
    EXPECT_EQ(linesight(9, 5, 5, 5), 1);
    EXPECT_EQ(linesight(9, 5, 10, 5), 1);  // neighbours see each other
  }
  EXPECT_EQ(check(-1, 3), 1);  // off the board nothing is read
  EXPECT_EQ(check(3, 15), 1);
}

TEST_F(Shooting, ACreatureInTreesIsNeverHitTheTreeIs) {
  int burnt_to_flames = 0;
  for (uint32_t seed = 1; seed <= 48; ++seed) {
    for (uint8_t kind : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", kind " << int(kind));
      archer_turn(3, kind);
      monster& lion = put(1, 1, KIND_LION, 7, 5);
      sq[7][5].land = LAND_TREES;
      sq[7][5].whose = 1;
      aim(2, 0);
      seed_random(seed);
      // This counter goes up when a combat roll is made, so an unchanged value shows that the tree
      // took the shot before any roll against the lion.
      const int16_t booked = attack_history[0][0];
      fire(2, kind);
      ASSERT_EQ(attack_history[0][0], booked);  // no roll
      ASSERT_EQ(lion.status, STATUS_REAL);
      ASSERT_TRUE(stands(lion, 1, 1, 7, 5));
      if (kind == 1) {
        ASSERT_EQ(sq[7][5].land, LAND_TREES);
      } else {
        // Burnt to a stump of nobody's, which may catch fire.
        ASSERT_TRUE(sq[7][5].land == LAND_STUMP || sq[7][5].land == LAND_FLAMES);
        ASSERT_EQ(sq[7][5].whose, NOBODY);
        burnt_to_flames += sq[7][5].land == LAND_FLAMES;
      }
      // The panel left by fire is compared with one drawn by calling shecho directly with the
      // expected outcome. If fire had reported something else, the second drawing would change the
      // box.
      const auto shown = combat_box();
      s->shecho(mon[0][1], lion, SHOT_HIT_TREE, kind);
      ASSERT_EQ(shown, combat_box());
    }
  }
  // Only the 48 shots of kind 3 can add to this count. At one in eight about 6 are expected, so
  // the bounds of 1 to 15 leave room for chance yet catch a fire that never spreads or spreads far
  // too often.
  EXPECT_GT(burnt_to_flames, 0);  // one time in eight
  EXPECT_LT(burnt_to_flames, 16);
}

TEST_F(Shooting, WhatAHitOrAMissLeaves) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint8_t status;
    bool hits;
    uint8_t status_after;
    bool square_kept;
  } cases[] = {
      {"arrows leave a real creature's shade", 1, STATUS_REAL, true, STATUS_SHADE, true},
      {"a ray leaves a real creature's shade", 2, STATUS_REAL, true, STATUS_SHADE, true},
      {"fire leaves no shade", 3, STATUS_REAL, true, STATUS_GONE, false},
      {"an illusion hit vanishes", 1, STATUS_ILLUSION, true, STATUS_GONE, false},
      {"shots ignore the undead's protection", 1, STATUS_UNDEAD, true, STATUS_GONE, false},
      {"a shade shot is gone", 2, STATUS_SHADE, true, STATUS_GONE, false},
      {"a dodge", 1, STATUS_REAL, false, STATUS_REAL, true},
      {"fire dodged", 3, STATUS_REAL, false, STATUS_REAL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monster& archer = archer_turn(3, c.kind);
    monster& target = put(1, 1, KIND_LION, 8, 6);
    target.status = c.status;
    // A copy is needed because fire may change the target's status, while the shecho call below
    // has to be given the creature as it was when shot at.
    const monster before = target;
    aim(3, 1);
    // The attack strength is twice the kind, so arrows roll with 2, the ray with 4 and fire with
    // 6. The seed is picked for that strength against the target's own defence, so the target must
    // be in place first.
    seed_for(c.hits, 2 * c.kind, target.defend);
    const int8_t kills_before = kills[0];
    fire(3, c.kind);
    EXPECT_EQ(target.status, c.status_after);
    // A kill is credited for every status in the table, illusions and shades included, and also
    // when the creature leaves a shade behind.
    EXPECT_EQ(kills[0] - kills_before, c.hits ? 1 : 0);
    if (c.square_kept) {
      EXPECT_TRUE(stands(target, 1, 1, 8, 6));
    } else {
      EXPECT_EQ(sq[8][6].whatside, NOBODY);
    }
    EXPECT_TRUE(consistent());
    const auto shown = combat_box();
    s->shecho(archer, before, c.hits ? SHOT_KILLED : SHOT_DODGED, archer.fire);
    EXPECT_EQ(shown, combat_box());
  }
}

TEST_F(Shooting, ImmunityAndAnOrbCentreEachAddTenToTheDefence) {
  struct Case {
    const char* name;
    bool immune, on_orb;
    int bonus;
  } cases[] = {{"immune", true, false, 10}, {"on an orb centre", false, true, 10},
               {"both", true, true, 20}};
  noisy = 0;
  for (const Case& c : cases) {
    int differs = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
      archer_turn(3, 3);
      monster& target = put(1, 1, KIND_LION, 8, 5);
      // With a defence of 2, one bonus makes the roll 6 against 12 and both make it 6 against 22.
      // Kind 3 leaves no shade, so a hit always reads as STATUS_GONE.
      target.defend = 2;
      target.immunities = c.immune ? 3 : 0;
      // Assigning the whole square replaces its occupant too, so the lion's side and slot are
      // written again along with the land.
      if (c.on_orb) sq[8][5] = {LAND_ORB, 1, 1, 1};
      seed_random(seed);
      // The expected result comes from the same seed that fire gets, which works as long as the
      // roll in fire uses the same draws as this direct call. The plain roll against 2 is made
      // only to count the seeds on which the bonus changes the outcome.
      const bool expected = decide(6, 2 + c.bonus);
      seed_random(seed);
      differs += expected != bool(decide(6, 2));
      aim(3, 0);
      seed_random(seed);
      fire(3, 3);
      ASSERT_EQ(target.status, expected ? STATUS_GONE : STATUS_REAL);
    }
    EXPECT_GT(differs, 3) << c.name;  // often enough for a wrong bonus to show
  }
}

TEST_F(Shooting, FireOnAnEmptySquare) {
  struct Case {
    uint8_t kind, land;
    uint8_t land_after;
  } cases[] = {
      {3, LAND_TREES, LAND_STUMP}, {3, LAND_MIRKWOODS, LAND_STUMP}, {3, LAND_GRASS, LAND_FLAMES},
      {1, LAND_TREES, LAND_TREES}, {2, LAND_GRASS, LAND_GRASS},     {3, LAND_WALL, LAND_WALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " on land " << int(c.land));
    archer_turn(3, c.kind);
    sq[5][7] = {c.land, NOBODY, 0, 1};
    aim(0, 2);
    seed_random(3);  // random(8) is not 0: the fire does not spread here
    ASSERT_NE(random(8), 0);
    // The check above used up a draw, so the generator is wound back for fire to meet the same
    // non-zero value.
    seed_random(3);
    const int16_t booked = attack_history[0][0];
    fire(3, c.kind);
    EXPECT_EQ(attack_history[0][0], booked);  // nobody there: no roll
    EXPECT_EQ(sq[5][7].land, c.land_after);
    if (c.land_after != c.land) {
      // The square starts out owned by side 1. Burning grass keeps that owner, while trees and
      // mirkwoods burnt to a stump lose it.
      EXPECT_EQ(sq[5][7].whose, c.land == LAND_GRASS ? 1 : NOBODY);
    }
  }
}

TEST_F(Shooting, AimingAtOneselfCostsAMoveAndLeavesOneShot) {
  monster& archer = archer_turn(3);
  aim(0, 0);
  const size_t tones = hb->tones.size();
  // Three shots drop straight to one, where an ordinary shot would leave two, yet only one move is
  // spent.
  EXPECT_EQ(fire(3, 1), 1);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(tones_since(tones), std::vector<unsigned>{80});
  EXPECT_TRUE(stands(archer, 0, 1, 5, 5));
  EXPECT_EQ(getpixel(180, 260), 7);  // the notice's outline
  EXPECT_EQ(getpixel(320, 292), 7);
  EXPECT_EQ(getpixel(182, 290), 0);
  int text = 0;
  // Counts pixels in the text colour inside the outline, which shows that something was written
  // without fixing its exact shape.
  for (int y = 262; y < 280; ++y)
    for (int x = 190; x < 318; ++x) text += getpixel(x, y) == 7;
  EXPECT_GT(text, 60);  // "Suicide is not" / "allowed here..."
}

TEST_F(Shooting, OneMoveLeftIsEnoughForAShot) {
  archer_turn(1);
  aim(2, 0);
  EXPECT_EQ(fire(1, 1), 0);
  EXPECT_EQ(moves, 0);
}

TEST_F(Shooting, ASquareOffTheBoardIsNeverATarget) {
  archer_turn(3);
  // Valid columns are now 0 to 5. Column 6 is one step from the shooter, so neither range nor
  // sight can refuse it and only the check on the board's edge is left to do so.
  width = height = 6;  // the shooter stands in the last column
  curx = 6;            // the view's centre just past the edge, in sight and in range
  key(' ');
  // After the refusal fire still waits for a target, and aiming at the shooter gives it one that
  // ends the call.
  click_square(-1, 0);  // back to the shooter itself
  key(' ');
  const size_t tones = hb->tones.size();
  EXPECT_EQ(fire(3, 1), 1);
  EXPECT_EQ(tones_since(tones), (std::vector<unsigned>{80, 80}));  // refused, then the notice
}

TEST_F(Shooting, ProjectilesLeaveTheViewAsTheyFoundIt) {
  noisy = 0;
  for (int kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    archer_turn();
    put(1, 1, KIND_LION, 9, 8);
    curx = 9;
    cury = 8;
    drawmap(9, 8);
    const auto before = g_screen.pixels;
    bool changed = false;
    int pauses = 0;
    // The hook runs during the pauses of the animation, the only chance to see the projectile on
    // screen. It holds references to locals of this loop round and so has to be cleared before
    // they go.
    hb->on_delay = [&](unsigned) {
      ++pauses;
      changed |= g_screen.pixels != before;
    };
    // A square is 32 pixels wide and the view's centre lies at 240, so with the view on (9, 8) the
    // flight starts at the Archer's square, (5, 5).
    showfire(240 - 4 * 32, 240 - 3 * 32, 240, 240, kind);
    hb->on_delay = nullptr;
    EXPECT_GT(pauses, 0);
    EXPECT_TRUE(changed);  // something flew
    EXPECT_EQ(g_screen.pixels, before);
  }
  const auto before = g_screen.pixels;
  const uint64_t t0 = hb->clock;
  // Kind 0 has no projectile: nothing may be drawn and no time may pass.
  showfire(10, 10, 240, 240, 0);
  EXPECT_EQ(g_screen.pixels, before);
  EXPECT_EQ(hb->clock, t0);
}

TEST_F(Shooting, TheRayAndTheFlamesSound) {
  archer_turn();
  curx = 9;
  cury = 8;
  const size_t tones = hb->tones.size();
  showfire(112, 144, 240, 240, 2);
  auto t = tones_since(tones);
  ASSERT_FALSE(t.empty());
  EXPECT_GE(t[0], 700u);
  EXPECT_LT(t[0], 720u);  // the first pass: 700 + random(20)
  EXPECT_EQ(hb->playing, 0u);
  const uint64_t t0 = hb->clock;
  const size_t tones2 = hb->tones.size();
  showfire(112, 144, 240, 240, 3);
  EXPECT_EQ(tones_since(tones2).back(), 20u);  // the low rumble under the explosion
  // At least 128 * 6 + 500 = 1268 clock units must pass.
  EXPECT_GE(hb->clock - t0, 128u * 6 + 500);  // 128 steps of flame, then the explosion
  EXPECT_EQ(hb->playing, 0u);
}

TEST_F(Shooting, TheCannotFireNoticeWaitsForAKey) {
  archer_turn();
  key('x');
  // Colour 50 everywhere means that the outline, the text and the ground found later must have
  // been drawn by noshots.
  g_screen.pixels.fill(50);
  bool boxed = false;
  hb->on_idle = [&] {
    // The box is examined before deliver() hands over the waiting key, because the notice is gone
    // once the key arrives. If noshots returned without waiting, this would never run and boxed
    // would stay false.
    boxed = getpixel(180, 260) == 7 && getpixel(340, 292) == 7 && getpixel(185, 290) == 0 &&
            test::text_shown(190, 262, "You can't fire", 7) &&
            test::text_shown(190, 272, "just now.", 7) &&
            test::text_shown(190, 282, "Press something...", 7);
    deliver();
  };
  noshots();
  EXPECT_TRUE(boxed);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(getpixel(180, 260), GROUND_COLOUR);  // the view is drawn again
}

}  // namespace
}  // namespace vonde
