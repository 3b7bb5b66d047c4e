// Whole games played by a hand that presses anything: random keys of the game, clicks of both
// buttons anywhere on the screen and pointer moves, thousands of them, on boards of every
// shape. Nothing it does may crash the game, hang it, or leave the state broken: at every wait
// each creature stands on the square that names it, every value stays within its table and
// nothing outside the board is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "game_fixture.h"
#include "platform/headless.h"
#include "platform/system.h"

namespace vonde {
namespace {

using test::GameTest;

bool soaking() { return std::getenv("VONDE_SOAK_SEED") != nullptr; }

class RandomPlay : public GameTest,
                   public ::testing::WithParamInterface<std::tuple<int, int, int, uint32_t, bool>> {
 protected:
  std::mt19937 hand;
  int left = 0;        // events still to give
  int stalled = 0;     // idle steps with the last event not yet taken
  int casts = 0;       // spells the game went through
  int last_turn = -1, rounds = 0;  // rounds seen over all games
  bool was_spelt = false;

  // One event a player might give, with the weights of a restless one.
  void give() {
    std::uniform_int_distribution<int> pick(0, 99), col(0, 639), row(0, 479);
    // A point drawn row first, whatever the compiler: it may evaluate a call's arguments in
    // either order, and the same seed must give the same hand.
    auto point = [this](auto& xs, auto& ys) {
      const int y = ys(hand);
      return std::pair{xs(hand), y};
    };
    const int r = pick(hand);
    if (r < 18) {
      key(' ');
    } else if (r < 38) {
      key('1' + int(hand() % 9));
    } else if (r < 46) {
      key('s');
    } else if (r < 50) {
      key("ft?"[hand() % 3]);
    } else if (r < 54) {
      // Now and then a way out: "Q" (which asks for one more key) or "!".
      key(pick(hand) < 3 ? "Q!"[hand() % 2] : "aYnx\r\x1b"[hand() % 6]);
    } else if (r < 72) {
      const auto [x, y] = point(col, row);
      click(x, y);
    } else if (r < 84) {
      // Near the view's centre, where most of a player's choices are: the squares next to
      // the creature whose turn it is.
      std::uniform_int_distribution<int> near(240 - 48, 240 + 47);
      const auto [x, y] = point(near, near);
      click(x, y);
    } else if (r < 92) {
      const auto [x, y] = point(col, row);
      events.click(x, y, 1);
    } else {
      const auto [x, y] = point(col, row);
      events.move(x, y);
    }
  }

  std::vector<square> outside;  // the squares beyond the board, as the set-up left them
  int outside_w = -1, outside_h = -1;  // the board they lie beyond
  bool begun = false;                  // the wizards are on the board

  std::vector<square> beyond_board() const {
    std::vector<square> v;
    for (int x = 0; x < MAX_BOARD; ++x)
      for (int y = 0; y < MAX_BOARD; ++y)
        if (x >= width || y >= height) v.push_back(sq[x][y]);
    return v;
  }

  // The first broken rule found, or an empty string.
  std::string broken() const {
    if (auto r = test::board_consistent(); !r) return r.message();
    if (curpla > PLAYER_SLOTS) return "curpla " + std::to_string(curpla);
    for (int p = 0; p < PLAYER_SLOTS; ++p) {
      const std::string who = "player " + std::to_string(p);
      if (moncounter[p] > CREATURE_SLOTS)
        return who + " has moncounter " + std::to_string(moncounter[p]);
      if (std::abs(alignment[p]) > 299)
        return who + " has alignment " + std::to_string(alignment[p]);
      for (int i = 0; i < CREATURE_SLOTS; ++i) {
        const monster& c = mon[p][i];
        const std::string it = who + "'s creature " + std::to_string(i);
        if (c.status == STATUS_GONE) continue;
        if (c.spellnum > 28) return it + " has " + std::to_string(c.spellnum) + " spells";
      }
    }
    const auto now = beyond_board();
    for (size_t k = 0; k < now.size(); ++k)
      if (std::memcmp(&now[k], &outside[k], sizeof(square)) != 0)
        return "a square beyond the board changed";
    return "";
  }

  void SetUp() override {
    GameTest::SetUp();
    const auto [players, w, h, seed, through_title] = GetParam();
    if (through_title) {
      // The title and the set-up screen, which choose the players and the board, with the
      // game's own pictures.
      launch_options().quick = false;
      set_data_dir(VONDE_TEST_DATA_DIR);
    }
    launch_options().players = players;
    launch_options().board_w = w;
    launch_options().board_h = h;
    force_seed(seed);
    hand.seed(seed);
    left = 6000;
    watch = [this] {
      // Before the wizards are made (the title, the set-up screen) there is no board yet.
      begun = begun || mon[0][0].status != STATUS_GONE;
      if (width != outside_w || height != outside_h) {  // the set-up screen chose a board
        outside = beyond_board();
        outside_w = width;
        outside_h = height;
      }
      if (const std::string b = begun ? broken() : ""; !b.empty()) {
        ADD_FAILURE() << b << " (round " << int(thisturn) << ", player " << int(curpla)
                      << ", creature " << int(curmon) << ", " << left << " events left)";
        program_exit(97);
      }
      if (spelt && !was_spelt) ++casts;
      was_spelt = spelt;
      if (thisturn != last_turn) {
        last_turn = thisturn;
        ++rounds;
      }
      // A click while the game waits for a key stays untaken, as it would under a real
      // hand: after a while the next event comes anyway. Keys piling up mean a hang.
      const bool waiting = test::input_waiting();
      if (waiting && ++stalled < 30) return;
      stalled = 0;
      if (input().keys.size() > 40) {
        ADD_FAILURE() << "the game stopped taking keys";
        program_exit(98);
      }
      if (events.empty()) {
        if (left == 0) program_exit(99);  // the hand is done
        --left;
        give();
      }
      if (waiting) events.deliver();  // the fixture holds events back while input waits
    };
  }
};

TEST_P(RandomPlay, NothingAPlayerPressesBreaksTheGame) {
  // A game that comes to its end, or is left, leaves with 0; the next one starts, until the
  // hand has given all its events and the last game leaves with 99.
  int games = 0, status = 0;
  while (status == 0) {
    if (games) {
      release_pictures();
      reset_game_state();
      reset_cycleballs();
      force_seed(std::get<3>(GetParam()) + 1000u * unsigned(games));
      outside_w = outside_h = -1;
      begun = false;
      was_spelt = false;
    }
    ++games;
    status = run();
    ASSERT_TRUE(status == 99 || status == 0)
        << "game " << games << " left with " << status << "\n" << printed;
  }
  // Enough happened to mean something: rounds went by and spells were cast.
  EXPECT_GE(rounds, 10);
  EXPECT_GE(casts, 5);
  if (soaking()) std::printf("soak: games %d rounds %d casts %d\n", games, rounds, casts);
  RecordProperty("games", games);
  RecordProperty("rounds", rounds);
  RecordProperty("casts", casts);
}

INSTANTIATE_TEST_SUITE_P(Boards, RandomPlay,
                         ::testing::Values(std::make_tuple(2, 10, 10, 11u, false),
                                           std::make_tuple(2, 15, 15, 12u, false),
                                           std::make_tuple(3, 20, 20, 13u, false),
                                           std::make_tuple(4, 25, 25, 14u, false),
                                           std::make_tuple(4, 13, 27, 15u, false),
                                           std::make_tuple(3, 29, 10, 16u, false),
                                           std::make_tuple(4, 10, 10, 17u, false),
                                           std::make_tuple(2, 30, 30, 18u, false),
                                           std::make_tuple(0, 0, 0, 19u, true),
                                           std::make_tuple(0, 0, 0, 20u, true)));

// The soak (tools/soak): one long game a process, its players and board drawn from
// VONDE_SOAK_SEED, under the sanitizers; without that variable there is none.
std::vector<std::tuple<int, int, int, uint32_t, bool>> soak_games() {
  if (!soaking()) return {};
  const uint32_t seed = uint32_t(std::strtoul(std::getenv("VONDE_SOAK_SEED"), nullptr, 10));
  return {std::make_tuple(2 + int(seed % 3), 10 + int(seed * 7 % 21), 10 + int(seed * 13 % 21), seed,
                          seed % 10 == 0)};
}
INSTANTIATE_TEST_SUITE_P(Soak, RandomPlay, ::testing::ValuesIn(soak_games()));

}  // namespace
}  // namespace vonde
