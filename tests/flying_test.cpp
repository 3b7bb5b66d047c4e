/*
 * Flights of a creature over the board, from choosing the target square to landing, fighting or
 * turning back. Each test lays out a board with a flyer on (5, 5), queues the clicks and keys that
 * pick a square, and then calls flyto(), which takes that input and plays the flight. Afterwards
 * the tests check where the creatures stand, how many moves are left, and often the land, the
 * tones or the view. Input has to be queued before flyto() runs, and where a blow's result
 * matters, seed_for arranges it just before the call.
 */
#include "play/flying.h"

#include <gtest/gtest.h>

#include "play_fixture.h"

namespace vonde {
namespace {

class Flying : public test::PlayTest {
 protected:
  // A fresh board with player 0's Eagle (slot 1) on (5, 5) and its turn.
  monster& eagle_turn(int moves_left, int slot = 1, uint8_t kind = KIND_BALD_EAGLE) {
    // Clears the whole array rather than just the squares within width and height, so nothing from
    // an earlier case in the same test is left. References returned by earlier calls point at
    // slots that are reset here too.
    for (int bx = 0; bx < MAX_BOARD; ++bx)
      for (int by = 0; by < MAX_BOARD; ++by) sq[bx][by] = {LAND_GROUND, NOBODY, 0, NOBODY};
    for (auto& row : mon)
      for (auto& c : row) c = monster{};
    for (int8_t& n : moncounter) n = 0;
    monster& flyer = put(0, slot, kind, 5, 5);
    // Set whatever the kind, so the wizard in slot 0 can be the flyer as well.
    flyer.fly = 1;
    turn_of(0, slot, moves_left);
    return flyer;
  }

