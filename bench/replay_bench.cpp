// A recorded four-player game of 50 rounds, replayed headless and resumed to its last turn,
// against playing the same game with its input given live (the peer in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_game.h"
#include "bench/bench_stats.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"
#include "program/entry.h"
#include "screen/pictures.h"

namespace vonde {
namespace {

constexpr int ROUNDS = 50;

// Mostly passes, now and then a step, a spell or a click near the creature: a game that lasts.
class Hand : public InputSource {
 public:
  void feed(InputSink& sink) override {
    const InputState& in = input();
    if (!in.keys.empty() || in.press_count[0]) {
      if (++stalled_ < 30) return;
    }
    stalled_ = 0;
    if (thisturn >= ROUNDS) program_exit(99);
    const int r = int(rng_() % 100);
    if (r < 70) sink.take(InputEvent::key(' '));
    else if (r < 85) sink.take(InputEvent::key('1' + int(rng_() % 9)));
    else if (r < 92) sink.take(InputEvent::key('s'));
    else {
      sink.take(InputEvent::move(192 + int(rng_() % 96), 192 + int(rng_() % 96)));
      sink.take(InputEvent::press(int(rng_() % 2)));
    }
  }

 private:
  std::mt19937 rng_{50};
  int stalled_ = 0;
};

SessionSetup played() {
  SessionSetup s;
  s.header.version = VONDE_VERSION;
  s.header.seed = 2024;
  s.header.options = {"--quick", "--players", "4"};  // on the default 25 x 25 board
  return s;
}

const std::string& recorded_game() {
  static const std::string text = [] {
    Hand hand;
    return run_game(played(), &hand);
  }();
  return text;
}

SessionSetup from(SessionSetup::Mode mode) {
  SessionSetup s;
  s.mode = mode;
  s.replay_file = "bench.rec";
  std::istringstream in(recorded_game());
  std::string error;
  parse_recording(in, s.replay_file, s.replay, error);
  if (mode == SessionSetup::RESUME) {
    // The recording up to its last turn, as --resume reads it.
    size_t last = 0;
    for (size_t i = 0; i < s.replay.lines.size(); ++i)
      if (s.replay.lines[i].kind == RecordedLine::TURN) last = i;
    RecordedLine end;
    end.kind = RecordedLine::END;
    end.ending = RecordedLine::SAVED;
    end.step = s.replay.lines[last].step;
    s.replay.lines.resize(last + 1);
    s.replay.lines.push_back(end);
    s.on_resumed = [] { program_exit(0); };  // the players have the game: that is the time
  }
  s.header = s.replay.header;
  return s;
}

int rounds_of(const std::string& text) {
  int rounds = 0;
  std::istringstream in(text);
  Recording r;
  std::string error;
  parse_recording(in, "bench.rec", r, error);
  for (const RecordedLine& l : r.lines)
    if (l.kind == RecordedLine::ROUND) rounds = std::max(rounds, l.number);
  return rounds;
}

void counters(benchmark::State& state) {
  state.counters["rounds"] = rounds_of(recorded_game());
  state.counters["lines"] = double(std::count(recorded_game().begin(), recorded_game().end(), '\n'));
}

// The peer: the same game with its input given live by the hand, recorded as it goes.
void BM_Play50RoundsLive(benchmark::State& state) {
  recorded_game();
  for (auto _ : state) {
    Hand hand;
    benchmark::DoNotOptimize(run_game(played(), &hand));
  }
  counters(state);
}
BENCHMARK(BM_Play50RoundsLive)->Unit(benchmark::kMillisecond)->Apply(with_min_statistic);

void BM_Replay50Rounds(benchmark::State& state) {
  recorded_game();
  for (auto _ : state) run_game(from(SessionSetup::REPLAY), nullptr);
  counters(state);
}
BENCHMARK(BM_Replay50Rounds)->Unit(benchmark::kMillisecond)->Apply(with_min_statistic);

void BM_Resume50Rounds(benchmark::State& state) {
  recorded_game();
  for (auto _ : state) run_game(from(SessionSetup::RESUME), nullptr);
  counters(state);
}
BENCHMARK(BM_Resume50Rounds)->Unit(benchmark::kMillisecond)->Apply(with_min_statistic);

}  // namespace
}  // namespace vonde
