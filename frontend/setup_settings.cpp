/*
 * Fills the shared game settings in two steps: fixed defaults first, then, once the board size is
 * settled, the values that depend on it or on chance.
 */
#include "frontend/setup_settings.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/random.h"

namespace vonde {

void setup_defaults(int names) {
  players = int8_t(std::max(names, 2));
  const uint8_t colours[PLAYER_SLOTS] = {35, 44, 61, 57};
  std::copy(colours, colours + PLAYER_SLOTS, pcol);
  maxmon = 29;
  width = height = 25;
}

void setup_finish() {
  if (width == 0) {
    width = int8_t(random(20) + 10);
    height = int8_t(random(20) + 10);
  }
  const int8_t w = width, h = height;
  // Players 0 and 1 get opposite corners: (4, 4) and (20, 20) on a 25 x 25 board.
  const int8_t sx[PLAYER_SLOTS] = {4, int8_t(w - 5), int8_t(w - 5), 4};
  const int8_t sy[PLAYER_SLOTS] = {4, int8_t(h - 5), 4, int8_t(h - 5)};
  std::copy(sx, sx + PLAYER_SLOTS, pstartx);
  std::copy(sy, sy + PLAYER_SLOTS, pstarty);
  for (int p = 0; p < players; ++p) {
    isalive[p] = 1;
    int g = random(3);
    pgraph[p] = int8_t(g == 2 ? 23 : g);
  }
}

}  // namespace vonde
