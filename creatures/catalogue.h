// The creature kinds and the one way every creature, wizards included, comes into being.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace vonde {

constexpr int KINDS = 26;  // kinds 1..26; 255 is the wizard

// The kinds, as `create` takes them in `whatsort` (the wizard is WIZARD).
enum : uint8_t {
  KIND_BEHOLDER = 1,
  KIND_LOYAL_RETAINER = 2,
  KIND_SKELETON = 3,
  KIND_LITTLE_BAT = 4,
  KIND_ARCHER = 5,
  KIND_GOBLIN = 6,
  KIND_RED_DRAGON = 7,
  KIND_SPECTRE = 8,
  KIND_LICH = 9,
  KIND_GHOST = 10,
  KIND_GOLD_DRAGON = 11,
  KIND_NEMA = 12,
  KIND_LION = 13,
  KIND_BROWNIE = 14,
  KIND_LEPRECHAUN = 15,
  KIND_BIG_DOG = 16,
  KIND_GREY_WOLF = 17,
  KIND_GRYPHON = 18,
  KIND_MANTICORE = 19,
  KIND_CENTAUR = 20,
  KIND_BALD_EAGLE = 21,
  KIND_MIGHTY_GIANT = 22,
  KIND_SALAMANDER = 23,
  KIND_UNKNOWN_BEAST = 24,
  KIND_ZOMBIE = 25,
  KIND_HYDRA = 26,
};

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
