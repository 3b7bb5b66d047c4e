// Picking a square: the square wanted is the one at the centre of the board view; clicks move
// the view, a key confirms. Also the keypad choice of a neighbour and the aiming notice.
#pragma once

#include <cstdint>

namespace vonde {

// Waits for a key, re-centring the view on every clicked square; the target (tgx, tgy) moves
// with the view. The key is dropped. `which` only tells who asks.
void select(int8_t* tgx, int8_t* tgy, int which);
void select(uint8_t* tgx, uint8_t* tgy, int which);

// Moves (tgx, tgy) one square in the direction of the keypad digit pressed; not checked
// against the board's edges.
void getadj(int8_t* tgx, int8_t* tgy);
void getadj(uint8_t* tgx, uint8_t* tgy);

// The notice that the mouse picks the square.
void usemouse();

}  // namespace vonde
