// The end of the game: the victory sequence, the sequence for a game without survivors, the
// skull they show and the closing fade. The death window and the charts are panel methods
// (screen/panel.h); their bodies are in turn/endings.cpp as well.
#pragma once

#include <cstdint>
#include <memory>

#include "screen/picture_files.h"

namespace vonde {

// Reads "Askull.dat" into a new picture block for the caller.
std::unique_ptr<uint8_t[]> endalloc();

// Exactly one wizard is left: its portrait and army, everybody's kills, the four charts, the
// skull and the fade; then out with status 0.
[[noreturn]] void ending();

// Nobody is left: the lecture, the skull, the four charts; then out with status 0.
[[noreturn]] void endingtwo();

// Fades the grey ramp to black (two times in three) or melts the skull's pixels down the
// palette (otherwise).
void dimthegreys();

// How many rounds the charts show: one column for each round recorded, which is every round
// until the histories are full and then the fifty they hold.
int chart_columns();

}  // namespace vonde
