/*
 * Pins the random generator to known values for a given seed and checks that random(n) stays from
 * 0 to n - 1.
 */
#include <gtest/gtest.h>

#include "core/random.h"

namespace vonde {

TEST(Random, FirstValuesOfSeedOneMatchTheReferenceGenerator) {
  seed_random(1);
  // The C standard's example generator starting from 1.
  EXPECT_EQ(random_value(), 16838);
  EXPECT_EQ(random_value(), 5758);
  EXPECT_EQ(random_value(), 10113);
  EXPECT_EQ(random_value(), 17515);
}

TEST(Random, ScalesIntoItsRange) {
  seed_random(1);
  // 168380 / 32768 gives 5 in whole numbers.
  EXPECT_EQ(random(10), 16838 * 10 / 32768);
  EXPECT_EQ(random(0), 0);
  seed_random(7);
  for (int i = 0; i < 1000; ++i) {
    int r = random(6);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 6);
  }
}

}  // namespace vonde
