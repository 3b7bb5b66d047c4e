// One reset of the whole game, for tests and for anything that plays a game again in the same
// process.
#pragma once

namespace vonde {

// Puts every piece of state back as the program starts: the game state, the orb pulse, the
// screen and its palette, the picture stores (emptied), the launch options and the random
// generator (no forced seed).
void reset_game();

}  // namespace vonde
