// The one combat roll of the game: melee, chopping, shots, spells and the hazards of the land
// all ask it whether an attack gets through.
#pragma once

namespace vonde {

// 1 if `attack` gets through `defend`, else 0. Books the roll for the player `curpla`: the
// attack history of this round and the running luck.
int decide(int attack, int defend);

}  // namespace vonde
