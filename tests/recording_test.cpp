// Whole games recorded and replayed in the test's own process: a replay ends in the recorded
// game's state byte for byte, whatever the clock does; a changed event is caught at the next
// round; a save resumes at the start of its turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "game_fixture.h"
#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"
#include "program/entry.h"
#include "program/state_dump.h"

namespace vonde {
namespace {

// A hand that presses anything, as the tests' random play does: keys of the game, clicks of
// both buttons anywhere and near the view's centre, pointer moves; it lets an event wait a
// while when the game has not taken the one before. It is an input source, so that its end
// (status 99) is the input's doing and the recording says "stop".
class Hand : public InputSource {
 public:
  Hand(uint32_t seed, int events) : rng_(seed), left_(events) {}
  void feed(InputSink& sink) override {
    if (test::input_waiting() && ++stalled_ < 30) return;
    stalled_ = 0;
    if (input().keys.size() > 40) program_exit(98);
    if (left_-- == 0) program_exit(99);
    std::uniform_int_distribution<int> pick(0, 99), col(0, 639), row(0, 479), near(192, 287);
    const int r = pick(rng_);
    auto key = [&](int k) { sink.take(InputEvent::key(k)); };
    auto click = [&](int x, int y, int b) {
      sink.take(InputEvent::move(x, y));
      sink.take(InputEvent::press(b));
    };
    if (r < 18) key(' ');
    else if (r < 40) key('1' + int(rng_() % 9));
    else if (r < 48) key('s');
    else if (r < 52) key("ft?"[rng_() % 3]);
    else if (r < 55) key(pick(rng_) < 4 ? 'Q' : "aYn\r\x1b"[rng_() % 5]);
    else if (r < 70) click(col(rng_), row(rng_), 0);
    else if (r < 84) click(near(rng_), near(rng_), 0);
    else if (r < 92) click(col(rng_), row(rng_), 1);
    else sink.take(InputEvent::move(col(rng_), row(rng_)));
  }

 private:
  std::mt19937 rng_;
  int left_;
  int stalled_ = 0;
};

struct Played {
  int status = -1;
  std::string state;      // state_json() at the end
  std::string recording;  // the whole recording, when one was made
  std::vector<std::string> turn_states;  // state_json() at each turn's start
  std::string resumed_state;             // at the turn a resume handed over
  std::string printed;                   // on either stream while the game ran
};

class Recorded : public ::testing::Test {
 protected:
  test::BlankPictures pictures{"recorded"};
  std::string old_dir;

  void SetUp() override { old_dir = data_dir(); }
  void TearDown() override {
    set_input_source(nullptr);
    release_pictures();
    set_data_dir(old_dir);
    clear_forced_seed();
    launch_options() = LaunchOptions{};
    reset_game_state();
  }

  // Runs the game under `setup` (the header's seed and options give the game); `source`, when
  // given, is in charge until a replay takes over.
  Played go(SessionSetup setup, InputSource* source, const std::string& dir = "") {
    release_pictures();
    reset_game_state();
    set_data_dir(dir.empty() ? pictures.dir.string() : dir);
    Played run;
    set_input_source(source);
    setup.on_end = [&run](const std::string& text) { run.recording = text; };
    setup.on_turn = [&run, also = setup.on_turn](int t) {
      run.turn_states.push_back(state_json());
      if (also) also(t);
    };
    setup.on_resumed = [&run] { run.resumed_state = state_json(); };
    run.status = test::run_session(std::move(setup), run.printed);
    run.state = state_json();
    set_input_source(nullptr);
    return run;
  }

  static SessionSetup played(uint32_t seed, const std::vector<std::string>& options) {
    SessionSetup s;
    s.header.version = VONDE_VERSION;
    s.header.seed = seed;
    s.header.options = options;
    return s;
  }

  static SessionSetup from(const std::string& text, SessionSetup::Mode mode) {
    SessionSetup s;
    s.mode = mode;
    s.replay_file = "game.rec";
    std::istringstream in(text);
    std::string error;
    EXPECT_TRUE(parse_recording(in, s.replay_file, s.replay, error)) << error;
    s.header = s.replay.header;
    return s;
  }

