// The settings the set-up screen starts from and finishes with; --quick uses them too.
#pragma once

namespace vonde {

// The settings the set-up screen starts with: `names` players (at least 2), the default
// colours, 29 creature slots a player, a 25 x 25 board.
void setup_defaults(int names);

// What leaving the set-up screen settles: a random size when `width` is 0, the start
// squares, who is alive, and each wizard's picture.
void setup_finish();

}  // namespace vonde
