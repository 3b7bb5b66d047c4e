/*
 * These tests check how a new game is made without the set-up screen. Settings come from
 * quick_setup, or from setup_defaults followed by setup_finish, and createitall then builds the
 * board, wizards, orbs and trees from them. Everything passes through global game state, so the
 * fixture resets it around each test. Several tests seed the generator, repeat the expected draws
 * by hand and compare, which makes the number and order of random draws part of what is checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "frontend/setup_settings.h"
#include "program/reset.h"
#include "program/setup.h"

namespace vonde {
namespace {

class Setup : public ::testing::Test {
 protected:
  void SetUp() override { reset_game(); }
  void TearDown() override { reset_game(); }

  // A new game as --quick makes it.
  void new_game(uint32_t seed, int names, int players, int w, int h, bool equal) {
    // SetUp runs once per test, but the loops below make many games in one test, so each game
    // needs its own reset.
    reset_game();
    seed_random(seed);
    LaunchOptions o;
    o.players = players;
    o.board_w = w;
    o.board_h = h;
    o.equal = equal;
    // The argument is evaluated first, so the globals are set before createitall reads them;
    // quick_setup's result, 1 for equal play, is passed straight on.
    createitall(quick_setup(names, o));
  }
};

TEST_F(Setup, QuickDefaultsAsThePlayButtonsSetThem) {
  LaunchOptions o;
  seed_random(5);
  EXPECT_EQ(quick_setup(0, o), 0);
  EXPECT_EQ(players, 2);
  EXPECT_EQ(width, 25);
  EXPECT_EQ(height, 25);
  EXPECT_EQ(maxmon, 29);
  EXPECT_EQ(noisy, 0);
  EXPECT_EQ(balls, 1);
  EXPECT_EQ(UD_MONSTERS, 0);
  const uint8_t colours[] = {35, 44, 61, 57};
  EXPECT_EQ(0, std::memcmp(pcol, colours, 4));
  EXPECT_EQ(isalive[0] + isalive[1], 2);
  EXPECT_EQ(isalive[2] + isalive[3], 0);
  // One draw per living player, 2 becoming picture 23.
  seed_random(5);
  // This replay only matches if quick_setup draws nothing ahead of the pictures when the board
  // size is fixed.
  for (int p = 0; p < 2; ++p) {
    int g = random(3);
    EXPECT_EQ(pgraph[p], g == 2 ? 23 : g);
  }

  reset_game();
  EXPECT_EQ(quick_setup(3, o), 0);
  EXPECT_EQ(players, 3) << "the number of names given";
  // An explicit player count beats the number of names, which is still 3 in the next call.
  o.players = 4;
  o.equal = true;
  o.board_w = 15;
  o.board_h = 15;
  EXPECT_EQ(quick_setup(3, o), 1);
  EXPECT_EQ(players, 4);
  // Starts lie at 4 or at side - 5, so a side of 15 gives 4 and 10. Players 0 and 1 take opposite
  // corners.
  const int want[4][2] = {{4, 4}, {10, 10}, {10, 4}, {4, 10}};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(pstartx[p], want[p][0]);
    EXPECT_EQ(pstarty[p], want[p][1]);
    EXPECT_EQ(isalive[p], 1);
  }
}

TEST_F(Setup, RandomSizeIsDrawnWhenWidthIsZero) {
  setup_defaults(2);
  width = height = 0;
  seed_random(9);
  // Width is drawn before height, each from 10 to 29; swapping the two draws would break the match
  // with setup_finish.
  int w = random(20) + 10, h = random(20) + 10;
  seed_random(9);
  setup_finish();
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);
  EXPECT_EQ(pstartx[1], w - 5);
  EXPECT_EQ(pstarty[3], h - 5);
}

// The invariants of every new game, over many seeds, sizes and player counts.
TEST_F(Setup, NewGameInvariants) {
  // A side of 10 puts the starts at 4 and 5, so neighbouring orbs overlap; 30 is one more than a
  // random side can reach.
  const int sizes[][2] = {{25, 25}, {15, 15}, {10, 10}, {10, 29}, {30, 12}};
  for (uint32_t seed = 1; seed <= 12; ++seed)
    for (const auto& size : sizes)
      for (int n = 2; n <= 4; ++n)
        for (bool equal : {false, true}) {
          new_game(seed, 0, n, size[0], size[1], equal);
          SCOPED_TRACE(::testing::Message() << "seed " << seed << " " << size[0] << "x" << size[1]
                                            << " players " << n << (equal ? " equal" : ""));
          // Every occupied square agrees with its creature, and only wizards stand anywhere.
          int occupied = 0;
          for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
              const square& q = sq[x][y];
              if (q.land == LAND_TREES) {
                ASSERT_GE(x, 1);
                ASSERT_GE(y, 1);
                ASSERT_LT(q.whose, n);
              }
              if (q.whatside == NOBODY) continue;
              ++occupied;
              ASSERT_LT(q.whatside, n);
              // The link must hold both ways: the square names a side and creature index, and that
              // creature's own coordinates lead back to the square. Index 0 is the wizard.
              const monster& c = mon[q.whatside][q.whatmonster];
              ASSERT_EQ(c.x, x);
              ASSERT_EQ(c.y, y);
              ASSERT_EQ(q.whatmonster, 0);
            }
          // Overlapping start squares on small boards share one square.
          std::set<std::pair<int, int>> starts;
          for (int p = 0; p < n; ++p) starts.insert({pstartx[p], pstarty[p]});
          EXPECT_EQ(occupied, int(starts.size()));

          for (int p = 0; p < n; ++p) {
            const monster& w = mon[p][0];
            EXPECT_EQ(w.id, WIZARD);
            EXPECT_EQ(w.status, STATUS_REAL);
            EXPECT_EQ(w.spellnum, 25);
            EXPECT_EQ(w.spells[0], 99);
            // Slot 0 holds the fixed 99, so only slots 1 to 24 carry drawn spells, and spell 0
            // must not appear among them.
            for (int e = 1; e < 25; ++e) {
              EXPECT_GE(w.spells[e], 1);
              EXPECT_LE(w.spells[e], 58);
            }
            if (equal) {
              EXPECT_EQ(0, std::memcmp(w.spells, mon[0][0].spells, 25));
            }
            EXPECT_EQ(moncounter[p], 1);
            EXPECT_EQ(w.x, pstartx[p]);
            EXPECT_EQ(w.y, pstarty[p]);
            // Every orb square of every player is still an orb: trees never replace one.
            const int offs[6][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}};
            // Only the kind of land is checked, not the owner, since another player's orb may
            // cover the square. Starts between 4 and side - 5 keep these offsets on the board.
            for (const auto& o : offs) EXPECT_GE(sq[w.x + o[0]][w.y + o[1]].land, LAND_ORB);
            EXPECT_EQ(strength_history[p][0], w.power());
            EXPECT_EQ(attack_history[p][0], 0);
          }
          for (int p = 0; p < n; ++p) {
            int trees = 0;
            for (int x = 0; x < width; ++x)
              for (int y = 0; y < height; ++y)
                trees += sq[x][y].land == LAND_TREES && sq[x][y].whose == p;
            EXPECT_EQ(tree_history[p][0], 5 * trees);
          }
        }
}

TEST_F(Setup, OrbCentreIsTheStartSquareAndTheLaterOrbWins) {
  new_game(3, 0, 4, 10, 10, false);
  // Starts (4,4), (5,5), (5,4), (4,5): the orbs overlap, player 3's is laid last.
  EXPECT_EQ(sq[4][5].land, 10);
  EXPECT_EQ(sq[4][5].whose, 3);
  // Player 3 starts at (4,5), so its right-hand square, land 12, covers the centre of player 1's
  // orb at (5,5).
  EXPECT_EQ(sq[5][5].land, 12);
  EXPECT_EQ(sq[5][5].whose, 3);
  EXPECT_EQ(sq[5][4].land, 10);
  EXPECT_EQ(sq[5][4].whose, 2);
  EXPECT_EQ(sq[4][4].land, 11);  // player 2's left square over player 0's centre
}

TEST_F(Setup, WithoutOrbsNoOrbSquares) {
  reset_game();
  seed_random(4);
  LaunchOptions o;
  quick_setup(2, o);
  // This has to follow quick_setup, which turns the orbs on.
  balls = 0;
  createitall(0);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) ASSERT_LT(sq[x][y].land, LAND_ORB);
}

TEST_F(Setup, EqualPlayGivesEveryWizardTheSharedBook) {
  // The shared book is drawn before the wizards, whether used or not: its draws come right
  // after the mirkwoods and the grass.
  for (uint32_t seed : {2u, 8u, 31u}) {
    reset_game();
    LaunchOptions o;
    o.players = 3;
    seed_random(seed);
    quick_setup(0, o);
    // These draws only move the generator on to where the shared book begins; their values are not
    // used.
    for (int n = 0; n < 30; ++n) random(25);
    uint8_t shared[25] = {};
    for (int given = 1; given < 25;) {
      int r = random(59);
      // A spell is kept when a roll of 1 to 8 exceeds its spellprob: a value of 3 passes on 4 to
      // 8, five rolls in eight. A rejected spell still uses up two draws but leaves the slot open,
      // and repeats are allowed.
      if (1 + random(8) > spellprob[r]) shared[given++] = uint8_t(r);
    }
    new_game(seed, 0, 3, 25, 25, true);
    // Slot 0 is left out because the wizards hold 99 there while the replayed book has 0.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(0, std::memcmp(mon[p][0].spells + 1, shared + 1, 24));
  }
}

}  // namespace
}  // namespace vonde
