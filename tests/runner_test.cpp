/*
 * Drives scripted runs without a window and checks what comes out: the exit status, the text on
 * stderr and the files in the output folder. The fixture's run() puts a script on disk and takes a
 * lambda for the game; events reach that lambda as it calls idle_step() or getch(), on a clock
 * that moves with the game and not with real time. Status 3 means the script ran out, 4 that an
 * event was not taken, 2 that the script or output folder was refused; a game that leaves by
 * itself gives its own status. The Script tests call the parser alone, and the last two Runner
 * tests start the built program.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_exe.h"
#include "test_support.h"
#include "core/random.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/runner.h"
#include "platform/script.h"
#include "platform/system.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

using test::slurp;

// Pixels are packed three bytes each, row after row with no padding, so at() finds (10, 20) in a
// 640-wide image at byte (20 * 640 + 10) * 3. It does not check its bounds: x and y must lie
// inside the picture.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  std::array<int, 3> at(int x, int y) const {
    size_t i = (size_t(y) * w + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Gives false when the file can't be opened or decoded; w and h are set only on success, so
// callers must check the result before using img.
bool read_png(const fs::path& p, Image& img) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, p.c_str())) return false;
  // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
  // Whatever the file holds is converted to 8-bit RGB.
  png.format = PNG_FORMAT_RGB;
  img.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) return false;
  img.w = int(png.width);
  img.h = int(png.height);
  return true;
}

// A fresh folder per test, holding the script and the output folder.
class Runner : public ::testing::Test {
 protected:
  fs::path dir;
  std::string err;

  void SetUp() override {
    // The test name and process id keep tests that run at the same time in separate processes out
    // of each other's folders.
    dir = fs::temp_directory_path() /
          ("vonde_runner_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The dumper outlives a single run, so it is cleared before and after each test; one left
    // behind would hold a lambda of another test and change its final.json.
    set_state_dumper(nullptr);
  }
  void TearDown() override {
    set_state_dumper(nullptr);
    fs::remove_all(dir);
  }

  std::string script_path() const { return (dir / "script.txt").string(); }
  fs::path out() const { return dir / "out"; }

  // Runs `game` against `script` and leaves what was written to stderr in `err`, replacing the
  // text of the run before. It does not empty out(), so a test that runs more than once and looks
  // for files must remove that folder itself.
  int run(const std::string& script, const std::function<void()>& game) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the runner opens it.
    std::ofstream(script_path()) << script;
    ::testing::internal::CaptureStderr();
    int status = run_headless({script_path(), out().string()}, game);
    err = ::testing::internal::GetCapturedStderr();
    return status;
  }
};

// The cast is unchecked: call this only while the headless backend is the current one, as it is
// inside a game lambda given to run().
HeadlessBackend& headless() { return static_cast<HeadlessBackend&>(backend()); }

TEST_F(Runner, DeliversKeysInOrderAndEndsWith3WhenTheScriptRunsOut) {
  // Results are gathered in locals and compared after run(), since a game that idles until the
  // script runs out never gets past its last loop.
  std::vector<int> got;
  // Six events make seven keys, because "type bc" gives two; the comment and the blank line give
  // none.
  int status = run("# names and keys\nkey a\n\ntype bc\nkey enter\nkey space\nkey esc\nkey backspace\n",
                   [&] {
                     for (int i = 0; i < 7; ++i) got.push_back(getch());
                     for (;;) idle_step();
                   });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(got, (std::vector<int>{'a', 'b', 'c', 13, ' ', 27, 8}));
  EXPECT_TRUE(fs::exists(out() / "final.png"));
  EXPECT_TRUE(fs::exists(out() / "final.json"));
  EXPECT_TRUE(fs::exists(out() / "sound.log"));
  EXPECT_EQ(input_source(), nullptr) << "the runner must unhook its script";
}

TEST_F(Runner, NextKeyWaitsUntilThePreviousHasBeenRead) {
  std::vector<size_t> buffered;
  std::vector<int> got;
  // Five steps without a read must leave one key in the buffer, not two. After getch() takes 'a',
  // kbhit() still gives 0, and the second getch() has to let idle steps pass by itself until 'b'
  // arrives.
  int status = run("key a\nkey b\n", [&] {
    for (int i = 0; i < 5; ++i) {
      idle_step();
      buffered.push_back(input().keys.size());
    }
    got.push_back(getch());
    bool at_once = kbhit();  // 'b' comes at the next idle step, not before
    got.push_back(at_once);
    got.push_back(getch());
    for (;;) idle_step();
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(buffered, (std::vector<size_t>{1, 1, 1, 1, 1}));
  EXPECT_EQ(got, (std::vector<int>{'a', 0, 'b'}));
}

TEST_F(Runner, PressIsConsumedOnlyOnceAQueryHasCountedIt) {
  std::vector<int> seen;
  int status = run("click 100 50\nrclick 200 60\nkey x\n", [&] {
    int x, y;
    for (int i = 0; i < 3; ++i) idle_step();  // nobody asks: the right click must not come
    mousedrv::position(x, y);
    // The counter is read directly here because mousedrv::presses(1) would be a query, and a query
    // is what takes a press.
    seen.insert(seen.end(), {x, y, input().press_count[1]});
    seen.push_back(mousedrv::presses(0));
    // The left press was counted just above, so this step may start the right click, but it only
    // moves the pointer to (200, 60). The press follows in the next step, and the key only after
    // presses(1) has returned 1.
    idle_step();
    mousedrv::position(x, y);
    seen.insert(seen.end(), {x, y, mousedrv::presses(0), kbhit()});
    seen.push_back(mousedrv::presses(1));  // moved, pressed one step later
    idle_step();
    seen.push_back(mousedrv::presses(1));
    idle_step();
    seen.push_back(getch());
    for (;;) idle_step();
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(seen, (std::vector<int>{100, 50, 0, 1, 200, 60, 0, 0, 0, 1, 'x'}));
}

TEST_F(Runner, AClickPressesWhereALoopThatReadsTheButtonsFirstHasSeenThePointer) {
  // Like the spell list: each pass acts on a press at the row the pointer showed last time.
  for (const char* line : {"click 100 50\n", "rclick 100 50\n"}) {
    SCOPED_TRACE(line);
    int row = -1, pressed_at = -1;
    int status = run(line, [&] {
      mousedrv::reset();
      for (;;) {
        idle_step();
        // Buttons are asked before the position, so `row` is from the pass before. Were the move
        // and the press to come in one step, the first pass would act on row -1; with the press a
        // step later, it acts on 50.
        if (mousedrv::presses(0) || mousedrv::presses(1)) {
          pressed_at = row;
          for (;;) idle_step();
        }
        int x;
        mousedrv::position(x, row);
      }
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(pressed_at, 50);
  }
}

TEST_F(Runner, MovesTakeEffectAtOnceConfinedAndTheNextEventFollowsInTheSameStep) {
  int x = -1, y = -1;
  bool key_there = false;
  uint64_t steps = 0;
  int status = run("move 10 20\nmove 700 500\nkey k\n", [&] {
    // The limits must be in place before the first idle step, as both moves are carried out in it.
    // The second, to (700, 500), is then held at (300, 200).
    mousedrv::reset();
    mousedrv::set_hlimits(0, 300);
    mousedrv::set_vlimits(0, 200);
    idle_step();
    steps = headless().idle_steps;
    mousedrv::position(x, y);
    key_there = kbhit();
    // Takes the key so that the script can run out with status 3; left in the buffer, it would end
    // the run with 4.
    getch();
    for (;;) idle_step();
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(steps, 1u);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_TRUE(key_there);
}

TEST_F(Runner, WaitEndsOnceItsTimeHasPassedOnTheVirtualClock) {
  // Delivered at the first step (16 ms): over at the first step at or past 116 ms.
  uint64_t key_at = 0;
  int status = run("wait 100\nkey a\n", [&] {
    while (!kbhit()) idle_step();
    key_at = now_ms();
    getch();
    for (;;) idle_step();
  });
  EXPECT_EQ(status, 3);
  EXPECT_GE(key_at, 116u);
  // The end of a wait is noticed only at an idle step, so the key may come up to one frame late,
  // but not a whole frame.
  EXPECT_LT(key_at, 116u + HeadlessBackend::FRAME_MS);

  // Time spent in delays counts too.
  bool after_delay = false;
  status = run("wait 100\nkey a\n", [&] {
    idle_step();
    // The wait starts in the step before this and needs 100 ms; the delay moves the clock on by
    // 500, so the next step both ends the wait and delivers the key.
    delay(500);
    idle_step();
    after_delay = kbhit();
    getch();
    for (;;) idle_step();
  });
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(after_delay);
}

TEST_F(Runner, ShotsAndDumpsAreWrittenWhenReachedAndAgainAtTheEnd) {
  set_state_dumper([] { return std::string(R"({"turn":3,"names":["ann","bo"]})"); });
  int status = run("shot early\ndump state\nkey a\n", [&] {
    // Palette values run from 0 to 63 and are stretched to 0 to 255 in the picture: 63 becomes 255
    // and 21 becomes 85.
    screen().palette[5] = {63, 0, 21};
    screen().pixels[20 * SCREEN_W + 10] = 5;
    idle_step();
    getch();
    // Changed after the early shot is written and with the pixel left alone, so the two pictures
    // differ only if each uses the palette of its own moment.
    screen().palette[5] = {0, 63, 0};
    for (;;) idle_step();
  });
  EXPECT_EQ(status, 3);

  Image early, final;
  ASSERT_TRUE(read_png(out() / "early.png", early));
  ASSERT_TRUE(read_png(out() / "final.png", final));
  EXPECT_EQ(early.w, SCREEN_W);
  EXPECT_EQ(early.h, SCREEN_H);
  EXPECT_EQ(early.at(10, 20), (std::array<int, 3>{255, 0, 85}));
  EXPECT_EQ(final.at(10, 20), (std::array<int, 3>{0, 255, 0}));

  const auto want = nlohmann::json::parse(R"({"turn":3,"names":["ann","bo"]})");
  const std::string dumped = slurp(out() / "state.json");
  // Compared as parsed values, so that the order of members and the spacing don't matter; the
  // layout has its own check below.
  EXPECT_EQ(nlohmann::json::parse(dumped), want);
  EXPECT_NE(dumped.find("\n  \"names\""), std::string::npos) << "pretty-printed: " << dumped;
  EXPECT_EQ(nlohmann::json::parse(slurp(out() / "final.json")), want);
}

TEST_F(Runner, DumpThatIsNotJsonIsWrittenAsGiven) {
  set_state_dumper([] { return std::string("not json {"); });
  EXPECT_EQ(run("dump raw\n", [] { for (;;) idle_step(); }), 3);
  // The text is kept as it is except for the newline added at its end.
  EXPECT_EQ(slurp(out() / "raw.json"), "not json {\n");
}

TEST_F(Runner, TheGamesOwnWayOutGivesItsStatusAndTheFinalFiles) {
  struct Case {
    const char* what;
    std::function<void()> game;
    int status;
  };
  // "key b" is still undelivered when each game ends, which must not affect the status. A game
  // function that simply returns counts as status 0.
  const Case cases[] = {
      {"exit 7 after a key", [] { getch(); program_exit(7); }, 7},
      {"exit 0 before any idle step", [] { program_exit(0); }, 0},
      {"returns", [] { getch(); }, 0},
  };
  for (const Case& c : cases) {
    // Without this, files from the case before would satisfy the checks below.
    fs::remove_all(out());
    EXPECT_EQ(run("key a\nkey b\n", c.game), c.status) << c.what;
    EXPECT_TRUE(fs::exists(out() / "final.png")) << c.what;
    EXPECT_TRUE(fs::exists(out() / "final.json")) << c.what;
    EXPECT_TRUE(fs::exists(out() / "sound.log")) << c.what;
  }
}

TEST_F(Runner, EventNotTakenWithinAMinuteOfGameTimeEndsWith4NamingItsLine) {
  struct Case {
    const char* script;
    bool query_left;  // the game asks for left presses only
    int line;
  };
  const Case cases[] = {
      {"key a\n", false, 1},
      {"# a click nobody asks for\nwait 5\nclick 3 4\n", false, 3},
      {"rclick 3 4\n", true, 1},
  };
  for (const Case& c : cases) {
    uint64_t delivered = 0;
    int status = run(c.script, [&] {
      // Bounded, so a runner that never gives up shows as status 0, not a hang.
      for (int i = 0; i < 10000; ++i) {
        idle_step();
        if (c.query_left) mousedrv::presses(0);
        // Looks at the buffers directly, so noting the moment of delivery does not take the event.
        if (!delivered && (!input().keys.empty() || input().press_count[0] || input().press_count[1]))
          delivered = now_ms();
      }
    });
    EXPECT_EQ(status, 4) << c.script;
    const std::string where = script_path() + ":" + std::to_string(c.line) + ":";
    EXPECT_EQ(err.rfind(where, 0), 0u) << err;
    // The clock still stands where the run stopped, so it can be read after run() has returned.
    // The run must end after more than 60000 ms from delivery, and within two frames of that.
    EXPECT_GT(now_ms(), delivered + 60000) << c.script;
    EXPECT_LE(now_ms(), delivered + 60000 + 2 * HeadlessBackend::FRAME_MS) << c.script;
    EXPECT_TRUE(fs::exists(out() / "final.png"));
  }
}

TEST_F(Runner, MalformedLineGives2WithItsLineBeforeTheGameStarts) {
  const char* bad[] = {
      "jump 1 2",     "key",         "key ab",      "key a b",      "key tab",
      "type",         "type # only", "move 1",      "move 1 2 3",   "move a 2",
      "click 5",      "rclick 1 2x", "wait",        "wait -1",      "wait 1.5",
      "wait 99999999999", "wait 3600001", "shot", "shot a/b", "dump ..",  "dump x y",
      "Key a",        "type caf\xc3\xa9", "\x1b[2J\x1b]0;title\x07", "key \x1b", "key \r\x0b",
  };
  for (const char* line : bad) {
    bool started = false;
    int status = run(std::string("# header\n\nkey a\n") + line + "\nkey b\n", [&] { started = true; });
    EXPECT_EQ(status, 2) << line;
    EXPECT_FALSE(started) << line;
    EXPECT_EQ(err.rfind(script_path() + ":4: ", 0), 0u) << line << " -> " << err;
    // One line, and nothing in it a terminal would act on.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Where char is signed, bytes from 0x80 up are negative and are counted too, so the message
    // must not repeat the raw bytes of the "type caf" line either.
    EXPECT_EQ(std::count_if(err.begin(), err.end(), [](char c) { return (c < 32 && c != '\n') || c == 127; }), 0)
        << err;
  }
}

TEST_F(Runner, ScriptsAreBoundedPerLineAndInAllWithALineNamed) {
  // "type " takes 5 bytes, so the whole line is exactly SCRIPT_MAX_LINE long, without its newline.
  const std::string longest_type = "type " + std::string(SCRIPT_MAX_LINE - 5, 'x');
  struct Case {
    const char* what;
    std::string script;
    int line;  // 0: the script is good
  };
  // In the last case every line is a single newline byte, so line SCRIPT_MAX_BYTES + 1 holds the
  // first byte over the limit, and that is the line to be named.
  const Case cases[] = {
      {"a line of the longest length", "key a\n" + longest_type + "\n", 0},
      {"one byte more", "key a\n" + longest_type + "x\n", 2},
      {"a line that never ends", "key a\n" + std::string(3 * SCRIPT_MAX_LINE, 'z'), 2},
      {"many short lines past the size", std::string(SCRIPT_MAX_BYTES + 2, '\n'), int(SCRIPT_MAX_BYTES) + 1},
  };
  for (const Case& c : cases) {
    bool started = false;
    int status = run(c.script, [&] {
      started = true;
      program_exit(0);
    });
    if (c.line == 0) {
      EXPECT_EQ(status, 0) << c.what << ": " << err;
      EXPECT_TRUE(started) << c.what;
      continue;
    }
    EXPECT_EQ(status, 2) << c.what;
    EXPECT_FALSE(started) << c.what;
    EXPECT_EQ(err.rfind(script_path() + ":" + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << err.substr(0, 200);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what;
    // Keeps the message from repeating the overlong line.
    EXPECT_LT(err.size(), 200u) << c.what;
  }
}

TEST_F(Runner, TypeLineIsHeldOnceAndTypedInOrder) {
  // Each key of a long line used to keep a copy of the whole line: 40,000 keys, 1.6 GB.
  std::string text;
  for (int i = 0; i < 40000; ++i) text += char('a' + i % 26);
  std::istringstream in("type " + text + "\nkey enter\n");
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(parse_script(in, "s", events, error)) << error;
  size_t held = 0;
  // Capacity is summed, not size, because it is the memory really held. The limit of twice the
  // text leaves room for a string's spare capacity but not for a second full copy.
  for (const ScriptEvent& e : events) held += e.text.capacity();
  EXPECT_LT(held, 2 * text.size());

  std::string got;
  int status = run("type " + text + "\nkey enter\n", [&] {
    // The Enter key (13) marks the end of the typed text and is not added to `got`.
    for (int k; (k = getch()) != 13;) got += char(k);
    program_exit(0);
  });
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(got, text);
}

TEST_F(Runner, WaitRunsAsLongAsItSays) {
  // Longer than the minute an event may go untaken: a wait is taken by time passing.
  uint64_t key_at = 0;
  int status = run("wait 150000\nkey a\n", [&] {
    while (!kbhit()) idle_step();
    key_at = now_ms();
    getch();
    for (;;) idle_step();
  });
  EXPECT_EQ(status, 3) << err;
  EXPECT_GE(key_at, 150000u);
  // One frame is allowed for the step that starts the wait and one for the step that notices its
  // end.
  EXPECT_LT(key_at, 150000u + 2 * HeadlessBackend::FRAME_MS);
}

TEST_F(Runner, UnreadableScriptOrUnusableOutputFolderGives2) {
  bool started = false;
  auto game = [&] { started = true; };

  ::testing::internal::CaptureStderr();
  // run_headless() is called directly, since run() would write a script and use out() each time.
  // One capture spans the four failures, so the count of 4 below means one line of message for
  // each.
  EXPECT_EQ(run_headless({(dir / "missing.txt").string(), out().string()}, game), 2);
  EXPECT_EQ(run_headless({dir.string(), out().string()}, game), 2);  // a folder, not a file
  std::ofstream(script_path()) << "key a\n";
  std::ofstream(dir / "plain") << "x";
  EXPECT_EQ(run_headless({script_path(), (dir / "plain").string()}, game), 2);
  // The parent of this path is a plain file, so the folder can't be created.
  EXPECT_EQ(run_headless({script_path(), (dir / "plain" / "sub").string()}, game), 2);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;

  // A missing folder, however deep, is made.
  EXPECT_EQ(run_headless({script_path(), (dir / "a" / "b" / "c").string()}, [] { program_exit(0); }), 0);
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "c" / "final.png"));
}

TEST_F(Runner, SoundLogHasOneLinePerSpeakerChange) {
  // Times are in milliseconds from the start of the run: 440 at 0, 880 at 100 + 50 = 150, silence
  // at 175. Repeating 880 or nosound() adds no line. Status 0 shows that the game reached
  // program_exit(), so the empty script did not end the run during a delay.
  int status = run("", [] {
    sound(440);
    delay(100);
    sound(18);  // ignored: 440 goes on
    delay(50);
    sound(880);
    sound(880);
    delay(25);
    nosound();
    delay(10);
    nosound();
    program_exit(0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(slurp(out() / "sound.log"), "0 440\n150 880\n175 0\n");
}

TEST_F(Runner, HeadlessRunsAreReproducibleWithOrWithoutASeed) {
  // Each call is a whole new run, so equal results show that nothing carries over from the run
  // before.
  auto first_values = [&] {
    std::vector<int> v;
    run("", [&] {
      randomize();
      for (int i = 0; i < 3; ++i) v.push_back(random_value());
      program_exit(0);
    });
    return v;
  };
  force_seed(1);
  EXPECT_EQ(first_values(), (std::vector<int>{16838, 5758, 10113}));
  // A forced seed stays in force across runs, so it is cleared here; otherwise the last check,
  // that an unseeded run gives other numbers than seed 1, would fail, and later tests in the
  // process would be seeded.
  clear_forced_seed();
  // The headless clock gives the same time of day every run.
  std::vector<int> a = first_values();
  EXPECT_EQ(first_values(), a);
  EXPECT_NE(a, (std::vector<int>{16838, 5758, 10113}));
}

// --- the script parser on its own: what good lines turn into

std::string describe(const std::vector<ScriptEvent>& events) {
  std::string s;
  for (const ScriptEvent& e : events) {
    // Events are joined with ", ", and no events give an empty string, which is what comment-only
    // lines are expected to yield. The kind decides which members of an event are read.
    if (!s.empty()) s += ", ";
    switch (e.kind) {
      case ScriptEvent::KEY: s += "key " + std::to_string(e.key); break;
      case ScriptEvent::TYPE: s += "type " + e.text; break;
      case ScriptEvent::MOVE: s += "move " + std::to_string(e.x) + " " + std::to_string(e.y); break;
      case ScriptEvent::CLICK: s += "click " + std::to_string(e.x) + " " + std::to_string(e.y); break;
      case ScriptEvent::RCLICK: s += "rclick " + std::to_string(e.x) + " " + std::to_string(e.y); break;
      case ScriptEvent::WAIT: s += "wait " + std::to_string(e.ms); break;
      case ScriptEvent::SHOT: s += "shot " + e.text; break;
      case ScriptEvent::DUMP: s += "dump " + e.text; break;
    }
  }
  return s;
}

TEST(Script, GoodLines) {
  // A '#' opens a comment at the start of a line or after white space, but not inside a word
  // ("a#b") nor as the key itself ("key #" is 35). "move -5 700" is accepted as written: the
  // parser does not confine positions to the screen.
  const std::pair<const char*, const char*> cases[] = {
      {"key #", "key 35"},
      {"key a   # press a", "key 97"},
      {"key Q", "key 81"},
      {"key space", "key 32"},
      {"key enter", "key 13"},
      {"key backspace", "key 8"},
      {"key esc", "key 27"},
      {"type a#b # then a comment", "type a#b"},
      {"type hi yo", "type hi yo"},
      {"  wait 250\t# tab before the comment", "wait 250"},
      {"wait 0", "wait 0"},
      {"move -5 700", "move -5 700"},
      {"click 1 2\r", "click 1 2"},
      {"rclick\t3   4", "rclick 3 4"},
      {"shot board-1.a", "shot board-1.a"},
      {"dump after_move", "dump after_move"},
      {"   # only a comment", ""},
      {"", ""},
  };
  for (const auto& [line, want] : cases) {
    std::istringstream in(line);
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(parse_script(in, "s", events, error)) << line << ": " << error;
    EXPECT_EQ(describe(events), want) << line;
  }
}

TEST(Script, EveryEventKeepsItsLine) {
  std::istringstream in("# start\nkey a\n\ntype xy\r\nwait 5\n");
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(parse_script(in, "s", events, error));
  std::vector<int> lines;
  for (const ScriptEvent& e : events) lines.push_back(e.line);
  // Comments and blank lines are counted though they make no event, and "\r\n" ends one line, not
  // two.
  EXPECT_EQ(lines, (std::vector<int>{2, 4, 5}));
}

// --- the real program, end to end

// SDL and its libraries are loaded only for a window: a headless run never loads them, and a
// windowed start loads the window's module and SDL with it (which, with no display, says so).
TEST_F(Runner, OnlyAWindowedStartLoadsSdl) {
  struct Case {
    std::string args;
    bool sdl;
    const char* says;
  } cases[] = {
      {"--headless --script " VONDE_SOURCE_DIR "/tests/scripts/look.txt --out " + out().string(), false, ""},
      {"", true, "cannot open a window: no display found"},
  };
  for (const Case& c : cases) {
    std::string output;
    // LD_DEBUG=libs makes the dynamic loader report the libraries it looks for on stderr, which
    // run_exe() adds to `output`. With both display variables unset, the windowed start fails with
    // a message instead of opening a window and waiting.
    test::run_exe(c.args + " --seed 1 --quick --data-dir " VONDE_TEST_DATA_DIR " </dev/null", output,
                  "-u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs ");
    SCOPED_TRACE(c.args);
    // Guards the check below: with no report at all, the absence of libSDL2 would prove nothing.
    EXPECT_NE(output.find("libpng"), std::string::npos) << "the loader's own report is missing";
    EXPECT_EQ(output.find("libSDL2") != std::string::npos, c.sdl);
    EXPECT_NE(output.find(c.says), std::string::npos) << c.says;
  }
}

TEST_F(Runner, ExecutableRunsHeadlessEndToEnd) {
  std::string output;
  int status = test::run_exe("--headless --script " VONDE_SOURCE_DIR "/tests/scripts/look.txt --out " + out().string() +
                           " --seed 1 --quick --data-dir " VONDE_TEST_DATA_DIR,
                       output);
  // Whatever the game does, the run ends through the runner: by the game's own way out, with
  // its status, or at an idle step once the script ran out (3). Not by a signal, not with the
  // statuses of a refused script (2) or an event the game never took (4).
  EXPECT_GE(status, 0) << output;
  EXPECT_NE(status, 2) << output;
  EXPECT_NE(status, 4) << output;
  // A game that leaves by itself may do so before the script's shot, so start.png is required only
  // when the script was used up.
  if (status == 3) {
    EXPECT_TRUE(fs::exists(out() / "start.png"));
  }
  Image final;
  ASSERT_TRUE(read_png(out() / "final.png", final));
  EXPECT_EQ(final.w, SCREEN_W);
  EXPECT_EQ(final.h, SCREEN_H);
  // With exceptions turned off, the parser marks bad input as discarded, so broken JSON fails this
  // check instead of throwing out of the test.
  EXPECT_FALSE(nlohmann::json::parse(slurp(out() / "final.json"), nullptr, false).is_discarded());
  EXPECT_TRUE(fs::exists(out() / "sound.log"));

  // A malformed script stops the program before the game, naming the line.
  std::ofstream(script_path()) << "wait 10\nclick 1\n";
  // run_exe() adds to `output`, so text from the run before has to be removed first.
  output.clear();
  EXPECT_EQ(test::run_exe("--headless --script " + script_path() + " --out " + out().string(), output), 2);
  EXPECT_NE(output.find(script_path() + ":2: "), std::string::npos) << output;

  // So does a device that never ends, with its line and no more memory than a line.
  output.clear();
  EXPECT_EQ(test::run_exe("--headless --script /dev/zero --out " + out().string(), output), 2);
  EXPECT_EQ(output.rfind("/dev/zero:1: ", 0), 0u) << output.substr(0, 200);
}

}  // namespace
}  // namespace vonde
