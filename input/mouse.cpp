/*
 * Turns the driver's button counts and position into pointer state for the game. wheremouse
 * refreshes x and y and, while bitmap_flag is set, calls drawmouse only after a move. setbounds
 * and unsetbounds store limits that dobounds passes on.
 */
#include "input/mouse.h"

#include <algorithm>

#include "core/game_state.h"
#include "platform/system.h"

namespace vonde {

std::optional<mouse> m;

mouse::mouse() {
  console_print("Checking mouse...\n");
  mousedrv::reset();
  console_print("still doing it\n");
  mousedrv::show();
  console_print("how long?\n");
  mouseon = tf::yes;
  current_map = bitmap_0;
}

mouse::~mouse() {
  // current_map starts as an alias of bitmap_0, so it is not freed itself; delete[] ignores null
  // buffers.
  delete[] bitmap_0;
  delete[] bitmap_1;
  delete[] bitmap_2;
  delete[] bitmap_3;
  delete[] background;
  mousedrv::hide();
}

tf mouse::wheremouse() {
  int presses = mousedrv::presses(0);
  mousedrv::position(x, y);
  if (bitmap_flag) {
    if (x != oldmx || y != oldmy) drawmouse(x, y, current_map);
    oldmx = x;
    oldmy = y;
  }
  // tf::yes is 0, so callers must compare with it rather than test for truth.
  return presses ? tf::yes : tf::no;
}

tf mouse::right() { return mousedrv::presses(1) ? tf::yes : tf::no; }

int mouse::setbounds(int centrex, int centrey) {
  // Limits are the centres of the outermost board squares, 32 pixels each, before clamping:
  // centrex 3 gives l = 4 * 32 + 16 = 144.
  l = (7 - centrex) * 32 + 16;
  r = (width - centrex + 7) * 32 - 16;
  u = (7 - centrey) * 32 + 16;
  d = (height - centrey + 7) * 32 - 16;
  r = std::min(r, 464);
  d = std::min(d, 464);
  l = std::max(l, 19);
  u = std::max(u, 19);
  return dobounds();
}

int mouse::unsetbounds() {
  l = 19;
  r = 634;
  u = 19;
  d = 464;
  return dobounds();
}

int mouse::dobounds() {
  mousedrv::set_hlimits(l, r);
  mousedrv::set_vlimits(u, d);
  return 0;
}

int mouse::bitmapon(int, int) {
  // drawn by the board view
  return 0;
}

int mouse::bitmapoff() {
  // drawn by the board view
  return 0;
}

void mouse::drawmouse(int, int, uint8_t*) {
  // drawn by the board view
}

int mouse::initbitmap(int ya_want_centering_with_that) {
  if (ya_want_centering_with_that == 1) noputat = 1;
  return 0;
}

int mouse::putat(int newx, int newy) {
  if (noputat) return 0;
  x = newx;
  y = newy;
  mousedrv::warp(newx, newy);  // the picture follows at the next wheremouse
  return 0;
}

}  // namespace vonde
