// The game's one random generator: the C standard's 15-bit reference generator.
#pragma once

#include <cstdint>

namespace vonde {

void seed_random(uint32_t seed);
int random_value();   // next value 0..32767
int random(int n);    // 0..n-1; random(0) is 0
void randomize();     // seeds from the time of day in seconds, unless a seed was forced
void force_seed(uint32_t seed);  // --seed: randomize() uses this instead of the clock
void clear_forced_seed();
// The seed randomize() took: what the computer players seed their own generators from.
uint32_t game_seed();
uint32_t random_state();  // where the generator stands, for the recordings' state hashes

}  // namespace vonde
