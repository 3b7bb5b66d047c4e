// The arena: seeded headless games between computer strengths, one game per core, and the
// table of how each strength fared.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// A --quick game of `players` with the computer at the seats `computer` gives, at the fast
// pace, on a fresh headless back end, from `seed`, until it ends or `stop` says so at an idle
// step. The game's state stays as the game left it; gives the exit status.
int play_computer_game(int players, int board_w, int board_h,
                       const std::array<Seat, PLAYER_SLOTS>& computer, uint32_t seed,
                       const std::function<bool(uint64_t idle_steps)>& stop);

// Game `index` of an arena: its seed is the base seed plus the index, and the strengths take
// the seats in turn, so that each starts as often as the others.
ArenaGame play_arena_game(const LaunchOptions& o, int index);

// Plays every game and writes the table to `out`; returns the exit status.
int run_arena(const LaunchOptions& o, std::string& out);

}  // namespace vonde
