// The start of the program's screens: the graphics mode is opened here.
#pragma once

namespace vonde {

// Opens the 640 x 480 graphics mode; if it cannot be had, says why, waits for a key and
// leaves with status 1.
int title();

}  // namespace vonde
