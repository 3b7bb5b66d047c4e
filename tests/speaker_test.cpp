/*
 * Checks the log of tone changes that sound(), nosound() and delay() leave in the headless back
 * end.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/system.h"

namespace vonde {
namespace {

// Flattens the log into pairs of time and pitch, so a test can compare it whole.
std::vector<std::pair<uint64_t, unsigned>> changes(const HeadlessBackend& hb) {
  std::vector<std::pair<uint64_t, unsigned>> v;
  for (const HeadlessBackend::Tone& t : hb.tones) v.emplace_back(t.ms, t.hz);
  return v;
}

TEST(Speaker, EighteenHertzOrLessLeavesTheToneAsItWas) {
  HeadlessBackend& hb = use_headless();
  sound(18);  // from silence: stays silent
  sound(0);   // not a way to stop the tone either
  delay(10);
  sound(440);
  delay(100);
  sound(18);  // 440 keeps playing
  sound(1);
  delay(50);
  EXPECT_EQ(hb.playing, 440u);
  sound(19);
  delay(30);
  nosound();
  // 440 starts at 10, 19 follows at 10 + 100 + 50 = 160, and silence is logged as 0 at 190.
  EXPECT_EQ(changes(hb), (std::vector<std::pair<uint64_t, unsigned>>{{10, 440}, {160, 19}, {190, 0}}));
}

TEST(Speaker, OnlyChangesAreLogged) {
  HeadlessBackend& hb = use_headless();
  nosound();  // already silent
  sound(700);
  delay(5);
  sound(700);
  nosound();
  nosound();
  EXPECT_EQ(changes(hb), (std::vector<std::pair<uint64_t, unsigned>>{{0, 700}, {5, 0}}));
}

}  // namespace
}  // namespace vonde
