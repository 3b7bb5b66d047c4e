// Finds real games that together cast every spell, for the golden replays: each seed's game is
// played headless by a hand that plays as a person would, opening the book of whichever
// creature holds a spell not yet cast and choosing targets at random, and is recorded. Of the
// seeds tried, the game that casts the most spells still missing is kept, and so on until every
// spell is cast or no seed adds one. The recordings are plain: the game's seed, its options and
// the hand's events.
//
//   vonde_spell_games --data-dir DIR --out DIR [--seeds FIRST-LAST] [--players N] [--board N]
//                     [--rounds N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/seats.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/session.h"
#include "platform/system.h"
#include "program/entry.h"
#include "screen/pictures.h"
#include "spells/spell_book.h"
#include "spells/spell_list.h"
#include "spells/spell_numbers.h"

using namespace vonde;
namespace fs = std::filesystem;

namespace {

constexpr int STOPPED = 99;  // the hand's own end, as the recording's "stop" says

std::set<int> every_spell() {
  std::set<int> all{SPELL_USED, SPELL_TEA, SPELL_TRUE_SIGHT};
  for (int s = SPELL_FIREBALL; s <= SPELL_CALL_HYDRA; ++s) all.insert(s);
  return all;
}

// Plays every seat. A creature whose book holds a wanted spell casts it (a change of shape
// last, as it takes the book away); everything else ends its turn at once, so that the game
// lasts only as long as the casting does.
class Hand : public InputSource {
 public:
  Hand(uint32_t seed, const std::set<int>& wanted, int rounds) : rng_(seed), wanted_(wanted), rounds_(rounds) {
    // A nema's tea comes with her summons.
    if (wanted_.count(SPELL_TEA)) wanted_.insert(SPELL_SUMMON_NEMA);
  }

  void feed(InputSink& sink) override {
    const InputState& in = input();
    if ((!in.keys.empty() || in.press_count[0] || in.press_count[1]) && ++stalled_ < 60) return;
    stalled_ = 0;
    if (press_due_ >= 0) {
      sink.take(InputEvent::press(press_due_));
      press_due_ = -1;
      return;
    }
    if (++events_ > 20000 || thisturn >= rounds_) program_exit(STOPPED);
    auto key = [&](int k) { sink.take(InputEvent::key(k)); };
    switch (prompt) {
      case Prompt::COMMAND: command(key); break;
      case Prompt::SPELL_ROW: book(sink); break;
      case Prompt::SQUARE:
      case Prompt::AIM:
        // A few clicks about the view, then its centre.
        if (pick(3) == 0) {
          key(' ');
        } else {
          sink.take(InputEvent::move(19 + pick(446), 19 + pick(446)));
          press_due_ = 0;
        }
        break;
      case Prompt::ADJACENT: key("12346789"[pick(8)]); break;
      default: key(' '); break;
    }
  }

 private:
  std::mt19937 rng_;
  std::set<int> wanted_;
  int rounds_;
  int stalled_ = 0, events_ = 0, press_due_ = -1;
  int row_ = -1;            // of the book being opened
  bool gift_list_ = false;  // the next list is the gift's choice
  long tried_ = -1;         // the creature's turn whose book was opened

  int pick(int n) { return int(rng_() % unsigned(n)); }

  static int entries(const monster& c) { return std::min<int>(c.spellnum, BOOK_ENTRIES); }

  bool any_wanted_left() const {
    for (int p = 0; p < players; ++p)
      for (int i = 0; i < CREATURE_SLOTS; ++i) {
        const monster& c = mon[p][i];
        if (c.status == STATUS_GONE) continue;
        for (int r = 0; r < entries(c); ++r)
          if (wanted_.count(c.spells[r])) return true;
      }
    return false;
  }

  template <class Key>
  void command(Key key) {
    if (!any_wanted_left()) program_exit(STOPPED);
    const long turn = (long(thisturn) * PLAYER_SLOTS + curpla) * CREATURE_SLOTS + curmon;
    const monster& c = mon[curpla][curmon];
    row_ = -1;
    if (!spelt && turn != tried_) {
      for (int r = 0; r < entries(c); ++r) {
        if (!wanted_.count(c.spells[r])) continue;
        if (row_ < 0 || mon[curpla][curmon].spells[row_] == SPELL_POLYMORPH_SELF) row_ = r;
      }
    }
    if (row_ >= 0) {
      tried_ = turn;
      gift_list_ = false;
      key('s');
    } else {
      key(' ');
    }
  }

