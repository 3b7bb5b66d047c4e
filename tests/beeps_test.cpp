/*
 * Runs the sound effects on a headless backend and compares the tones it logged, and the time that
 * passed, with exact lists. play() gives each effect a fresh game and its own start time, and both
 * tests judge what it returns. In the expected lists an entry of 0 Hz marks the moment the sound
 * stops.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/game_state.h"
#include "platform/headless.h"
#include "program/reset.h"
#include "sound/beeps.h"

namespace vonde {
namespace {

using Tones = std::vector<std::pair<uint64_t, unsigned>>;  // (ms from the start, hertz)

struct Played {
  Tones tones;
  uint64_t took;
};

Played play(const std::function<void()>& effect, uint8_t sound_switch = 1) {
  HeadlessBackend& hb = use_headless();
  reset_game();
  // Set after the reset, so the effect meets this value whatever the reset leaves in the switch.
  noisy = sound_switch;
  // The starting time is taken off again below: a tone logged at 1020 is reported at 20.
  hb.clock = 1000;
  effect();
  Played p{{}, hb.clock - 1000};
  for (const auto& t : hb.tones) p.tones.push_back({t.ms - 1000, t.hz});
  reset_game();
  return p;
}

TEST(Beeps, ToneSequences) {
  struct Case {
    const char* what;
    std::function<void()> effect;
    Tones tones;
    uint64_t took;
  } cases[] = {
      {"bip(5)", [] { bip(5); }, {{0, 500}, {20, 0}}, 20},
      // 0 Hz is below what the speaker can play: the 200 Hz tone goes on for 40 ms.
      {"downbip(0)", [] { downbip(0); }, {{0, 400}, {20, 200}, {60, 0}}, 60},
      {"downbip(3)", [] { downbip(3); }, {{0, 700}, {20, 500}, {40, 300}, {60, 0}}, 60},
      {"risingbip(3)", [] { risingbip(3); },
       {{0, 500}, {10, 0}, {60, 600}, {70, 0}, {120, 700}, {130, 0},
        {180, 800}, {190, 0}, {240, 900}, {250, 0}, {300, 1000}, {310, 0}},
       360},
      {"lowbip(1)", [] { lowbip(1); }, {{0, 20}, {100, 0}}, 100},
      {"tripbip(1)", [] { tripbip(1); },
       {{0, 300}, {40, 0}, {60, 300}, {100, 0}, {120, 800}, {240, 0}}, 240},
      // Silent but still waiting.
      {"bip(0)", [] { bip(0); }, {}, 20},
      {"lowbip(0)", [] { lowbip(0); }, {}, 100},
      {"risingbip(0)", [] { risingbip(0); }, {}, 0},
  };
  for (const Case& c : cases) {
    Played p = play(c.effect);
    EXPECT_EQ(p.tones, c.tones) << c.what;
    EXPECT_EQ(p.took, c.took) << c.what;
  }
}

// 2 and 255 would pass a plain test for nonzero, so they show that only 1 counts as on.
TEST(Beeps, OnlyWhenSoundIsExactlyOn) {
  for (uint8_t off : {0, 2, 255}) {
    Played p = play([] {
      bip(5);
      risingbip(3);
      downbip(3);
      lowbip(1);
      tripbip(1);
    }, off);
    EXPECT_TRUE(p.tones.empty()) << int(off);
    EXPECT_EQ(p.took, 0u) << "nothing waits with sound off (" << int(off) << ")";
  }
}

}  // namespace
}  // namespace vonde
