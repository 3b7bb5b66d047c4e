// What happens after every round: the clock moves on, dead wizards are buried with their armies,
// the statistics are recorded, the game may end, and the land lives on its own.
#pragma once

namespace vonde {

// One pass between rounds. Returns 0; when fewer than two wizards are left it does not return
// but ends the game through its closing screens.
int tweenturns();

}  // namespace vonde
