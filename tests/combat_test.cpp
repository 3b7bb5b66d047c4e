#include "play/combat.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/game_state.h"
#include "core/random.h"
#include "program/reset.h"
#include "turn/statistics.h"

namespace vonde {
namespace {

class Decide : public ::testing::Test {
 protected:
  void SetUp() override { reset_game(); }
  void TearDown() override { reset_game(); }

  // How many random draws `roll` takes after seeding with `seed`: the values that follow it
  // are found in a fresh run of the same seed.
  static int draws_used(uint32_t seed, const std::function<void()>& roll) {
    seed_random(seed);
    roll();
    const std::pair<int, int> next{random_value(), random_value()};
    seed_random(seed);
    int v[6];
    for (int& x : v) x = random_value();
    for (int k = 0; k < 4; ++k)
      if (std::pair<int, int>{v[k], v[k + 1]} == next) return k;
    return -1;
  }
};

TEST_F(Decide, SuccessRatesOverManySeededRolls) {
  struct Case {
    int attack, defend;
    double rate;
  } cases[] = {
      {3, 3, 8.0 / 21},         // the worked example: 4 against 3, 4 in 7, then 2 in 3
      {1, 1, 1.0 / 3},          // 1 x 1.5 is still 1: r of 1..2 must be 2, then 2 in 3
      {4, 4, 0.4},              // 6 against 4: 6 in 10, then 2 in 3
      {6, 4, 9.0 / 13 * 2 / 3},  // 9 against 4
      {2, 3, 1.0 / 6},          // defence twice half again: 3, 4, 6; 2 in 8, then 2 in 3
      {1, 10, 2.0 / 69},        // 10, 15, 22: 1 in 23, then 2 in 3
      {5, 0, 1.0},
      {0, 0, 1.0},              // no defence comes first
      {0, 5, 0.0},
  };
  seed_random(20240601);
  for (const Case& c : cases) {
    const int n = 42000;
    int wins = 0;
    for (int i = 0; i < n; ++i) wins += decide(c.attack, c.defend);
    EXPECT_NEAR(double(wins) / n, c.rate, 0.01) << c.attack << " against " << c.defend;
  }
}

TEST_F(Decide, EachRollIsBookedForTheRollerAndTheRound) {
  struct Case {
    int player, round;
    int attack, defend;
  } cases[] = {
      {0, 0, 3, 3}, {1, 7, 0, 4}, {3, 49, 6, 0}, {NATURE, 12, 2, 2}, {2, 3, 12, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "player " << c.player << ", round " << c.round);
    reset_game();
    curpla = uint8_t(c.player);
    thisturn = int16_t(c.round);
    attack_history[c.player][c.round] = 10;
    for (int i = 0; i < 5; ++i) decide(c.attack, c.defend);
    EXPECT_EQ(attack_history[c.player][c.round], 10 + 5 * (c.attack + 5) * 3);
    int16_t booked = 0;
    for (const auto& row : attack_history)
      for (int16_t v : row) booked = int16_t(booked + v);
    EXPECT_EQ(booked, attack_history[c.player][c.round]);  // nothing elsewhere
    // Each real roll moves the luck by one either way; none is made without a defence or an
    // attack.
    const bool rolled = c.attack != 0 && c.defend != 0;
    if (!rolled) {
      EXPECT_EQ(luck_history[c.player], 0);
    } else {
      EXPECT_EQ((luck_history[c.player] + 5) % 2, 0);
    }
  }
}

TEST_F(Decide, RoundsPastTheHistoriesAreNotRecorded) {
  thisturn = HISTORY_ROUNDS;
  curpla = 1;
  decide(3, 3);
  for (const auto& row : attack_history)
    for (int16_t v : row) EXPECT_EQ(v, 0);
  EXPECT_NE(luck_history[1], 0);  // the luck runs on
}

TEST_F(Decide, DrawsAndLuckFollowTheRoll) {
  // With 3 against 3 (4 against 3 after the bonus, r of 1..7) the upper half of the roll is
  // exactly the part that beats the defence: those rolls gain luck and draw the two-in-three
  // chance; the others lose luck and draw nothing more. When the defence is the stronger, every
  // roll that beats it lies in the upper half.
  struct Case {
    int attack, defend;
    bool upper_half_beats_defence;
  } cases[] = {{3, 3, true}, {2, 3, false}, {1, 4, false}};
  for (const Case& c : cases) {
    int luck_total = 0, upper = 0, wins = 0;
    const int n = 3000;
    for (uint32_t seed = 1; seed <= uint32_t(n); ++seed) {
      int result = -1;
      const int16_t before = luck_history[0];
      const int draws = draws_used(seed, [&] { result = decide(c.attack, c.defend); });
      const int luck = luck_history[0] - before;
      ASSERT_TRUE(luck == 1 || luck == -1) << seed;
      ASSERT_TRUE(draws == 1 || draws == 2) << seed;
      if (result) {
        ASSERT_EQ(draws, 2) << seed;  // a success always took the second draw
        ASSERT_EQ(luck, 1) << seed;   // and was in the upper half
      }
      if (c.upper_half_beats_defence) {
        ASSERT_EQ(draws == 2, luck == 1) << seed;
      }
      luck_total += luck;
      upper += luck == 1;
      wins += result;
    }
    EXPECT_EQ(luck_history[0], luck_total);
    if (c.attack == 3) {
      EXPECT_NEAR(double(upper) / n, 4.0 / 7, 0.03);
      EXPECT_NEAR(double(wins) / n, 8.0 / 21, 0.03);
    }
    luck_history[0] = 0;
  }
  EXPECT_EQ(draws_used(5, [] { decide(5, 0); }), 0);
  EXPECT_EQ(draws_used(5, [] { decide(0, 5); }), 0);
}

}  // namespace
}  // namespace vonde
