// The start of the program's screens: the graphics mode, the logo and the title screen.
#pragma once

#include <cstdint>

namespace vonde {

// Opens the 640 x 480 graphics mode (if it cannot be had, says why, waits for a key and leaves
// with status 1), then plays the logo and shows the title screen until a key. With --quick only
// the graphics mode is opened.
int title();

// The logo zooming in over itself, the red glow and "Prepare yourself...", then the zoom out.
void fade();

// The colour a logo byte is drawn in, or -1 for one that is not drawn.
int logo_colour(uint8_t v);

// The fourteen lines of the title screen.
extern const char* const title_text[14];
// Under the text when a saved game exists (window play).
inline constexpr const char* RESUME_LINE = "R: resume the last game";

}  // namespace vonde
