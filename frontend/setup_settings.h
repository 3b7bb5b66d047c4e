// The settings the set-up screen starts from and finishes with; --quick uses them too.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/game_state.h"
#include "core/seats.h"

namespace vonde {

// What the set-up screen was left with, before a random board is drawn: what the settings
// file and "play again" remember.
struct SetupChoices {
  int players = 2;
  int width = 25, height = 25;  // 0: random
  bool sound = false, orbs = true, own_stats = false;
  std::array<int, PLAYER_SLOTS> colours{};
  std::array<std::string, PLAYER_SLOTS> names;
  std::array<Seat, PLAYER_SLOTS> seats{};
};

// The choices as the globals hold them now.
SetupChoices current_setup_choices();

// Called with the choices whenever the set-up screen is left for a game; none by default.
void on_setup_left(std::function<void(const SetupChoices&)> hook);
void setup_left(const SetupChoices& choices);

// The players' colours before anyone picks one.
extern const std::array<int, PLAYER_SLOTS> default_colours;

// The settings the set-up screen starts with: `names` players (at least 2), the default
// colours, 29 creature slots a player, a 25 x 25 board.
void setup_defaults(int names);

// What leaving the set-up screen settles: a random size when `width` is 0, the start
// squares, who is alive, and each wizard's picture.
void setup_finish();

}  // namespace vonde
