/*
 * Carries the set-up settings between the game's globals and a SetupChoices snapshot, and
 * completes them for a game. setup_defaults fills the globals first and setup_finish settles them
 * last. A snapshot that should remember a random board must be taken before setup_finish, which
 * overwrites the width of 0 that stands for it.
 */
#include "frontend/setup_settings.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/game_state.h"
#include "core/random.h"

namespace vonde {

const std::array<int, PLAYER_SLOTS> default_colours = {35, 44, 61, 57};

namespace {

std::function<void(const SetupChoices&)>& hook() {
  static std::function<void(const SetupChoices&)> h;
  return h;
}

}  // namespace

SetupChoices current_setup_choices() {
  SetupChoices c;
  c.players = players;
  c.width = width;
  c.height = height;
  c.sound = noisy != 0;
  c.orbs = balls != 0;
  c.own_stats = UD_MONSTERS != 0;
  for (int p = 0; p < PLAYER_SLOTS; ++p) {
    c.colours[p] = pcol[p];
    c.names[p] = std::string(pname[p], strnlen(pname[p], NAME_CHARS));
    c.seats[p] = seats[p];
  }
  return c;
}

void on_setup_left(std::function<void(const SetupChoices&)> h) { hook() = std::move(h); }

void setup_left(const SetupChoices& choices) {
  if (hook()) hook()(choices);
}

void setup_defaults(int names) {
  players = int8_t(std::max(names, 2));
  std::copy(default_colours.begin(), default_colours.end(), pcol);
  maxmon = 29;
  width = height = 25;
}

void setup_finish() {
  // Width alone decides: at 0 both sides are drawn anew, whatever height held.
  if (width == 0) {
    width = int8_t(random(20) + 10);
    height = int8_t(random(20) + 10);
  }
  // Players 0 and 1 get opposite corners: with w = h = 25 they start at (4, 4) and (20, 20).
  const int8_t w = width, h = height;
  const int8_t sx[PLAYER_SLOTS] = {4, int8_t(w - 5), int8_t(w - 5), 4};
  const int8_t sy[PLAYER_SLOTS] = {4, int8_t(h - 5), 4, int8_t(h - 5)};
  std::copy(sx, sx + PLAYER_SLOTS, pstartx);
  std::copy(sy, sy + PLAYER_SLOTS, pstarty);
  for (int p = 0; p < players; ++p) {
    isalive[p] = 1;
    int g = random(3);
    // Draws 0 and 1 are used as they are; 2 becomes 23.
    pgraph[p] = int8_t(g == 2 ? 23 : g);
  }
}

}  // namespace vonde
