// One step of the creature whose turn it is, and melee between two creatures.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace vonde {

// One step of mon[curpla][curmon], standing on (curx, cury), towards (newx, newy): walks in,
// is refused, hacks at trees or mirkwoods, captures an orb or attacks. Returns 0.
int sento(uint8_t newx, uint8_t newy);

// Trees of another player, or mirkwoods, on `q`: they stand in the way of the current player's
// creatures, walking or flying.
bool in_the_way(const square& q);

// One blow of `mover` at the trees (toughness 1) or mirkwoods (2) on `q`, said on the panel
// with its sound: felled trees leave nature's stump, a felled mirkwood open ground. The mover's
// moves end either way. True when they fell.
bool chop(const monster& mover, square& q);

// One melee blow of `attacker` at `defender` (copies: only the board and the flash touch the
// tables). Returns the defender's new status: 17 a shade, 0 gone, otherwise unchanged (also
// when it could not be hurt). Sets `moves` to 0.
uint8_t fight(monster attacker, monster defender);

// 1 if (newx, newy) lies off the board (a coordinate read as a signed byte below 0, or past
// the width or height), else 0.
int adjust(const uint8_t* newx, const uint8_t* newy);

// The flashing orb of a creature hit on an orb's centre.
void orbattacked(int ox, int oy);
// The sparks picture over square (x, y) of the view.
void drawsparks(int x, int y);

}  // namespace vonde
