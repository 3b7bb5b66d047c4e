// Small routines every subsystem shares. The random draw itself is in core/random.h.
#pragma once

namespace vonde {

int abs(int x);
long abs(long x);
// The game's abs is for whole numbers only; a fraction would be cut silently.
double abs(double) = delete;
float abs(float) = delete;

// Distance in squares between (ax, ay) and (bx, by): straight lines count squares, anything
// else is the straight-line distance rounded (a fraction above one half rounds up).
int range(long ax, long ay, long bx, long by);

}  // namespace vonde