  void book(InputSink& sink) {
    const monster& c = mon[curpla][curmon];
    int row = row_;
    if (gift_list_ || row < 0) row = pick(std::max(1, entries(c)));
    if (!gift_list_ && row_ >= 0) {
      const int s = c.spells[row_];
      wanted_.erase(s);
      gift_list_ = s == SPELL_GIFT;
    } else {
      gift_list_ = false;
    }
    row_ = -1;
    sink.take(InputEvent::move(560, list_top(entries(c)) + ROW * row + ROW / 2));
    press_due_ = pick(2);  // real or an illusion
  }
};

struct Game {
  uint32_t seed = 0;
  int status = -1;
  int rounds = 0;
  std::set<int> cast;
  std::string recording;
};

Game play(uint32_t seed, const std::vector<std::string>& options, const std::set<int>& wanted, int rounds,
          const std::string& file) {
  Game g;
  g.seed = seed;
  use_headless();
  release_pictures();
  reset_game_state();
  SessionSetup s;
  s.header.version = VONDE_VERSION;
  s.header.seed = seed;
  s.header.options = options;
  s.record_file = file;
  Hand hand(seed, wanted, rounds);
  set_input_source(&hand);
  watch_casts([&g](int spell) { g.cast.insert(spell); });
  std::string error;
  g.status = play_session(std::move(s), error);
  if (!error.empty()) {
    std::fprintf(stderr, "vonde_spell_games: %s\n", error.c_str());
    std::exit(2);
  }
  g.rounds = thisturn + 1;
  watch_casts(nullptr);
  set_input_source(nullptr);
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out;
  uint32_t first = 1, last = 40;
  int players = 4, board = 15, rounds = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--data-dir") data = v;
    else if (a == "--out") out = v;
    else if (a == "--seeds") std::sscanf(v.c_str(), "%u-%u", &first, &last);
    else if (a == "--players") players = std::atoi(v.c_str());
    else if (a == "--board") board = std::atoi(v.c_str());
    else if (a == "--rounds") rounds = std::atoi(v.c_str());
  }
  if (data.empty() || out.empty()) {
    std::fprintf(stderr, "usage: vonde_spell_games --data-dir DIR --out DIR [--seeds A-B] [--players N] [--board N] [--rounds N]\n");
    return 2;
  }
  set_data_dir(data);
  fs::create_directories(out);
  const std::vector<std::string> options{"--quick", "--players", std::to_string(players), "--board",
                                         std::to_string(board) + "x" + std::to_string(board)};
  std::set<int> wanted = every_spell();
  const fs::path trial = fs::path(out) / "trial.rec";
  for (int kept = 1; !wanted.empty(); ++kept) {
    Game best;
    for (uint32_t seed = first; seed <= last; ++seed) {
      Game g = play(seed, options, wanted, rounds, trial.string());
      std::set<int> fresh;
      for (int s : g.cast)
        if (wanted.count(s)) fresh.insert(s);
      if (fresh.size() > best.cast.size()) {
        best = g;
        best.cast = fresh;
        fs::copy_file(trial, fs::path(out) / ("best.rec"), fs::copy_options::overwrite_existing);
      }
    }
    if (best.cast.empty()) break;
    const fs::path kept_file = fs::path(out) / ("spells_" + std::to_string(kept) + ".rec");
    fs::rename(fs::path(out) / "best.rec", kept_file);
    std::printf("%s: seed %u, %d rounds, status %d, %zu new:", kept_file.c_str(), best.seed, best.rounds,
                best.status, best.cast.size());
    for (int s : best.cast) std::printf(" %d", s), wanted.erase(s);
    std::printf("\n");
    std::fflush(stdout);
  }
  fs::remove(trial);
  std::printf("left:");
  for (int s : wanted) std::printf(" %d", s);
  std::printf("\n");
  return wanted.empty() ? 0 : 1;
}