  // The save in `folder`, to be resumed.
  static SessionSetup resuming(const std::string& folder) {
    SessionSetup s;
    s.mode = SessionSetup::RESUME;
    s.replay_file = save_file(folder);
    std::string error;
    EXPECT_TRUE(read_resumable(s.replay_file, s.replay, error)) << error;
    s.header = s.replay.header;
    return s;
  }

  Played play(uint32_t seed, const std::vector<std::string>& options, int events, const std::string& dir = "") {
    use_headless();
    Hand hand(seed, events);
    return go(played(seed, options), &hand, dir);
  }

  Played replay(const std::string& text, bool check = true) {
    use_headless();
    SessionSetup s = from(text, SessionSetup::REPLAY);
    s.check = check;
    return go(std::move(s), nullptr);
  }
};

std::vector<std::string> board_options(int players, int w, int h) {
  return {"--quick", "--players", std::to_string(players), "--board",
          std::to_string(w) + "x" + std::to_string(h)};
}

// 200 games in ten shards of 20, so that they run side by side.
class RandomGames : public Recorded, public ::testing::WithParamInterface<int> {};

TEST_P(RandomGames, ReplayToTheSameState) {
  int stopped = 0, ended = 0;
  for (uint32_t g = 20 * GetParam(); g < 20u * (GetParam() + 1); ++g) {
    SCOPED_TRACE("game " + std::to_string(g));
    const int players = 2 + int(g % 3);
    const int side = 10 + int(g * 7 % 21);
    const Played a = play(1000 + g, board_options(players, side, 10 + int(g * 11 % 21)), 150);
    ASSERT_TRUE(a.status == 99 || a.status == 0) << a.status;
    (a.status == 99 ? stopped : ended)++;
    const Played b = replay(a.recording);
    ASSERT_EQ(b.status, a.status) << a.recording;
    ASSERT_EQ(b.state, a.state);
  }
  RecordProperty("stopped", stopped);
  RecordProperty("ended", ended);
}

INSTANTIATE_TEST_SUITE_P(TwoHundred, RandomGames, ::testing::Range(0, 10));

TEST_F(Recorded, GamesThroughTheTitleAndTheSetUpScreenReplayToo) {
  for (uint32_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE(seed);
    const Played a = play(seed, {}, 400, VONDE_TEST_DATA_DIR);
    const Played b = [&] {
      use_headless();
      SessionSetup s = from(a.recording, SessionSetup::REPLAY);
      return go(std::move(s), nullptr, VONDE_TEST_DATA_DIR);
    }();
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.state, a.state);
  }
}

// A back end whose clock runs otherwise: idle steps of 97 ms, pauses three times as long.
// Whatever the game draws while it waits must follow the steps, not the clock.
class OddClock : public HeadlessBackend {
 public:
  void idle() override {
    ++idle_steps;
    clock += 97;
    if (on_idle) on_idle();
  }
  void delay(unsigned ms) override { clock += 3 * ms + 1; }
};

TEST_F(Recorded, WhatTheGameDrawsWhileItWaitsFollowsTheStepsNotTheClock) {
  for (uint32_t seed : {21u, 22u}) {
    SCOPED_TRACE(seed);
    const Played a = play(seed, {}, 300, VONDE_TEST_DATA_DIR);
    set_backend(std::make_unique<OddClock>());
    const Played b = go(from(a.recording, SessionSetup::REPLAY), nullptr, VONDE_TEST_DATA_DIR);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.state, a.state);
  }
}

