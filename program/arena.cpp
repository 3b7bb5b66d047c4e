/*
 * Plays seeded games between computer strengths and turns their results into one text table. Each
 * game runs through run_in_processes and comes back as a string of bytes, so what the table needs
 * from a game must pass through pack and unpack. The games themselves work on global state (launch
 * options, seed, headless back end, decision timer), which is set up anew before each one. The
 * seating and the seed follow from the game's index, so the tally works them out again instead of
 * receiving them.
 */
#include "program/arena.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ai/computer.h"
#include "program/entry.h"
#include "core/game_state.h"
#include "core/random.h"
#include "platform/headless.h"
#include "platform/processes.h"
#include "platform/system.h"

namespace vonde {

namespace {

// Used when no seed is given, so that such a run uses the same seeds each time.
constexpr uint32_t DEFAULT_BASE_SEED = 1;


// A game's result as bytes: the header numbers, then each player's decision times.
std::string pack(const ArenaGame& g) {
  std::string b;
  auto put = [&b](uint64_t v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(uint64_t(int64_t(g.winner)));
  put(uint64_t(g.rounds));
  put(g.stopped ? 1 : 0);
  for (const auto& times : g.decision_ns) {
    put(times.size());
    for (uint64_t t : times) put(t);
  }
  return b;
}

// False when the bytes run out early, as with an empty string; g may then be half filled.
bool unpack(const std::string& b, ArenaGame& g) {
  size_t at = 0;
  auto get = [&](uint64_t& v) {
    if (at + sizeof v > b.size()) return false;
    std::memcpy(&v, b.data() + at, sizeof v);
    at += sizeof v;
    return true;
  };
  uint64_t w, r, s;
  if (!get(w) || !get(r) || !get(s)) return false;
  g.winner = int(int64_t(w));
  g.rounds = int(r);
  g.stopped = s != 0;
  for (auto& times : g.decision_ns) {
    uint64_t n;
    // A count larger than the whole string cannot be true; refusing it here keeps resize from
    // asking for a huge amount of memory.
    if (!get(n) || n > b.size()) return false;
    times.resize(n);
    for (uint64_t& t : times)
      if (!get(t)) return false;
  }
  return true;
}

// Wilson's interval for k successes in n games, 95%.
void interval(int k, int n, double& lo, double& hi) {
  if (n == 0) {
    lo = 0, hi = 1;
    return;
  }
  const double z = 1.959964, p = double(k) / n;
  const double d = 1 + z * z / n;
  const double c = (p + z * z / (2 * n)) / d;
  const double h = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d;
  lo = std::max(0.0, c - h), hi = std::min(1.0, c + h);
}

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off, so lists that grow with the number of games are joined
// outside it.
std::string format(const char* f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

}  // namespace

int play_computer_game(int n, int board_w, int board_h,
                       const std::array<Seat, PLAYER_SLOTS>& computer, uint32_t seed,
                       const std::function<bool(uint64_t idle_steps)>& stop) {
  reset_game_state();
  LaunchOptions& lo = launch_options();
  lo = LaunchOptions{};
  lo.quick = true;
  lo.players = n;
  lo.board_w = board_w;
  lo.board_h = board_h;
  lo.unwatched = true;
  lo.computer = computer;
  force_seed(seed);
  HeadlessBackend& hb = use_headless();
  // program_exit leaves by throwing ProgramExit, which unwinds the game from inside its idle step
  // to the catch below.
  hb.on_idle = [&hb, &stop] {
    if (stop(hb.idle_steps)) program_exit(0);
  };
  char name[] = "vonde";
  char* argv[] = {name, nullptr};
  int status = 0;
  try {
    game_entry(1, argv);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  // The hook refers to `stop` and `hb` as seen from this call, so it must not outlive it.
  hb.on_idle = nullptr;
  return status;
}

ArenaGame play_arena_game(const LaunchOptions& given, int index) {
  const LaunchOptions o = given;  // the run's own options are about to be replaced
  const int n = int(o.arena.size());
  ArenaGame g;
  g.seat_of.resize(size_t(n));
  // Seats rotate by the index: with strengths A, B, C, game 1 seats B, C, A. run_arena repeats
  // this formula.
  for (int p = 0; p < n; ++p) g.seat_of[size_t(p)] = o.arena[size_t((p + index) % n)];

  const uint32_t seed = uint32_t((o.seed ? *o.seed : DEFAULT_BASE_SEED) + uint32_t(index));
  reset_game_state();
  std::array<Seat, PLAYER_SLOTS> computer{};
  for (int p = 0; p < n; ++p) computer[size_t(p)] = g.seat_of[size_t(p)];
  ai::decision_timer.clock = thread_cpu_ns;
  ai::decision_timer.record = [&g](int player, uint64_t ns) {
    if (player >= 0 && player < PLAYER_SLOTS) g.decision_ns[player].push_back(ns);
  };
  // A game stuck inside a round counts as one that went on too long.
  play_computer_game(n, o.board_w, o.board_h, computer, seed, [&g](uint64_t steps) {
    // Judged afresh at each idle step, so the last answer stands when the game ends.
    g.stopped = thisturn >= ARENA_ROUND_LIMIT || steps > ARENA_STEP_LIMIT;
    return g.stopped;
  });
  // The recorder holds a reference to the local g and is dropped before g is returned.
  ai::decision_timer = {};
  g.rounds = thisturn;

  int alive = 0;
  for (int p = 0; p < n; ++p)
    if (isalive[p]) ++alive, g.winner = p;
  // The loop leaves the last living player as winner; that holds only if exactly one lives and the
  // game was not stopped.
  if (alive != 1 || g.stopped) g.winner = -1;
  return g;
}

int run_arena(const LaunchOptions& o, std::string& out) {
  // A forked child would inherit unwritten output and could print it a second time.
  std::fflush(stdout);
  std::fflush(stderr);
  const std::vector<std::string> results = run_in_processes(
      o.games, o.jobs, [&o](int i) { return pack(play_arena_game(o, i)); });

  struct Tally {
    int games = 0, wins = 0, draws = 0, losses = 0;
    std::vector<uint64_t> times;
  };
  // The distinct strengths in order of first appearance; tally runs parallel to it by index.
  std::vector<Seat> kinds;
  for (Seat s : o.arena)
    if (std::find(kinds.begin(), kinds.end(), s) == kinds.end()) kinds.push_back(s);
  std::vector<Tally> tally(kinds.size());
  long rounds = 0;
  int played = 0, stopped = 0, broken = 0, longest = 0;
  std::string stopped_seeds;
  const int n = int(o.arena.size());
  for (int i = 0; i < o.games; ++i) {
    ArenaGame g;
    if (!unpack(results[size_t(i)], g)) {
      // Games without a readable result count in no row and no average, but make the exit status
      // 1.
      ++broken;
      continue;
    }
    ++played;
    rounds += g.rounds;
    longest = std::max(longest, g.rounds);
    if (g.stopped) {
      ++stopped;
      // Must stay the same sum as in play_arena_game, or the printed seed would not replay the
      // stopped game.
      stopped_seeds += format(" %u", unsigned((o.seed ? *o.seed : DEFAULT_BASE_SEED) + uint32_t(i)));
    }
    // A strength seated more than once counts once a game: a win if one of its seats won.
    for (size_t k = 0; k < kinds.size(); ++k) {
      // With A, A, B seated and player 1 winning, A gets one win, not two, and B one loss.
      // Decision times are gathered from both of A's seats.
      bool in = false, won = false;
      for (int p = 0; p < n; ++p) {
        if (o.arena[size_t((p + i) % n)] != kinds[k]) continue;
        in = true;
        if (g.winner == p) won = true;
        tally[k].times.insert(tally[k].times.end(), g.decision_ns[p].begin(),
                              g.decision_ns[p].end());
      }
      if (!in) continue;
      ++tally[k].games;
      if (won) ++tally[k].wins;
      else if (g.winner < 0) ++tally[k].draws;
      else ++tally[k].losses;
    }
  }

  std::string names;
  for (size_t i = 0; i < o.arena.size(); ++i)
    names += std::string(i ? " vs " : "") + seat_name(o.arena[i]);
  out += format("arena: %s, %d games on %d x %d, seeds %u..%u\n", names.c_str(), o.games,
                o.board_w, o.board_h, o.seed ? *o.seed : DEFAULT_BASE_SEED,
                unsigned((o.seed ? *o.seed : DEFAULT_BASE_SEED) + o.games - 1));
  out += format("%-8s %6s %6s %6s %6s  %-15s %10s %10s %10s\n", "strength", "games", "wins",
                "draws", "losses", "wins (95%)", "median us", "p99 us", "max us");
  out += "(the time of a decision is the processor time it took)\n";
  for (size_t k = 0; k < kinds.size(); ++k) {
    Tally& t = tally[k];
    double lo, hi;
    interval(t.wins, t.games, lo, hi);
    // The percentiles and the maximum below rely on this order.
    std::sort(t.times.begin(), t.times.end());
    auto at = [&t](double q) -> double {
      if (t.times.empty()) return 0;
      // Nearest rank: of 10 times, 0.5 gives rank 5, index 4, and 0.99 gives rank 10, index 9.
      // Nanoseconds become microseconds.
      size_t i = size_t(std::ceil(q * double(t.times.size()))) ;
      i = std::min(t.times.size() - 1, i ? i - 1 : 0);
      return double(t.times[i]) / 1000.0;
    };
    const double win = t.games ? 100.0 * t.wins / t.games : 0;
    out += format("%-8s %6d %6d %6d %6d  %5.1f%% %3.0f-%3.0f%% %10.1f %10.1f %10.1f\n",
                  seat_name(kinds[k]), t.games, t.wins, t.draws, t.losses, win, 100 * lo,
                  100 * hi, at(0.5), at(0.99), t.times.empty() ? 0.0 : double(t.times.back()) / 1000);
  }
  out += format("rounds per game: %.1f on average, %d at most; %d stopped (round %d or stuck)\n",
                played ? double(rounds) / played : 0.0, longest, stopped, ARENA_ROUND_LIMIT);
  if (stopped) out += "stopped games' seeds:" + stopped_seeds + "\n";
  if (broken) out += format("%d games gave no result\n", broken);
  return broken ? 1 : 0;
}

}  // namespace vonde
