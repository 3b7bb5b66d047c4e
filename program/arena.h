// The arena: seeded headless games between computer strengths, one game per core, and the
// table of how each strength fared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"

namespace vonde {

// A game that reaches this round is a failure of the computer and is stopped as a draw.
constexpr int ARENA_ROUND_LIMIT = 200;
constexpr uint64_t ARENA_STEP_LIMIT = 20000000;  // idle steps, for a game stuck in a round

struct ArenaGame {
  int winner = -1;  // the player, or -1 for a draw
  int rounds = 0;
  bool stopped = false;  // reached the round limit or got stuck
  std::vector<Seat> seat_of;             // the strength of each player
  std::vector<uint64_t> decision_ns[PLAYER_SLOTS];
};

// Game `index` of an arena: its seed is the base seed plus the index, and the strengths take
// the seats in turn, so that each starts as often as the others.
ArenaGame play_arena_game(const LaunchOptions& o, int index);

// Plays every game and writes the table to `out`; returns the exit status.
int run_arena(const LaunchOptions& o, std::string& out);

}  // namespace vonde
