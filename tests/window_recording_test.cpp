// The program itself, as a player uses it: games played in the window (on an X server of the
// test's own, the input injected into the window) replay headless to the same end; the save
// of the turn's start survives a kill in the middle of a turn and resumes there; a damaged or
// foreign save is refused with one line and left as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/processes.h"
#include "platform/recording.h"
#include "run_exe.h"
#include "test_support.h"
#include "x_server.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool have(const char* tool) {
  ProgramSetup p;
  p.args = {"/bin/sh", "-c", std::string("command -v ") + tool};
  return run_program(p, 10s) == 0;
}

// The state as the game hashes it, from the pretty-printed final.json.
std::string compact_json(const std::string& pretty) {
  const auto j = nlohmann::json::parse(pretty, nullptr, false);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int last_turn(const Recording& r) {
  int t = 0;
  for (const RecordedLine& l : r.lines)
    if (l.kind == RecordedLine::TURN) t = l.number;
  return t;
}

class WindowGames : public ::testing::Test {
 protected:
  fs::path dir;
  std::unique_ptr<test::XServer> x;

  void SetUp() override {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool is needed (Debian package xdotool)";
    dir = test::fresh_folder("window_rec");
    x = std::make_unique<test::XServer>(dir);
    ASSERT_FALSE(x->display.empty()) << "Xvfb is needed (Debian package xvfb)";
  }
  void TearDown() override {
    x.reset();
    if (!dir.empty()) fs::remove_all(dir);
  }

  // xdotool with `words` (split at the spaces) on the test's display; what it printed goes to
  // `said` when given.
  int xdo(const std::string& words, std::string* said = nullptr) const {
    ProgramSetup p;
    p.args = {"xdotool"};
    std::istringstream in(words);
    for (std::string w; in >> w;) p.args.push_back(w);
    p.env = {"DISPLAY=" + x->display};
    if (said) p.out.kind = Stream::PIPE;
    return run_program(p, 10s, said);
  }
  // The game's window, once it is shown.
  std::string window() const {
    for (int i = 0; i < 500; ++i) {
      std::string w;
      if (xdo("search --onlyvisible --name ^vonde$", &w) == 0 && !w.empty()) return w.substr(0, w.find('\n'));
      std::this_thread::sleep_for(20ms);
    }
    return "";
  }
  // The program in the window, its saves in the test's folder.
  Child start(const std::vector<std::string>& args) const {
    ProgramSetup p;
    p.args = {VONDE_EXE, "--data-dir", VONDE_TEST_DATA_DIR};
    p.args.insert(p.args.end(), args.begin(), args.end());
    p.env = {"DISPLAY=" + x->display, "XDG_DATA_HOME=" + (dir / "data").string(), "SDL_AUDIODRIVER=dummy",
             "LSAN_OPTIONS=suppressions=" VONDE_SOURCE_DIR "/tools/lsan-suppressions.txt"};
    p.err = Stream::file((dir / "game.err").string());
    return Child(p);
  }
  std::string replayed(const std::string& args, int& status) const {
    std::string said;
    status = test::run_exe(args + " --data-dir " VONDE_TEST_DATA_DIR, said);
    return said;
  }
};

// 20 games, each with keys, pointer moves and clicks of both buttons given to the window by
// another client at a person's pace, then left with "!": each replays headless to the end the
// window recorded (the replay compares the final state's hash), and so does its final dump.
TEST_F(WindowGames, SlowTwentyPlayedInTheWindowReplayHeadlessToTheSameEnd) {
  std::mt19937 hand(5);
  const char* keys[] = {"space", "space", "1", "2", "3", "4", "6", "7", "8", "9", "s", "f", "t", "question", "Escape"};
  for (int g = 0; g < 20; ++g) {
    SCOPED_TRACE("game " + std::to_string(g));
    const fs::path rec = dir / ("g" + std::to_string(g) + ".rec");
    // One in four through the title and the set-up screen, the others straight in.
    std::vector<std::string> args{"--seed", std::to_string(100 + g), "--record", rec.string()};
    if (g % 4) args.insert(args.end(), {"--quick", "--players", std::to_string(2 + g % 3), "--board", "12"});
    Child game = start(args);
    ASSERT_TRUE(game.started());
    const std::string w = window();
    ASSERT_FALSE(w.empty()) << "no window (the X server " << (x->process.running() ? "runs" : "has gone") << "): "
                            << test::slurp(dir / "game.err") << test::slurp(dir / "xvfb.log");
    if (g % 4 == 0) {
      xdo("key --window " + w + " space");  // past "Prepare yourself..."
      std::this_thread::sleep_for(100ms);
      xdo("key --window " + w + " space");  // past the title
      std::this_thread::sleep_for(100ms);
      std::this_thread::sleep_for(100ms);
      // RANDOM PLAY with the choices shown: the pointer there first, as a hand would; a
      // second click in case the screen was still being drawn (else it looks at a square).
      xdo("mousemove --window " + w + " 55 420");
      for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(700ms);
        xdo("click 1");  // XTEST: at the pointer, as a hand clicks
      }
    }
    for (int i = 0; i < 25; ++i) {
      const int r = int(hand() % 10);
      if (r < 6)
        xdo("key --window " + w + " " + keys[hand() % std::size(keys)]);
      else
        xdo("mousemove --window " + w + " " + std::to_string(hand() % 640) + " " + std::to_string(hand() % 480) +
            (r < 9 ? " click " + std::to_string(r < 8 ? 1 : 3) : ""));
      std::this_thread::sleep_for(20ms);
    }
    // "!" leaves at once wherever the game waits for a command; where it waits for a square
    int status = -2;
    // (flying, shooting, a spell's target, a neighbouring square) a click, a digit or Escape
    // comes first.
    for (int i = 0; i < 100 && status == -2; ++i) {
      if (i % 5 == 0) xdo("key --window " + w + " exclam");
      if (i % 5 == 1)
        xdo("mousemove --window " + w + " " + std::to_string(hand() % 480) + " " + std::to_string(hand() % 480) +
            " click 1");
      if (i % 5 == 2) xdo("key --window " + w + " Escape");
      if (i % 5 == 3) xdo("key --window " + w + " space");
      if (i % 5 == 4) xdo("key --window " + w + " " + std::to_string(1 + hand() % 9));
      status = game.wait(250ms, false);
    }
    if (status == -2) game.kill();
    ASSERT_EQ(status, 0) << test::slurp(dir / "game.err");

    Recording r;
    std::string error;
    ASSERT_TRUE(read_recording(rec.string(), r, error)) << error;
    ASSERT_TRUE(r.complete()) << test::slurp(rec);
    const fs::path out = dir / ("o" + std::to_string(g));
    int st = -1;
    const std::string said = replayed("--headless --replay " + rec.string() + " --out " + out.string(), st);
    EXPECT_EQ(st, r.lines.back().number) << said;
    EXPECT_EQ(state_hash(compact_json(test::slurp(out / "final.json"))), r.lines.back().hash)
        << "the replay's final dump is the window game's";
  }
}