  // Picks the square (dx, dy) away from the flyer with one click and a key.
  void choose(int dx, int dy) {
    // Clicks count from the centre of the view, so an offset of (0, 0) needs no click: the key
    // alone picks the flyer's own square.
    if (dx || dy) click_square(dx, dy);
    key(' ');
  }
};

TEST_F(Flying, TooFarIsRefusedAndAskedAgain) {
  monster& eagle = eagle_turn(3);
  click_square(3, 3);  // (8, 8): 3 across and 3 down rounds to 4
  key(' ');
  click_square(-1, -2);  // from the view on (8, 8) to (7, 6): distance 2
  key(' ');
  // Counted after the input is queued, so only the tones of flyto() itself are compared.
  const size_t tones = hb->tones.size();
  flyto();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(tones_since(tones), (std::vector<unsigned>{80, 80}));  // a cross for each choice
  EXPECT_TRUE(stands(eagle, 0, 1, 7, 6));
  // The refused choice costs nothing; the accepted one takes its distance of 2 from the 3 moves.
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(curx, 7);
  EXPECT_EQ(cury, 6);
  EXPECT_EQ(cursor, POINTER_CREATURE);  // the turn loop puts the normal pointer back
  EXPECT_TRUE(consistent());
}

TEST_F(Flying, PlainLandings) {
  struct Case {
    const char* name;
    int dx, dy;
    uint8_t land;
    // Five moves less the rounded straight-line distance: (3, 3) is 4.24 away, costs 4 and leaves
    // 1, while (1, 1) is 1.41 away, costs 1 and leaves 4.
    int moves_after;
  } cases[] = {
      {"open ground", 2, 0, LAND_GROUND, 3},
      {"a wall", 0, -3, LAND_WALL, 2},
      {"raging fires", 1, 1, LAND_FIRES, 4},
      {"tall grass at the ordinary cost", -2, 1, LAND_GRASS, 3},
      {"own trees", 3, 3, LAND_TREES, 1},
      {"an orb square beside the centre", 1, 0, 12, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monster& eagle = eagle_turn(5);
    const int tx = 5 + c.dx, ty = 5 + c.dy;
    sq[tx][ty].land = c.land;
    // Trees must belong to player 0 to be a plain landing, as foreign ones have to be hacked
    // first. Everything else is given to player 1, which must not hinder the landing.
    sq[tx][ty].whose = c.land == LAND_TREES ? 0 : 1;
    choose(c.dx, c.dy);
    flyto();
    EXPECT_TRUE(stands(eagle, 0, 1, tx, ty));
    EXPECT_EQ(sq[5][5].whatside, NOBODY);
    EXPECT_EQ(moves, c.moves_after);  // what is left may still be used
    EXPECT_EQ(curx, tx);
    EXPECT_EQ(getpixel(240, 240), body_colour(eagle.graphic));
    EXPECT_TRUE(consistent());
  }
}

// The flyer ends where it began, yet the flight out is still paid for: (2, 1) is 2.24 away, so 2
// of the 5 moves go.
TEST_F(Flying, FlightsThatChangeNothingButTheMoves) {
  struct Case {
    const char* name;
    int dx, dy;
    int moves_after;
  } cases[] = {
      {"its own square costs nothing", 0, 0, 5},
      {"an own creature", 2, 1, 3},
      {"an empty enemy orb centre is not captured from the air", 1, -1, 4},
      {"an own orb centre, not the wizard", -2, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monster& eagle = eagle_turn(5);
    // One target for each offset in the table: the lion at (2, 1), the enemy orb at (1, -1) and
    // the own orb at (-2, 0) from the flyer.
    put(0, 2, KIND_LION, 7, 6);
    sq[6][4] = {LAND_ORB, NOBODY, 0, 1};
    sq[3][5] = {LAND_ORB, NOBODY, 0, 0};
    choose(c.dx, c.dy);
    flyto();
    EXPECT_EQ(moves, c.moves_after);
    EXPECT_TRUE(stands(eagle, 0, 1, 5, 5));
    EXPECT_EQ(sq[6][4].whose, 1);
    EXPECT_EQ(curx, 5);
    EXPECT_EQ(getpixel(240, 240), body_colour(eagle.graphic));  // the view is on the flyer
    EXPECT_TRUE(consistent());
  }
}

TEST_F(Flying, ASquareOffTheBoardIsAskedAgain) {
  monster& eagle = eagle_turn(5);
  // The columns are now 0 to 5, but the array still has a column 6, so a landing there would go
  // unnoticed without the check of sq[6][5] at the end.
  width = 6;           // the eagle stands in the last column
  click_square(1, 0);  // one square past the edge, in reach
  key(' ');
  key(' ');  // the view's centre, off the board, is refused again: back to its own square
  click_square(-1, 0);
  key(' ');
  const size_t tones = hb->tones.size();
  flyto();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(tones_since(tones), (std::vector<unsigned>{80, 80, 80}));
  EXPECT_TRUE(stands(eagle, 0, 1, 5, 5));
  EXPECT_EQ(moves, 5);
  EXPECT_EQ(sq[6][5].whatside, NOBODY);
}

TEST_F(Flying, TheWizardFliesHomeOrFightsTheIntruderThere) {
  monster& wizard = eagle_turn(5, 0, WIZARD);
  sq[7][5] = {LAND_ORB, NOBODY, 0, 0};
  choose(2, 0);
  flyto();
  EXPECT_TRUE(stands(wizard, 0, 0, 7, 5));
  // Coming home uses up the turn: the distance of 2 alone would have left 3 moves.
  EXPECT_EQ(moves, 0);

  eagle_turn(5, 0, WIZARD);
  sq[7][5] = {LAND_ORB, NOBODY, 0, 0};
  monster& intruder = put(1, 1, KIND_LION, 7, 5);
  choose(2, 0);
  // Read just before the flight because eagle_turn does not clear the history; only a change shows
  // that a blow was struck.
  const int16_t booked = attack_history[0][0];
  flyto();
  EXPECT_NE(attack_history[0][0], booked);  // a blow was rolled
  EXPECT_EQ(moves, 0);
  EXPECT_TRUE(stands(intruder, 1, 1, 7, 5));  // as a shade or standing, never overwritten
  EXPECT_TRUE(consistent());
}

TEST_F(Flying, AttacksFromTheAir) {
  struct Case {
    const char* name;
    uint8_t status;
    bool hits;
    bool crowded;   // every neighbour of the defender taken
    int lands;      // 0 on the defender's square, 1 beside it, 2 back home
  } cases[] = {
      {"a real creature killed: land beside its shade", STATUS_REAL, true, false, 1},
      {"no free square beside the shade: fly back", STATUS_REAL, true, true, 2},
      {"an illusion killed: land on its square", STATUS_ILLUSION, true, false, 0},
      {"the blow withstood: fly back", STATUS_REAL, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monster& eagle = eagle_turn(5);
    monster& defender = put(1, 1, KIND_LION, 7, 7);
    defender.status = c.status;
    if (c.crowded) {
      // Slots 2 to 9 fill the eight squares round (7, 7). The flyer's own (5, 5) is not among
      // them, so it can still go back.
      int slot = 2;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx || dy) put(1, slot++, KIND_LION, 7 + dx, 7 + dy);
    }
    choose(2, 2);
    // Picks a seed for the wanted outcome from the two creatures' own attack and defence, so it
    // has to follow their set-up.
    seed_for(c.hits, eagle.attack, defender.defend);
    flyto();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(curx, eagle.x);
    EXPECT_EQ(cury, eagle.y);
    switch (c.lands) {
      case 0:
        EXPECT_TRUE(stands(eagle, 0, 1, 7, 7));
        EXPECT_EQ(defender.status, STATUS_GONE);
        break;
      case 1:
        // The larger of the two offsets is 1 for any of the eight neighbours, so the test accepts
        // whichever one the flyer lands on.
        EXPECT_EQ(std::max(std::abs(eagle.x - 7), std::abs(eagle.y - 7)), 1);
        EXPECT_TRUE(stands(eagle, 0, 1, eagle.x, eagle.y));
        EXPECT_TRUE(stands(defender, 1, 1, 7, 7));
        EXPECT_EQ(defender.status, STATUS_SHADE);
        break;
      case 2:
        EXPECT_TRUE(stands(eagle, 0, 1, 5, 5));
        EXPECT_TRUE(stands(defender, 1, 1, 7, 7));
        EXPECT_EQ(defender.status, c.hits ? uint8_t(STATUS_SHADE) : c.status);
        break;
    }
    // The home square must be empty exactly when the flyer did not fly back.
    EXPECT_NE(sq[5][5].whatside == NOBODY, c.lands == 2);
    EXPECT_TRUE(consistent());
  }
}

// Unlike the illusory lion above, which is gone once hit, the skeleton keeps its status and its
// square, so the eagle has to return. No outcome is arranged with seed_for.
TEST_F(Flying, AnIllusoryUndeadStaysAnIllusionUnderABlowFromTheAir) {
  eagle_turn(5);
  monster& skeleton = put(1, 1, KIND_SKELETON, 7, 7);
  skeleton.status = STATUS_ILLUSION;
  choose(2, 2);
  flyto();
  EXPECT_EQ(skeleton.status, STATUS_ILLUSION);
  EXPECT_TRUE(stands(mon[0][1], 0, 1, 5, 5));
  EXPECT_TRUE(consistent());
}

TEST_F(Flying, AShadeInTheCornerHasNoNeighbourOffTheBoard) {
  // The three neighbours on the board are taken and the other five lie off it, so flying back is
  // the only way out. Many seeds are tried so that a bad pick of a square which turns up only now
  // and then is still caught.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // The corner is 7.07 squares away, which the usual 5 moves would not reach.
    monster& eagle = eagle_turn(9);
    monster& defender = put(1, 1, KIND_LION, 0, 0);
    put(1, 2, KIND_LION, 1, 0);
    put(1, 3, KIND_LION, 0, 1);
    put(1, 4, KIND_LION, 1, 1);
    choose(-5, -5);
    seed_for(true, eagle.attack, defender.defend, seed * 50);
    flyto();
    ASSERT_EQ(defender.status, STATUS_SHADE);
    ASSERT_TRUE(stands(eagle, 0, 1, 5, 5));
    ASSERT_TRUE(consistent());
  }
}

TEST_F(Flying, TreesAndMirkwoodsAreHackedFromTheAir) {
  struct Case {
    const char* name;
    uint8_t land;
    bool chopped;
    bool occupied;
    uint8_t land_after;
    bool lands;
  } cases[] = {
      {"foreign trees felled: land on the stump", LAND_TREES, true, false, LAND_STUMP, true},
      {"foreign trees felled round an enemy: fly back", LAND_TREES, true, true, LAND_STUMP, false},
      {"foreign trees withstand: fly back", LAND_TREES, false, false, LAND_TREES, false},
      {"mirkwoods cleared: land", LAND_MIRKWOODS, true, false, LAND_GROUND, true},
      {"mirkwoods cleared round an enemy: fly back", LAND_MIRKWOODS, true, true, LAND_GROUND,
       false},
      {"mirkwoods withstand: fly back", LAND_MIRKWOODS, false, false, LAND_MIRKWOODS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monster& eagle = eagle_turn(5);
    sq[8][6].land = c.land;
    sq[8][6].whose = 1;
    if (c.occupied) put(1, 1, KIND_LION, 8, 6);
    choose(3, 1);
    // The last argument is the strength the blow has to beat: 1 for trees, 2 for mirkwoods.
    seed_for(c.chopped, eagle.attack, c.land == LAND_TREES ? 1 : 2);
    const size_t tones = hb->tones.size();
    flyto();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(sq[8][6].land, c.land_after);
    if (c.land_after == LAND_STUMP) {
      EXPECT_EQ(sq[8][6].whose, 4);
    }
    EXPECT_TRUE(c.lands ? stands(eagle, 0, 1, 8, 6) : stands(eagle, 0, 1, 5, 5));
    if (c.occupied) {
      EXPECT_TRUE(stands(mon[1][1], 1, 1, 8, 6));
    }
    // The cross, then the chop's beep.
    const auto t = tones_since(tones);
    // Stops the test here if a tone is missing, since t[1] is read next.
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[1], c.chopped ? 500u : 40u);
    // Taken before trecho draws the expected message over it; equal pictures mean flyto() had
    // already shown that message.
    const auto shown = combat_box();
    s->trecho(eagle, c.chopped ? 1 : 0);
    EXPECT_EQ(shown, combat_box());
    EXPECT_TRUE(consistent());
  }
}

}  // namespace
}  // namespace vonde
