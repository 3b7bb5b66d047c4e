// The orb colour pulse that runs while the game waits, and the wait for a key that keeps it
// running.
#pragma once

namespace vonde {

// One step of the orb colour pulse; gives the new brightness.
int cycleballs();

// Puts the pulse back to its start, as when the program starts.
void reset_cycleballs();

// Waits for a key while the orb colours pulse, and returns it.
int mygetch();

}  // namespace vonde
