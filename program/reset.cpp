/*
 * Chains the modules' own resets, then drops the forced seed and seeds with 1, so the same random
 * sequence follows.
 */
#include "program/reset.h"

#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/graphics.h"
#include "screen/orb_pulse.h"
#include "screen/pictures.h"

namespace vonde {

void reset_game() {
  reset_game_state();
  reset_cycleballs();
  reset_graphics();
  release_pictures();
  launch_options() = LaunchOptions{};
  clear_forced_seed();
  seed_random(1);
}

}  // namespace vonde
