/*
 * Steps a 32-bit state that wraps on overflow and hands out its bits 16 to 30; seeding merely sets
 * that state.
 */
#include "core/random.h"

#include <optional>

#include "platform/system.h"

namespace vonde {

namespace {
uint32_t g_next = 1;
std::optional<uint32_t> g_forced;
uint32_t g_game_seed = 0;
}  // namespace

void seed_random(uint32_t seed) { g_next = seed; }

int random_value() {
  g_next = g_next * 1103515245u + 12345u;
  return int((g_next / 65536u) % 32768u);
}

// For n = 6 the largest value gives 32767 x 6 / 32768 = 5, so n itself is not reached.
int random(int n) {
  // (r x n) / 32768 in 32 bits, as the game always did it
  return int((int32_t(random_value()) * int32_t(n)) / 32768);
}

void randomize() {
  g_game_seed = g_forced ? *g_forced : uint32_t(time_of_day_seconds());
  seed_random(g_game_seed);
}
uint32_t game_seed() { return g_game_seed; }
void force_seed(uint32_t seed) { g_forced = seed; }
void clear_forced_seed() { g_forced.reset(); }
uint32_t random_state() { return g_next; }

}  // namespace vonde
