// The spell book: the choice of a spell from the current creature's book, the box that says no
// spell can be cast, and the success roll of the summons. The names and colours of the spells
// and the spell panel are methods of the panel (screenmsgs::spellname, screenmsgs::spells).
#pragma once

#include <cstdint>
#include <functional>

#include "screen/panel.h"  // the colour groups of the spell names
#include "spells/spell_numbers.h"

namespace vonde {

// The colour of the highlight that follows the pointer over the list.
constexpr int SPELL_HIGHLIGHT = 11;

// The choice of a spell from the book of mon[curpla][curmon], cast for real with the left
// button and as an illusion with the right one; any key shows the highlighted spell's help.
// Escape, or a right click away from the list, closes the book with nothing cast and nothing
// used up. The turn loop calls it only for a creature with a book that has not cast this turn.
// Gives 0 when a spell was cast, 1 when the book was closed.
int spells();

// The box that says no spell can be cast now; waits for a key.
void nospells();

// The success roll of a summons of `difficulty` 1..7 for the side `align` (-1 evil, +1 good):
// 1 when it fails, 0 when it works. Moves the current player's luck.
int calcspell(int difficulty, int align);

// Told the number of every spell cast from a book, as its casting begins (the golden replays'
// check that together they cast every spell). Empty: nobody is told.
void watch_casts(std::function<void(int spell)> watcher);

}  // namespace vonde
