// What the spell effects share: the board's edge, who stands on a square, the two ways a
// creature is removed, and where a new creature's record goes.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace vonde {

// The creature whose turn it is: the caster of the spell under way.
inline monster& caster() { return mon[curpla][curmon]; }

// The creature on (x, y), whatever its status, or nullptr when nobody stands there or the square
// is off the board.
monster* occupant(int x, int y);

// 1 when a player's wizard (slot 0) stands on (x, y). A mirror image is not one.
bool wizardon(int x, int y);

// Destroyed without a shade: the creature on (x, y) is gone and its square empty.
void vanish(int x, int y);

// Struck down: a real creature on (x, y) becomes a shade and keeps its square; anything else
// there vanishes.
void strikedown(int x, int y);

// A slot of player p's table for a new creature: the next unused one while moncounter is below
// maxmon, else the lowest slot above 0 whose creature is gone, wiped so that nothing of it is
// kept. Raises moncounter when the next unused slot is taken. -1 when the table is full; then
// nothing changes. The caller must fill the slot it gets.
int8_t takeslot(uint8_t p);
// 1 when takeslot(p) would find a slot.
bool roomfor(uint8_t p);

// Writes `text` at (485, y) after erasing what an earlier line left on that row.
void restate(int y, const char* text);

// Two panel lines at (485, y) and (485, y + 10), in the current colour.
void spelllines(int y, const char* first, const char* second);

// The refusals every spell that places a creature shares, written at rows y and y + 10.
void saynoroom(int y);      // the player's table is full
void sayoffboard(int y);    // the square lies beyond the board's edge
void sayoccupied(int y);    // somebody already stands there

}  // namespace vonde
