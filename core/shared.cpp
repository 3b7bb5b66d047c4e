/*
 * Computes whole-number magnitudes and the board distance built on them; range settles straight
 * lines without floating point.
 */
#include "core/shared.h"

#include <cmath>

namespace vonde {

int abs(int x) { return x < 0 ? -x : x; }
long abs(long x) { return x < 0 ? -x : x; }

int range(long ax, long ay, long bx, long by) {
  if (ax == bx && ay == by) return 0;
  if (ax == bx) return int(abs(ay - by));
  if (ay == by) return int(abs(ax - bx));
  double dx = double(ax - bx), dy = double(ay - by);
  double d = std::sqrt(dx * dx + dy * dy);
  double whole = std::floor(d);
  // (0, 0) to (1, 2) is 2.236 and gives 2; to (2, 2) it is 2.828 and gives 3.
  return int(whole) + (d - whole > 0.5 ? 1 : 0);
}

}  // namespace vonde
