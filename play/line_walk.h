// A walk along the straight line between two squares, one square at a time along the longer
// axis, in single precision as sight and the shockwave have always walked it.
#pragma once

#include <cmath>

namespace vonde {

// The integer part, plus one when the dropped fraction is above one half.
inline int round_half_up(float v) {
  const int whole = int(v);
  return v - float(whole) > 0.5f ? whole + 1 : whole;
}

struct LineWalk {
  float x, y;
  float x_inc, y_inc;
  int steps;

  LineWalk(int ax, int ay, int bx, int by) : x(float(ax)), y(float(ay)) {
    const float x_sep = std::fabs(float(ax - bx)), y_sep = std::fabs(float(ay - by));
    if (x_sep > y_sep) {
      x_inc = 1;
      y_inc = y_sep / x_sep;
      steps = int(x_sep);
    } else {
      x_inc = y_sep > 0 ? x_sep / y_sep : 0;
      y_inc = 1;
      steps = int(y_sep);
    }
    if (ax > bx) x_inc = -x_inc;
    if (ay > by) y_inc = -y_inc;
  }

  void step() {
    x += x_inc;
    y += y_inc;
  }
  int square_x() const { return round_half_up(x); }
  int square_y() const { return round_half_up(y); }
};

}  // namespace vonde
