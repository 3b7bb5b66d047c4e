// The creature kinds and the one way every creature, wizards included, comes into being.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace vonde {

constexpr int KINDS = 26;  // kinds 1..26; 255 is the wizard

// Fills slot `number` of player `play` with a creature of kind `whatsort`, places it on
// (x, y) and moves the player's alignment by its strength. `status` 2 asks for an illusion.
// Only the fields the kind defines are written: the rest keep what the slot held. The caller
// picks a free slot and square; nothing is checked. Returns a copy of the new record.
monster create(int8_t play, int8_t number, uint8_t whatsort, int8_t status, int8_t x, int8_t y);

// The built-in fighting values of kind 1..26 as a record (moves, attack, defend, shots, fire,
// range, fly, immunities, alignment, spell count), without any draw: the Unknown Beast's drawn
// values are 0. Nothing of the game changes.
monster kindvalues(uint8_t kind);

}  // namespace vonde
