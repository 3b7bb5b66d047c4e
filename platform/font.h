// Our 8 x 8 bitmap font: printable ASCII 32..126.
#pragma once

#include <cstdint>

namespace vonde {

// Row r (0 = top) of character ch; bit 7 is the leftmost pixel. Characters outside
// 32..126 give an empty glyph.
uint8_t font_row(unsigned char ch, int r);

}  // namespace vonde