TEST_F(Recorded, AChangedEventIsCaughtAtTheNextRoundWithItsNumber) {
  const Played a = play(31, board_options(2, 12, 12), 400);
  Recording rec;
  {
    std::istringstream in(a.recording);
    std::string error;
    ASSERT_TRUE(parse_recording(in, "game.rec", rec, error)) << error;
  }
  // The first walking key whose change makes a different game (most keys change nothing
  // while a pause waits for any key).
  for (size_t i = 0; i < rec.lines.size(); ++i) {
    RecordedLine& l = rec.lines[i];
    if (l.kind != RecordedLine::EVENT || l.event.kind != InputEvent::KEY || l.event.code < '1' ||
        l.event.code > '9')
      continue;
    const int was = l.event.code;
    l.event.code = was == '6' ? '4' : '6';
    const std::string edited = recording_text(rec);
    if (replay(edited, false).state == a.state) {
      l.event.code = was;
      continue;
    }
    int next_round = -1, round_line = 0;
    for (size_t j = i; j < rec.lines.size() && next_round < 0; ++j)
      if (rec.lines[j].kind == RecordedLine::ROUND) {
        next_round = rec.lines[j].number;
        round_line = rec.lines[j].line;
      }
    ASSERT_GE(next_round, 0) << "a round follows the change";
    const Played b = replay(edited);
    EXPECT_EQ(b.status, REPLAY_LEFT_PATH);
    // Its last line, after what the game itself printed.
    const std::string last = b.printed.substr(b.printed.rfind('\n', b.printed.size() - 2) + 1);
    EXPECT_EQ(last, "game.rec:" + std::to_string(round_line) + ": round " + std::to_string(next_round) +
                        ": the replay left the recorded path (the state differs)\n");
    return;
  }
  FAIL() << "no walking key of the game changes it";
}

TEST_F(Recorded, AGameLeftInItsThirdRoundResumesAtTheStartOfThatTurn) {
  // A duel played until the third round's second turn has begun, then "Q" and a key: the
  // save holds the game to that turn's start.
  use_headless();
  struct Leave : InputSource {
    Hand hand{41, 100000};
    int turns = 0;
    int quit_at = 0;
    void feed(InputSink& sink) override {
      if (thisturn >= 3 && !quit_at) quit_at = turns;
      if (quit_at && turns > quit_at) {
        if (input().keys.empty()) sink.take(InputEvent::key('Q'));
        return;
      }
      hand.feed(sink);
    }
  } leave;
  SessionSetup s = played(41, board_options(2, 15, 15));
  const std::string folder = test::fresh_folder("save").string();
  s.save_folder = folder;
  s.on_turn = [&](int t) { leave.turns = t; };
  const Played a = go(std::move(s), &leave);
  ASSERT_EQ(a.status, 0);
  ASSERT_GT(leave.quit_at, 0) << "the game lasted into its third round";
  ASSERT_GE(a.turn_states.size(), 2u);

  // The save resumes with nobody's input at the start of the last turn begun.
  use_headless();
  SessionSetup r = resuming(folder);
  struct Nobody : InputSource {
    void feed(InputSink&) override { program_exit(99); }
  } nobody;
  const Played b = go(std::move(r), &nobody);
  EXPECT_EQ(b.resumed_state, a.turn_states.back());
  EXPECT_EQ(b.status, 99) << "nobody played on";
  std::filesystem::remove_all(folder);
}

// The lines of a recording that the game's input and course wrote (events, turns, rounds),
// without its header and its end.
std::vector<std::string> course_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  bool events = false;
  for (std::string l; std::getline(in, l);) {
    if (events && l.find(" end ") == std::string::npos) lines.push_back(l);
    events = events || l == "events";
  }
  return lines;
}

