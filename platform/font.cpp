#include "platform/font.h"

namespace vonde {

// Placeholder until the glyphs are drawn: every character is blank.
uint8_t font_row(unsigned char, int) { return 0; }

}  // namespace vonde