// Killed (SIGKILL) in the middle of a turn: the save holds the game to that turn's start, the
// automatic recording stops where the game was, and --resume hands the game over there.
TEST_F(WindowGames, AKillInTheMiddleOfATurnLeavesTheSaveOfThatTurnsStart) {
  Child game = start({"--quick", "--players", "2", "--board", "12", "--seed", "77"});
  ASSERT_TRUE(game.started());
  const std::string w = window();
  ASSERT_FALSE(w.empty()) << "no window (the X server " << (x->process.running() ? "runs" : "has gone") << "): "
                          << test::slurp(dir / "game.err") << test::slurp(dir / "xvfb.log");
  // Each creature passes and each pause goes on, for a few turns; then a step in a turn.
  for (int i = 0; i < 9; ++i) {
    xdo("key --window " + w + " space");
    std::this_thread::sleep_for(80ms);
  }
  xdo("key --window " + w + " 6");
  std::this_thread::sleep_for(300ms);
  game.signal(SIGKILL);
  ASSERT_EQ(game.wait(5s), -1) << "killed";

  const fs::path save = dir / "data" / "vonde" / "save.rec";
  Recording saved, recorded;
  std::string error;
  ASSERT_TRUE(read_recording(save.string(), saved, error)) << error;
  ASSERT_TRUE(saved.complete()) << "a save is whole";
  const fs::path folder = dir / "data" / "vonde" / "recordings";
  ASSERT_TRUE(fs::is_directory(folder));
  ASSERT_TRUE(read_recording(fs::directory_iterator(folder)->path().string(), recorded, error)) << error;
  EXPECT_FALSE(recorded.complete()) << "the killed game's recording stops where it was";
  EXPECT_GE(last_turn(saved), 2);
  EXPECT_EQ(last_turn(saved), last_turn(recorded)) << "saved at the start of the turn being played";

  // Resumed headless: the players take over at that turn, where an empty script runs out.
  const fs::path empty = dir / "empty.txt";
  test::write_file(empty, "");
  int st = -1;
  const std::string said = replayed("--headless --resume " + save.string() + " --script " + empty.string() +
                                        " --out " + (dir / "r").string(),
                                    st);
  EXPECT_EQ(st, 3) << said;
}

// A save the program cannot resume: one line naming the file and the line, status 2, and the
// file left as it was.
TEST(Saves, ADamagedOrForeignSaveIsRefusedAndKept) {
  const fs::path dir = test::fresh_folder("saves");
  const fs::path save = dir / "vonde" / "save.rec";
  fs::create_directories(save.parent_path());
  const std::string good = "vonde recording 1\nversion " VONDE_VERSION
                           "\nseed 5\noptions --quick\nargs\nevents\n3 key space\n9 turn 1\n"
                           "12 key space\n20 turn 2\n20 end saved\n";
  std::string other = good;
  other.replace(other.find(VONDE_VERSION), std::string(VONDE_VERSION).size(), "0.0.1");
  const std::string s = save.string();
  const struct {
    std::string text, error;
  } cases[] = {
      {good.substr(0, good.find("20 end")), s + ":10: the save ends early (damaged?)"},
      {good.substr(0, good.find("urn 2")), s + ":10: unknown event 't'"},
      {other, s + ":2: made by vonde 0.0.1; this is vonde " VONDE_VERSION},
      {"\x89PNG\r\n\x1a\n", s + ":1: not a vonde recording"},
      {"", s + ":1: not a vonde recording (empty)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    test::write_file(save, c.text);
    std::string said;
    // The person's own settings stay out of it: a line this version does not know is reported.
    const int st = test::run_exe("--resume", said,
                                 "XDG_DATA_HOME=" + dir.string() + " XDG_CONFIG_HOME=" + (dir / "config").string() + " ");
    EXPECT_EQ(st, 2);
    EXPECT_EQ(said, "vonde: " + c.error + "\n");
    EXPECT_EQ(test::slurp(save), c.text) << "left on disk as it was";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vonde