// A recording of a game with computer seats already holds the computer's events: a replay
// gives exactly those (recorded again, the course is the same line for line), and only a
// resumed game hands the seats back to the computer, which then plays on.
TEST_F(Recorded, ComputerSeatsActOnlyWhereThePlayersDo) {
  const std::string again = (test::fresh_folder("computer") / "again.rec").string();
  struct Case {
    const char* what;
    std::vector<std::string> computer;
    int events;  // of the person's hand; 0: no person
  };
  const Case cases[] = {
      {"a person and a computer", {"--computer", "2:novice"}, 300},
      {"computers alone, to the end", {"--computer", "1:novice,2:adept"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options = board_options(2, 12, 12);
    options.insert(options.end(), c.computer.begin(), c.computer.end());
    options.insert(options.end(), {"--pace", "fast"});
    use_headless();
    Hand hand(61, c.events);
    const Played a = go(played(61, options), c.events ? &hand : nullptr);
    ASSERT_FALSE(a.recording.empty());
    if (!c.events) {
      EXPECT_EQ(a.status, 0) << "the computers played the game to its end";
    }
    use_headless();
    SessionSetup s = from(a.recording, SessionSetup::REPLAY);
    s.record_file = again;
    const Played b = go(std::move(s), nullptr);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.state, a.state);
    EXPECT_EQ(course_of(b.recording), course_of(a.recording)) << "nothing given on top of the recording";
  }

  // Left with Q in the person's second turn, then resumed: the computer plays its
  // own turns from there on, each to its end.
  use_headless();
  struct Leave : InputSource {
    Hand hand{62, 100000};
    bool leaving = false;
    void feed(InputSink& sink) override {
      if (leaving) {
        if (input().keys.empty()) sink.take(InputEvent::key('Q'));
        return;
      }
      hand.feed(sink);
    }
  } leave;
  SessionSetup p = played(62, {"--quick", "--players", "2", "--board", "12x12", "--computer", "2:novice",
                               "--pace", "fast"});
  const std::string folder = test::fresh_folder("computer_save").string();
  p.save_folder = folder;
  p.on_turn = [&](int t) {
    if (t >= 3 && curpla == 0) leave.leaving = true;
  };
  const Played q = go(std::move(p), &leave);
  ASSERT_EQ(q.status, 0);
  ASSERT_TRUE(leave.leaving) << "the game reached the person's second turn";

  use_headless();
  SessionSetup r = resuming(folder);
  std::vector<int> whose;  // of each turn begun after the hand-over
  r.on_turn = [&](int) { whose.push_back(curpla); };
  Hand person(63, 300);
  const Played b = go(std::move(r), &person);
  EXPECT_EQ(b.resumed_state, q.turn_states.back());
  const auto computer = std::find(whose.begin(), whose.end(), 1);
  ASSERT_NE(computer, whose.end()) << "the computer's turn came";
  EXPECT_NE(std::find(computer, whose.end(), 0), whose.end()) << "and the computer ended it";
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(std::filesystem::path(again).parent_path());
}

// A seat handed to the computer in play (its player gone from an online game) is the
// computer's from the step of that line on: it plays the seat's turns to their end, and the
// recording with the line replays to the same game.
TEST_F(Recorded, ASeatHandedToTheComputerInPlayIsItsFromThatStepOn) {
  use_headless();
  struct HandOver : InputSource {
    Hand hand{64, 400};
    bool due = false, done = false;
    void feed(InputSink& sink) override {
      if (due && !done && curpla == 1) {
        sink.take(InputEvent::handed(2, "novice"));
        done = true;
        return;
      }
      hand.feed(sink);
    }
  } source;
  std::vector<std::string> options = board_options(2, 12, 12);
  options.insert(options.end(), {"--pace", "fast"});
  SessionSetup p = played(64, options);
  std::vector<int> whose;  // of each turn begun after the hand-over
  p.on_turn = [&](int t) {
    if (source.done) whose.push_back(curpla);
    if (t >= 3) source.due = true;
  };
  const Played a = go(std::move(p), &source);
  ASSERT_TRUE(source.done) << "the game reached seat 2's turn after the third";
  EXPECT_TRUE(std::regex_search(a.recording, std::regex("\n[0-9]+ handed 2 novice\n"))) << a.recording;
  const auto person = std::find(whose.begin(), whose.end(), 0);
  ASSERT_NE(person, whose.end()) << "seat 2's turn ended: the computer played it";
  EXPECT_NE(std::find(person, whose.end(), 1), whose.end()) << "and its next turn too";

  use_headless();
  const Played b = go(from(a.recording, SessionSetup::REPLAY), nullptr);
  EXPECT_EQ(b.status, a.status) << b.printed;
  EXPECT_EQ(b.state, a.state);
}

}  // namespace
}  // namespace vonde
