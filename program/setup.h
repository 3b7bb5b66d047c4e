// The opening position, and the settings the set-up screen starts from and finishes with.
#pragma once

#include <cstdint>

#include "core/options.h"

namespace vonde {

// Builds the board and the wizards from the settings; nonzero `equal_flag` gives every wizard
// the same book. Records the first column of the statistics. Returns 0.
int createitall(uint8_t equal_flag);

// The settings the set-up screen starts with: `names` players (at least 2), the default
// colours, 29 creature slots a player, a 25 x 25 board.
void setup_defaults(int names);

// What leaving the set-up screen settles: a random size when `width` is 0, the start
// squares, who is alive, and each wizard's picture.
void setup_finish();

// --quick: the set-up screen's defaults with the launch options' players, board and books,
// sound off, orbs on, the built-in statistics. Returns the equal-books flag.
uint8_t quick_setup(int names, const LaunchOptions& options);

}  // namespace vonde
