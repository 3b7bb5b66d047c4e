// Small routines every subsystem shares. The random draw itself is in core/random.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vonde {

// Waits for a key while the orb colours pulse, and returns it.
int mygetch();

// Out of memory: closes graphics, frees the pictures, says so and leaves with status 0.
[[noreturn]] void memerror();

// A block of `bytes` for a picture or a store; when memory runs out, the memerror exit.
uint8_t* allocate_block(size_t bytes);

int abs(int x);
long abs(long x);
// The game's abs is for whole numbers only; a fraction would be cut silently.
double abs(double) = delete;
float abs(float) = delete;

// Distance in squares between (ax, ay) and (bx, by): straight lines count squares, anything
// else is the straight-line distance rounded (a fraction above one half rounds up).
int range(long ax, long ay, long bx, long by);

}  // namespace vonde
