/*
 * Checks the per-round history that getstrengths() writes into the column of the current round.
 * Each test places creatures and trees directly in the globals, sets thisturn and calls it. The
 * tests then look at the player's row and at what lies beside it, since a wrong owner or round
 * would write outside the tables.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/game_state.h"
#include "creatures/catalogue.h"
#include "program/reset.h"
#include "turn/statistics.h"

namespace vonde {
namespace {

class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game();
    players = 2;
    width = height = 15;
    // Zero would mean player 0, so empty squares need NOBODY in both fields.
    for (auto& column : sq)
      for (square& q : column) q.whatside = q.whose = NOBODY;
  }
  void TearDown() override { reset_game(); }
  void tree(int x, int y, uint8_t owner) {
    sq[x][y].land = LAND_TREES;
    sq[x][y].whose = owner;
  }
};

TEST_F(Statistics, StrengthSumsEverySlotUsedAndTreesScoreFive) {
  create(0, 0, WIZARD, 1, 4, 4);
  create(0, 1, KIND_RED_DRAGON, 1, 5, 5);  // 68
  create(0, 2, KIND_SKELETON, 1, 6, 6);  // 21
  mon[0][2].status = STATUS_GONE;
  create(0, 3, KIND_BEHOLDER, 1, 7, 7);  // 34, now a shade
  mon[0][3].status = STATUS_SHADE;
  create(0, 4, KIND_RED_DRAGON, 1, 8, 8);  // beyond moncounter: not counted
  moncounter[0] = 4;
  create(1, 0, WIZARD, 1, 10, 10);
  mon[1][0].status = STATUS_SHADE;  // only a shade left
  moncounter[1] = 1;
  thisturn = 3;
  tree(1, 1, 0);
  tree(2, 1, 0);
  tree(14, 14, 1);
  sq[3][3].land = LAND_STUMP;
  sq[3][3].whose = 1;

  getstrengths();
  // The dragon counts 68, the creature that is gone 0, and the shade 1 instead of its 34.
  EXPECT_EQ(strength_history[0][3], mon[0][0].power() + 68 + 0 + 1);
  EXPECT_EQ(strength_history[1][3], 1);
  // Two trees at five each; player 1's stump below adds nothing to his single tree.
  EXPECT_EQ(tree_history[0][3], 10);
  EXPECT_EQ(tree_history[1][3], 5);
  EXPECT_EQ(strength_history[0][2] + tree_history[0][4], 0) << "only this round's column";
}

TEST_F(Statistics, TreesOfNobodyCountForNobody) {
  tree(5, 5, 7);
  tree(6, 5, NOBODY);
  // 4 is the first owner past the slots 0..3, where an unchecked index would leave the table.
  tree(7, 5, 4);
  int16_t before[PLAYER_SLOTS + 1][HISTORY_ROUNDS];
  std::memcpy(before, attack_history, sizeof before);
  getstrengths();
  for (int p = 0; p < PLAYER_SLOTS; ++p) EXPECT_EQ(tree_history[p][0], 0);
  EXPECT_EQ(0, std::memcmp(before, attack_history, sizeof before));
}

TEST_F(Statistics, RoundsPastTheFiftiethAreNotRecorded) {
  create(0, 0, WIZARD, 1, 4, 4);
  moncounter[0] = 1;
  tree(1, 1, 0);
  thisturn = 49;
  EXPECT_EQ(history_column(), 49);
  getstrengths();
  EXPECT_EQ(tree_history[0][49], 5);
  EXPECT_GT(strength_history[0][49], 0);

  // Nothing is written once the columns are used up, not even beside the tables.
  int16_t strength[PLAYER_SLOTS][HISTORY_ROUNDS], trees[PLAYER_SLOTS][HISTORY_ROUNDS];
  // Copied after column 49 was filled, so a later round that fell back on the last column would
  // show as well.
  std::memcpy(strength, strength_history, sizeof strength);
  std::memcpy(trees, tree_history, sizeof trees);
  for (int16_t t : {50, 51, 200}) {
    thisturn = t;
    EXPECT_EQ(history_column(), -1);
    getstrengths();
  }
  EXPECT_EQ(0, std::memcmp(strength, strength_history, sizeof strength));
  EXPECT_EQ(0, std::memcmp(trees, tree_history, sizeof trees));
}

}  // namespace
}  // namespace vonde
