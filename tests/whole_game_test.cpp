// Whole games from the start-up to the last screen, fed by the headless runner's scripts in
// tests/scripts. Set VONDE_SHOTS to a folder to keep each game's screenshots and dumps there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "run_exe.h"
#include "program/entry.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/runner.h"
#include "platform/system.h"
#include "program/reset.h"
#include "screen/pictures.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string SCRIPTS = std::string(VONDE_SOURCE_DIR) + "/tests/scripts/";

class WholeGame : public ::testing::Test {
 protected:
  fs::path out;
  bool keep = false;

  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const char* shots = std::getenv("VONDE_SHOTS");
    keep = shots && *shots;
    out = keep ? fs::path(shots) / name
               : fs::temp_directory_path() / ("vonde_game_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(out);
  }
  void TearDown() override {
    if (!keep) fs::remove_all(out);
  }

  // The program itself on a two-player 10 x 10 board with the built pictures.
  int run_program(const std::string& script, int seed, const std::string& extra = "") const {
    const std::string path = script[0] == '/' ? script : SCRIPTS + script;
    return test::run_exe("--headless --script " + path + " --out " + out.string() +
                         " --quick --players 2 --board 10 --seed " + std::to_string(seed) +
                         " --data-dir " VONDE_TEST_DATA_DIR + extra);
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
};

TEST_F(WholeGame, TheLastWizardStandingWins) {
  ASSERT_EQ(run_program("game_victory.txt", 3), 0) << "the script fits the game";
  EXPECT_TRUE(shots({"board", "death_window", "victory", "luck", "trees", "attacks", "strength",
                     "victor", "final"}));
  json end = dump("final");
  ASSERT_FALSE(end.is_discarded());
  EXPECT_EQ(end["isalive"], json({0, 1, 0, 0}));
  EXPECT_EQ(end["kills"], json({0, 1, 0, 0}));
  EXPECT_EQ(end["thisturn"], 25) << "24 rounds, and one more column for the charts";
  // One blow a round for Tarsel: rounds 1 to 24 in columns 0 to 23, nothing after.
  const json& blows = end["attack_history"][0];
  for (int j = 1; j < 24; ++j) EXPECT_EQ(blows[j], blows[0]) << j;
  EXPECT_GT(blows[0], 0);
  EXPECT_EQ(blows[24], 0);
  EXPECT_EQ(end["strength_history"][0][24], 0) << "Tarsel's slots are gone once he is buried";
}

// With --play-again (a window's default) the end asks "Play again? (Y/N)": Y opens the set-up
// screen with the same choices for a new game, N or Escape leave as before.
TEST_F(WholeGame, PlayAgainOpensTheSetUpScreenWithTheSameChoices) {
  std::ifstream in(SCRIPTS + "game_victory.txt");
  std::stringstream victory;
  victory << in.rdbuf();
  fs::create_directories(out);
  const fs::path again = out / "again.txt", leave = out / "leave.txt";
  std::ofstream(again) << victory.str() << "shot asked\nkey y\nwait 500\nshot setup\ndump setup\n";
  std::ofstream(leave) << victory.str() << "key esc\n";

  EXPECT_EQ(run_program(again.string(), 3, " --play-again Ann Bo"), 3) << "the script ends there";
  ASSERT_TRUE(shots({"asked", "setup"}));
  json setup = dump("setup");
  ASSERT_FALSE(setup.is_discarded());
  EXPECT_EQ(setup["players"], 2);
  EXPECT_EQ(setup["width"], 10);
  EXPECT_EQ(setup["pname"], json({"Ann", "Bo", "Quennit", "Dravik"}));
  EXPECT_EQ(setup["thisturn"], 0) << "a new game";

  EXPECT_EQ(run_program(leave.string(), 3, " --play-again"), 0) << "Escape is no";
  EXPECT_EQ(run_program("game_victory.txt", 3, " --play-again"), 3) << "waits for an answer";
  EXPECT_EQ(run_program("game_victory.txt", 3), 0) << "without it the game ends as it did";
}

TEST_F(WholeGame, AGameLongerThanTheHistoriesEndsWithinThem) {
  ASSERT_EQ(run_program("game_long.txt", 5), 0) << "the script fits the game";
  EXPECT_TRUE(shots({"death_window", "victory", "luck", "trees", "attacks", "strength", "victor"}));
  json end = dump("final");
  ASSERT_FALSE(end.is_discarded());
  EXPECT_EQ(end["isalive"], json({1, 0, 0, 0}));
  EXPECT_EQ(end["thisturn"], 77);
  // Every column holds exactly one round's blow: the first fifty were recorded, no more.
  for (int p = 0; p < 2; ++p) {
    const json& blows = end["attack_history"][p];
    ASSERT_EQ(blows.size(), size_t(HISTORY_ROUNDS));
    EXPECT_GT(blows[0], 0);
    for (int j = 1; j < HISTORY_ROUNDS; ++j) EXPECT_EQ(blows[j], blows[0]) << p << " " << j;
  }
}

// The same duel, but at the start of round 12 both wizards are set down beside a mirkwood,
// defenceless; it takes them both in the pass after that round, and the next pass buries them
// both. The scene needs the game in this process, so the runner is called directly.
TEST_F(WholeGame, WhenEveryWizardDiesItIsLunacy) {
  struct Scene {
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
      if (set || thisturn != 11 || curpla != 0 || curmon != 0 || moves != mon[0][0].mmoves) return;
      set = true;
      sq[7][2] = {LAND_MIRKWOODS, NOBODY, 0, NOBODY};
      set_down(0, 6, 2);
      set_down(1, 8, 2);
    }
  };

  reset_game();
  LaunchOptions& o = launch_options();
  o = LaunchOptions{};
  o.quick = true;
  o.players = 2;
  o.board_w = o.board_h = 10;
  const std::string old_dir = data_dir();
  set_data_dir(VONDE_TEST_DATA_DIR);
  force_seed(5);
  char program[] = "vonde";
  char* argv[] = {program, nullptr};
  ::testing::internal::CaptureStdout();
  const int status = run_headless({SCRIPTS + "game_lunacy.txt", out.string()}, [&] {
    // The scene is set at an idle step, before the script gives that step's event.
    HeadlessBackend& hb = dynamic_cast<HeadlessBackend&>(backend());
    hb.on_idle = [scene = Scene{}]() mutable { scene(); };
    game_entry(1, argv);
  });
  ::testing::internal::GetCapturedStdout();
  json end = dump("final");
  release_pictures();
  set_data_dir(old_dir);
  clear_forced_seed();
  launch_options() = LaunchOptions{};
  reset_game();

  ASSERT_EQ(status, 0) << "the script fits the game";
  EXPECT_TRUE(shots({"devoured", "death_window_0", "death_window_1", "lunacy", "luck", "trees",
                     "attacks", "strength"}));
  ASSERT_FALSE(end.is_discarded());
  EXPECT_EQ(end["isalive"], json({0, 0, 0, 0}));
  EXPECT_EQ(end["thisturn"], 14);
  EXPECT_EQ(end["attack_history"][NATURE][12], 2 * (3 + 5) * 3) << "nature's two contests";
  EXPECT_EQ(end["attack_history"][0][11], 0) << "nobody struck in round 12";
}

}  // namespace
}  // namespace vonde
