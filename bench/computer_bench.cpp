// The computer's processor time per decision (the machine is shared: a decision preempted
// would count another program's time), on a 4-player 25 x 25 board late in a game played by four
// Masters: every creature of every player decides once a pass. The Novice on the same
// positions is the peer the Master is compared with.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "ai/brain.h"
#include "ai/view.h"
#include "bench/bench_stats.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "core/seats.h"
#include "platform/headless.h"
#include "platform/processes.h"
#include "platform/system.h"
#include "program/arena.h"
#include "screen/pictures.h"

namespace vonde {
namespace {

constexpr int LATE_ROUND = 12;

struct Turn {
  int player, slot;
};

// Plays four Masters on 25 x 25 to round LATE_ROUND (or the game's end) and leaves the game's
// state there; gives the creatures that could have a turn.
const std::vector<Turn>& late_position() {
  static std::vector<Turn> turns = [] {
    set_data_dir(VONDE_BENCH_DATA_DIR);
    std::array<Seat, PLAYER_SLOTS> masters;
    masters.fill(Seat::MASTER);
    play_computer_game(4, 25, 25, masters, 2024, [](uint64_t) { return thisturn >= LATE_ROUND; });
    std::vector<Turn> t;
    for (int p = 0; p < players; ++p)
      for (int i = 0; i < maxmon; ++i)
        if (isalive[p] && (mon[p][i].status == STATUS_REAL || mon[p][i].status == STATUS_ILLUSION ||
                           mon[p][i].status == STATUS_UNDEAD))
          t.push_back({p, i});
    return t;
  }();
  return turns;
}

void time_decisions(benchmark::State& state, Seat strength) {
  const std::vector<Turn>& turns = late_position();
  if (turns.empty()) {
    state.SkipWithError("no creature left to decide for");
    return;
  }
  std::vector<double> us;
  ai::View v;
  ai::Memory memory;
  ai::Dice dice(1);
  for (auto _ : state) {
    for (const Turn& t : turns) {
      const uint64_t t0 = thread_cpu_ns();
      curpla = uint8_t(t.player);
      curmon = uint8_t(t.slot);
      moves = mon[t.player][t.slot].mmoves;
      shots = mon[t.player][t.slot].mshots;
      spelt = 0;
      ai::look(v);
      const ai::Action a = ai::decide(v, strength, memory, dice);
      benchmark::DoNotOptimize(a);
      us.push_back(double(thread_cpu_ns() - t0) / 1000.0);
    }
  }
  std::sort(us.begin(), us.end());
  state.counters["decisions"] = double(turns.size());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["max_us"] = us.back();
  state.counters["per_decision"] = benchmark::Counter(
      double(turns.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MasterDecisionLateIn4Player25x25(benchmark::State& state) { time_decisions(state, Seat::MASTER); }
BENCHMARK(BM_MasterDecisionLateIn4Player25x25)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

void BM_NoviceDecisionLateIn4Player25x25(benchmark::State& state) { time_decisions(state, Seat::NOVICE); }
BENCHMARK(BM_NoviceDecisionLateIn4Player25x25)->Unit(benchmark::kMicrosecond)->Apply(with_min_statistic);

}  // namespace
}  // namespace vonde
