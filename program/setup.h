// The opening position, and the settings --quick gives in place of the set-up screen.
#pragma once

#include <cstdint>

#include "core/options.h"

namespace vonde {

// Builds the board and the wizards from the settings; nonzero `equal_flag` gives every wizard
// the same book. Records the first column of the statistics. Returns 0.
int createitall(uint8_t equal_flag);

// --quick: the set-up screen's defaults with the launch options' players, board and books,
// sound off, orbs on, the built-in statistics. Returns the equal-books flag.
uint8_t quick_setup(int names, const LaunchOptions& options);

}  // namespace vonde
