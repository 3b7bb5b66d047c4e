// Whole games from the start-up to the last screen, fed by the headless runner's scripts in
// tests/scripts. The turn loop does not yet hand the digit keys to walking, so the test
// strikes for the wizards at the start of their turns (what the digit key towards the other
// wizard does); everything else is the game's own. Set VONDE_SHOTS to a folder to keep the
// screenshots and dumps of each game there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/entry.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/runner.h"
#include "platform/system.h"
#include "play/walking.h"
#include "screen/pictures.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// At the start of each wizard's turn, while both wizards live, the wizard strikes the other.
struct Duel {
  int turn = -1, player = -1;
  void operator()() {
    if (curmon != 0 || curpla > 1 || !isalive[0] || !isalive[1]) return;
    const monster& w = mon[curpla][0];
    const monster& foe = mon[1 - curpla][0];
    if (w.status != STATUS_REAL || foe.status != STATUS_REAL || moves != w.mmoves) return;
    if (thisturn == turn && curpla == player) return;
    turn = thisturn;
    player = curpla;
    sento(foe.x, foe.y);
  }
};

class WholeGame : public ::testing::Test {
 protected:
  fs::path out;
  bool keep = false;

  void SetUp() override {
    reset_game_state();
    LaunchOptions& o = launch_options();
    o = LaunchOptions{};
    o.quick = true;
    o.players = 2;
    o.board_w = o.board_h = 10;
    old_dir_ = data_dir();
    set_data_dir(VONDE_TEST_DATA_DIR);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const char* shots = std::getenv("VONDE_SHOTS");
    keep = shots && *shots;
    out = keep ? fs::path(shots) / name
               : fs::temp_directory_path() / ("vonde_game_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(out);
  }
  void TearDown() override {
    release_pictures();
    set_data_dir(old_dir_);
    clear_forced_seed();
    launch_options() = LaunchOptions{};
    reset_game_state();
    if (!keep) fs::remove_all(out);
  }

  // Plays the script with the game seeded by `seed`; `hook` sees every idle step first.
  int play(const std::string& script, uint32_t seed, std::function<void()> hook) {
    force_seed(seed);
    char program[] = "vonde";
    char* argv[] = {program, nullptr};
    ::testing::internal::CaptureStdout();
    int status = run_headless(
        {std::string(VONDE_SOURCE_DIR) + "/tests/scripts/" + script, out.string()}, [&] {
          HeadlessBackend& hb = dynamic_cast<HeadlessBackend&>(backend());
          std::function<void()> feed = hb.on_idle;
          hb.on_idle = [hook, feed] {
            hook();
            feed();
          };
          game_entry(1, argv);
        });
    ::testing::internal::GetCapturedStdout();
    return status;
  }

  json dump(const std::string& name) const {
    std::ifstream f(out / (name + ".json"));
    return json::parse(f, nullptr, false);
  }
  ::testing::AssertionResult shots(std::initializer_list<const char*> names) const {
    for (const char* n : names)
      if (!fs::exists(out / (std::string(n) + ".png")))
        return ::testing::AssertionFailure() << "no shot " << n;
    return ::testing::AssertionSuccess();
  }

 private:
  std::string old_dir_;
};

TEST_F(WholeGame, TheLastWizardStandingWins) {
  ASSERT_EQ(play("game_victory.txt", 3, Duel{}), 0) << "the script fits the game";
  EXPECT_TRUE(shots({"board", "death_window", "victory", "luck", "trees", "attacks", "strength",
                     "victor", "final"}));
  json end = dump("final");
  ASSERT_FALSE(end.is_discarded());
  EXPECT_EQ(end["isalive"], json({0, 1, 0, 0}));
  EXPECT_EQ(end["kills"][1], 1);
  EXPECT_EQ(end["thisturn"], 25) << "24 rounds, and one more column for the charts";
  // One blow a round for Tarsel, rounds 1 to 24 in columns 0 to 23.
  const int blow = (mon[0][0].attack + 5) * 3;
  for (int j = 0; j < 24; ++j) EXPECT_EQ(end["attack_history"][0][j], blow) << j;
  EXPECT_EQ(end["attack_history"][0][24], 0);
  EXPECT_EQ(end["strength_history"][0][24], 0) << "Tarsel's slots are gone once he is buried";
}

TEST_F(WholeGame, AGameLongerThanTheHistoriesEndsWithinThem) {
  ASSERT_EQ(play("game_long.txt", 5, Duel{}), 0) << "the script fits the game";
  EXPECT_TRUE(shots({"death_window", "victory", "luck", "trees", "attacks", "strength", "victor"}));
  json end = dump("final");
  EXPECT_EQ(end["isalive"], json({1, 0, 0, 0}));
  EXPECT_EQ(end["thisturn"], 77);
  // Every column holds exactly one round: the first fifty were recorded, the rest were not.
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(end["attack_history"][p].size(), size_t(HISTORY_ROUNDS));
    const int blow = (mon[p][0].attack + 5) * 3;
    for (int j = 0; j < HISTORY_ROUNDS; ++j) EXPECT_EQ(end["attack_history"][p][j], blow) << p << " " << j;
  }
}

// Both wizards are set down beside a mirkwood at the start of round 12; it takes them both in
// the pass after that round, and the next pass buries them both.
TEST_F(WholeGame, WhenEveryWizardDiesItIsLunacy) {
  struct Scene {
    Duel duel;
    bool set = false;
    static void set_down(int p, int x, int y) {
      monster& w = mon[p][0];
      sq[w.x][w.y].whatside = NOBODY;
      sq[w.x][w.y].whatmonster = 0;
      sq[x][y] = {LAND_GROUND, uint8_t(p), 0, NOBODY};
      w.x = uint8_t(x);
      w.y = uint8_t(y);
      w.defend = 0;
    }
    void operator()() {
      if (!set && thisturn == 11 && curpla == 0 && curmon == 0 && moves == mon[0][0].mmoves) {
        set = true;
        sq[7][2] = {LAND_MIRKWOODS, NOBODY, 0, NOBODY};
        set_down(0, 6, 2);
        set_down(1, 8, 2);
      }
      if (!set) duel();
    }
  };
  ASSERT_EQ(play("game_lunacy.txt", 5, Scene{}), 0) << "the script fits the game";
  EXPECT_TRUE(shots({"devoured", "death_window_0", "death_window_1", "lunacy", "luck", "trees",
                     "attacks", "strength"}));
  json end = dump("final");
  EXPECT_EQ(end["isalive"], json({0, 0, 0, 0}));
  EXPECT_EQ(end["thisturn"], 14);
  EXPECT_EQ(end["attack_history"][NATURE][12], 2 * (3 + 5) * 3) << "nature's two contests";
}

}  // namespace
}  // namespace vonde
