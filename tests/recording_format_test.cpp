// The recording's text: what the recorder writes reads back the same, and every damaged or
// foreign file is refused with its name and line.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/recording.h"
#include "platform/system.h"

namespace vonde {
namespace {

// For texts that should parse. A refusal is reported with its error but does not stop the test,
// and the caller then gets whatever was read so far.
Recording parsed(const std::string& text) {
  Recording r;
  std::string error;
  std::istringstream in(text);
  EXPECT_TRUE(parse_recording(in, "game.rec", r, error)) << error;
  return r;
}

std::string header(const std::string& version = VONDE_VERSION) {
  return "vonde recording 1\nversion " + version + "\nseed 7\noptions --quick\nargs\nevents\n";
}

TEST(RecordingFormat, EveryLineReadsBackAsItWasWritten) {
  Recording r;
  r.header.version = VONDE_VERSION;
  // The largest 32-bit value, so a seed read through a signed type would not survive.
  r.header.seed = 4294967295u;
  r.header.options = {"--players", "3", "--board", "20x12"};
  // These arguments would break a line split at spaces if written plainly: a space, the escape
  // character itself, bytes beyond ASCII and an empty string. The last is written as a lone %,
  // since nothing at all would lose the argument.
  r.header.args = {"Tar sel", "100%", "\xc3\xa9t\xc3\xa9", "-noslide", ""};
  auto ev = [](uint64_t step, InputEvent e) {
    RecordedLine l;
    l.step = step;
    l.event = e;
    return l;
  };
  // Covers keys written by name, by character and by code number, and several events in one step.
  // The moves use 0.1 and 1/3, which have no exact binary form, so they come back equal only if
  // enough digits are written. One joined event has a colour and the other leaves it out.
  r.lines = {ev(1, InputEvent::key(' ')), ev(1, InputEvent::key('#')),
             ev(2, InputEvent::key(13)),  ev(2, InputEvent::key(8)),
             ev(3, InputEvent::key(27)),  ev(3, InputEvent::key(200)),
             ev(4, InputEvent::key(5)),   ev(5, InputEvent::move(0.1, 479)),
             ev(5, InputEvent::move(1.0 / 3, 2.5e-7)), ev(6, InputEvent::press(0)),
             ev(6, InputEvent::press(1)), ev(7, InputEvent::joined(2, "Bo b%", 100)),
             ev(8, InputEvent::joined(4, "Dee")), ev(8, InputEvent::handed(3, "adept")),
             ev(9, InputEvent::quit())};
  RecordedLine turn;
  turn.kind = RecordedLine::TURN;
  turn.step = 9;
  turn.number = 12;
  // Copied from turn, so the marks share step 9; steps may repeat in the file but not go back. The
  // hashes test both leading zeros and all 64 bits set.
  RecordedLine round = turn;
  round.kind = RecordedLine::ROUND;
  round.number = 3;
  round.hash = 0x0123456789abcdefull;
  RecordedLine end = turn;
  end.kind = RecordedLine::END;
  end.number = 1;
  end.hash = ~0ull;
  r.lines.push_back(turn);
  r.lines.push_back(round);
  r.lines.push_back(end);

  const std::string text = recording_text(r);
  // The leading newline ties the match to the start of a line, and the run of lines also checks
  // their order.
  EXPECT_NE(text.find("\n1 key space\n1 key #\n2 key enter\n2 key backspace\n3 key esc\n3 code 200\n"
                      "4 code 5\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n7 joined 2 Bo%20b%25 100\n8 joined 4 Dee\n8 handed 3 adept\n"), std::string::npos) << text;
  EXPECT_NE(text.find("args Tar%20sel 100%25 %C3%A9t%C3%A9 -noslide %\n"), std::string::npos) << text;
  const Recording back = parsed(text);
  EXPECT_EQ(back.header.seed, r.header.seed);
  EXPECT_EQ(back.header.options, r.header.options);
  EXPECT_EQ(back.header.args, r.header.args);
  // Must stop the test on a mismatch, because the loop below indexes both vectors with the same i.
  ASSERT_EQ(back.lines.size(), r.lines.size());
  for (size_t i = 0; i < r.lines.size(); ++i) {
    SCOPED_TRACE(line_text(r.lines[i]));
    EXPECT_EQ(back.lines[i].kind, r.lines[i].kind);
    EXPECT_EQ(back.lines[i].step, r.lines[i].step);
    EXPECT_EQ(back.lines[i].event, r.lines[i].event) << "moves keep every bit of their place";
    EXPECT_EQ(back.lines[i].number, r.lines[i].number);
    EXPECT_EQ(back.lines[i].hash, r.lines[i].hash);
  }
  EXPECT_TRUE(back.complete());
  // Writing the parsed recording again must give the same text, which also covers what the field
  // checks above leave out, such as the version.
  EXPECT_EQ(recording_text(back), text);

  EXPECT_FALSE(parsed(header() + "5 key a\n").complete()) << "a file cut short says so";
  // A stop carries a number and a hash, while a saved ending stands alone with neither.
  EXPECT_EQ(parsed(header() + "3 end stop 3 0000000000000001\n").lines[0].ending, RecordedLine::STOP);
  EXPECT_EQ(parsed(header() + "3 end saved\n").lines[0].ending, RecordedLine::SAVED);
}

TEST(RecordingFormat, DamagedAndForeignFilesAreRefusedWithTheirLine) {
  const std::string JOINED_WHY = "joined takes a seat 1..4, a name of 1..16 characters and maybe a colour 32..125";
  const std::string HANDED_WHY = "handed takes a seat 1..4 and novice, adept or master";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "game.rec:1: not a vonde recording (empty)"},
      {"key a\n", "game.rec:1: not a vonde recording"},
      {"vonde recording 2\n", "game.rec:1: recording format 2; this vonde reads format 1"},
      {header("0.0.1"), "game.rec:2: made by vonde 0.0.1; this is vonde " VONDE_VERSION},
      {"vonde recording 1\nversion " VONDE_VERSION "\nseed x\n", "game.rec:3: seed takes a whole number"},
      {"vonde recording 1\nversion " VONDE_VERSION "\nevents\n", "game.rec:3: the header needs its version and seed"},
      {"vonde recording 1\nversion " VONDE_VERSION "\nseed 1\n", "game.rec:4: the header ends early"},
      {"vonde recording 1\nversion " VONDE_VERSION "\nseed 1\nargs a%2\n", "game.rec:4: bad %XX in 'a%2'"},
      {header() + "5 key a\n4 key b\n", "game.rec:8: idle step 4 comes after step 5"},
      {header() + "key a\n", "game.rec:7: a line starts with its idle step"},
      {header() + "-1 key a\n", "game.rec:7: a line starts with its idle step"},
      {header() + "5 kye a\n", "game.rec:7: unknown event 'kye'"},
      {header() + "5 key ab\n", "game.rec:7: unknown key 'ab'"},
      {header() + "5 code -3\n", "game.rec:7: code takes a whole number"},
      {header() + "5 move 1\n", "game.rec:7: move takes two numbers X Y"},
      {header() + "5 move 1 nan\n", "game.rec:7: move takes two numbers X Y"},
      {header() + "5 press middle\n", "game.rec:7: press takes left or right"},
      {header() + "5 round 2 12345\n", "game.rec:7: round takes its number and a hash of 16 hex digits"},
      {header() + "5 end exit 0\n", "game.rec:7: end needs the state's hash of 16 hex digits"},
      {header() + "5 end saved\n6 key a\n", "game.rec:8: a line after the end"},
      // Who joined a seat: a seat 1..4, a name as the online messages take it, a colour of the columns.
      {header() + "5 joined 5 Bob\n", "game.rec:7: " + JOINED_WHY},
      {header() + "5 joined 2 %\n", "game.rec:7: " + JOINED_WHY},
      {header() + "5 joined 2 Bob%0A\n", "game.rec:7: " + JOINED_WHY},
      {header() + "5 joined 2 ABCDEFGHIJKLMNOPQ\n", "game.rec:7: " + JOINED_WHY},
      {header() + "5 joined 2 Bob 31\n", "game.rec:7: " + JOINED_WHY},
      {header() + "5 joined 2\n", "game.rec:7: " + JOINED_WHY},
      // A seat handed to the computer: a seat 1..4 and one of the computer's strengths.
      {header() + "5 handed 0 adept\n", "game.rec:7: " + HANDED_WHY},
      {header() + "5 handed 2 random\n", "game.rec:7: " + HANDED_WHY},
      {header() + "5 handed 2 Adept\n", "game.rec:7: " + HANDED_WHY},
      {header() + "5 handed 2\n", "game.rec:7: " + HANDED_WHY},
      {header() + "5 handed 2 adept 1\n", "game.rec:7: " + HANDED_WHY},
      // Bytes of the file quoted in the error are shown escaped: one line, nothing for a terminal.
      {header() + std::string("5 ke\0\x1b[2J\n", 11), "game.rec:7: unknown event 'ke\\x00\\x1b[2J'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Recording r;
    std::string error;
    std::istringstream in(c.text);
    EXPECT_FALSE(parse_recording(in, "game.rec", r, error));
    // The whole message is compared, so a change of wording in the parser must be made in this
    // table as well.
    EXPECT_EQ(error, c.error);
  }
}

// Drives the recorder through four idle steps and compares its full text, and the lines it
// streamed, with one expected list.
TEST(RecordingFormat, TheRecorderWritesWhatTheQueueTookAndOneMoveAStep) {
  use_headless();
  mousedrv::reset();
  RecordingHeader h;
  h.version = VONDE_VERSION;
  Recorder rec(h);
  std::vector<std::string> streamed;
  rec.on_line = [&](const std::string& l) { streamed.push_back(l); };

  // Feeds by step number. In step 1 the move to 10 10 is replaced by the later one to 30 40, which
  // is written after the key although the first move came before it. Step 3 gives nothing and so
  // leaves no line.
  struct Hand : InputSource {
    void feed(InputSink& sink) override {
      switch (idle_steps()) {
        case 1:
          sink.take(InputEvent::move(10, 10));
          sink.take(InputEvent::key('x'));
          sink.take(InputEvent::move(30, 40));
          break;
        case 2: sink.take(InputEvent::move(50, 60)); break;
        case 4: sink.take(InputEvent::press(0)); break;
      }
    }
  } hand;
  // Declared after hand, so it is destroyed first and the source is still alive for as long as it
  // is installed.
  ScopedInputSource scoped(&hand);
  idle_step();
  idle_step();
  rec.turn(1);  // a mark writes the waiting move first
  idle_step();
  idle_step();
  rec.round(2, 0xabcull);
  input().push_key('z');  // straight into the queue: not taken from a source, not recorded
  // The recording closes here: neither the idle step nor the second end that follows may add a
  // line.
  rec.end(RecordedLine::STOP, 3, 0x1ull);
  idle_step();
  rec.end(RecordedLine::EXIT, 0, 0x2ull);  // one end only

  const std::string events = "1 key x\n1 move 30 40\n2 move 50 60\n2 turn 1\n4 press left\n"
                             "4 round 2 0000000000000abc\n4 end stop 3 0000000000000001\n";
  // The streamed lines must equal the events without the header, while text() puts the header in
  // front of them.
  EXPECT_EQ(rec.text(), header_text(h) + events);
  std::string joined;
  for (const std::string& l : streamed) joined += l;
  EXPECT_EQ(joined, events);
}

// Asking for the text with true adds the saved ending at the current step, here 2 after two idle
// steps. The second call gives a complete recording with its one ending, so the first call did not
// add that line to the recorder for good.
TEST(RecordingFormat, ASaveEndsWithItsOwnLine) {
  use_headless();
  RecordingHeader h;
  h.version = VONDE_VERSION;
  Recorder rec(h);
  idle_step();
  idle_step();
  rec.turn(1);
  EXPECT_EQ(rec.text(true), header_text(h) + "2 turn 1\n2 end saved\n");
  const Recording back = parsed(rec.text(true));
  EXPECT_TRUE(back.complete());
}

}  // namespace
}  // namespace vonde
