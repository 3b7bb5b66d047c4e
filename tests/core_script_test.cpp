/*
 * Runs the game executable headless on a script and checks what it leaves behind: the exit status,
 * the printed text and the JSON dumps of the game state. A test calls play first, because dump
 * only reads files which that run wrote under out, and output holds the text of the run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "game_fixture.h"
#include "run_exe.h"

namespace vonde {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class CoreScript : public ::testing::Test {
 protected:
  test::BlankPictures pictures{"script"};
  fs::path out = pictures.dir / "out";
  std::string output;

  int play(const std::string& script, const std::string& args) {
    return test::run_exe("--headless --script " VONDE_SOURCE_DIR "/tests/scripts/" + script +
                             " --out " + out.string() + " --quick --seed 5 --data-dir " +
                             pictures.dir.string() + " " + args,
                         output);
  }
  // The parse has exceptions switched off, so a missing or broken file comes back as a discarded
  // value, which a test can check with is_discarded.
  json dump(const std::string& name) {
    std::ifstream f(out / (name + ".json"));
    return json::parse(f, nullptr, false);
  }
};

TEST_F(CoreScript, TurnsCommandLineAndClicks) {
  ASSERT_EQ(play("core_turns.txt", "Ann -noslide Bob Cy"), 3) << output;
  EXPECT_EQ(output, "Checking mouse...\nstill doing it\nhow long?\nChecking screen...\n");

  json start = dump("start");
  // The -noslide switch is taken out from between the names: three names remain, so players is 3,
  // and Dravik fills the fourth place without being alive.
  EXPECT_EQ(start["pname"], json({"Ann", "Bob", "Cy", "Dravik"}));
  EXPECT_EQ(start["players"], 3);
  EXPECT_EQ(start["SLIDE"], 0);
  EXPECT_EQ(start["isalive"], json({1, 1, 1, 0}));

  struct Step {
    const char* dump;
    int curpla, curmon, moves, curx, cury;
  } steps[] = {
      {"start", 0, 0, 2, 4, 4},     {"after_nothing", 0, 0, 2, 4, 4},
      {"next_piece", 0, 0, 2, 4, 4}, {"new_turn", 0, 29, 2, 4, 4},
      {"player1", 1, 0, 2, 20, 20}, {"looking", 1, 0, 2, 22, 19},
      {"back", 1, 0, 2, 20, 20},    {"final", 1, 0, 2, 20, 20},
  };
  // Only the view shifts in "looking", from (20, 20) to (22, 19).
  for (const Step& s : steps) {
    json j = dump(s.dump);
    ASSERT_FALSE(j.is_discarded()) << s.dump;
    EXPECT_EQ(j["curpla"], s.curpla) << s.dump;
    EXPECT_EQ(j["curmon"], s.curmon) << s.dump;
    EXPECT_EQ(j["moves"], s.moves) << s.dump;
    EXPECT_EQ(j["curx"], s.curx) << s.dump;
    EXPECT_EQ(j["cury"], s.cury) << s.dump;
  }
}

TEST_F(CoreScript, QuitEndsWithZero) {
  EXPECT_EQ(play("core_quit.txt", ""), 0) << output;
  EXPECT_TRUE(fs::exists(out / "farewell.json")) << "waits for a key after the farewell";
  EXPECT_TRUE(fs::exists(out / "final.json"));
}

}  // namespace
}  // namespace vonde
