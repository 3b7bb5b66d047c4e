// The help pages of the spells, opened by a key while a spell is being chosen. The page itself
// is drawn by the panel (screenmsgs::spellhelp).
#pragma once

#include <span>

namespace vonde {

// Where a help page writes its text: the first row, the height of a row, the left edge.
constexpr int HELP_FIRST_ROW = 200;
constexpr int HELP_ROW = 10;
constexpr int HELP_TEXT_X = 160;

// The rows of the help page of spell `which`, from the first one down; an empty text leaves its
// row blank. Nothing for a used entry or a number that is no spell.
std::span<const char* const> spellhelptext(int which);

}  // namespace vonde
