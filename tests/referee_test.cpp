// The referee of an online room: recorded games handed to it in batches, as the seats in
// charge would send them, end as recorded; batches from the wrong seat, out of turn, going
// back or malformed are refused and leave the game as it was.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "recorded_batches.h"
#include "core/random.h"
#include "core/seats.h"
#include "program/entry.h"
#include "program/referee.h"
#include "program/reset.h"
#include "platform/headless.h"
#include "platform/processes.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"

namespace vonde {
namespace {

using namespace test;

struct Told {
  std::vector<std::string> lines;  // "line" answers, as recording lines
  std::vector<std::string> refused, listens;
  std::string over;
  int oks = 0;
};

Told referee(const Recording& r, const std::string& input) {
  set_data_dir(VONDE_TEST_DATA_DIR);
  std::istringstream in(header_text(r.header) + input);
  std::ostringstream out;
  LaunchOptions here;
  EXPECT_EQ(run_referee(in, out, here), 0);
  Told t;
  std::istringstream said(out.str());
  for (std::string l; std::getline(said, l);) {
    if (l.rfind("line ", 0) == 0) t.lines.push_back(l.substr(5) + "\n");
    else if (l.rfind("no ", 0) == 0) t.refused.push_back(l.substr(3));
    else if (l.rfind("over ", 0) == 0) t.over = l.substr(5);
    else if (l.rfind("listen ", 0) == 0) t.listens.push_back(l.substr(7));
    else if (l.rfind("ok ", 0) == 0) ++t.oks;
  }
  return t;
}

std::vector<std::string> recorded_lines(const Recording& r) {
  std::vector<std::string> v;
  for (const RecordedLine& l : r.lines) v.push_back(line_text(l));
  return v;
}

std::string all(const std::vector<Batch>& b, size_t from = 0, size_t to = std::string::npos) {
  std::string s;
  for (size_t i = from; i < b.size() && i < to; ++i) s += b[i].text();
  return s;
}

// A recorded game of persons, sent in batches, is the game the referee plays: it tells every
// line of it again and ends as it ended.
TEST(Referee, PlaysARecordedGameSentInBatches) {
  for (const char* name : {"duel_to_victory", "window_through_set_up"}) {
    SCOPED_TRACE(name);
    const Recording r = load(name);
    const std::vector<Batch> b = batches_of(r, seats_by_step(r));
    const Told t = referee(r, all(b));
    EXPECT_TRUE(t.refused.empty()) << t.refused.front();
    EXPECT_EQ(t.oks, int(b.size()));
    EXPECT_EQ(t.lines, recorded_lines(r));
    const RecordedLine& end = r.lines.back();
    EXPECT_EQ(t.over, std::to_string(end.number) + " " + hash_text(end.hash));
  }
}

// The computers play by themselves, with nobody to wait for: the lines the referee tells,
// their events included, are a recording that replays to the same end.
TEST(Referee, PlaysTheComputersAndTellsARecordingThatReplays) {
  Recording r = load("computers_four_to_the_end");
  r.lines.clear();
  const Told t = referee(r, "");
  ASSERT_FALSE(t.over.empty());
  EXPECT_TRUE(t.refused.empty());
  std::string text = header_text(r.header);
  for (const std::string& l : t.lines) text += l;
  std::istringstream in(text);
  Recording told;
  std::string error;
  ASSERT_TRUE(parse_recording(in, "told", told, error)) << error;
  ASSERT_TRUE(told.complete());
  EXPECT_GT(told.lines.size(), 100u);
  std::vector<int> seat;
  EXPECT_EQ(replay(told, seat), told.lines.back().number);
  EXPECT_EQ(std::count(seat.begin(), seat.end(), 0), std::ptrdiff_t(seat.size()));
}

// A batch the referee must refuse, put in before batch `at` of a two-player game; the game
// goes on from the true batches to its recorded end.
TEST(Referee, RefusesAndGoesOnAsBefore) {
  const Recording r = load("duel_to_victory");
  const std::vector<Batch> b = batches_of(r, seats_by_step(r));
  // The first batch of seat 2, and the one of seat 1 just before it.
  size_t two = 0;
  while (two < b.size() && b[two].seat != 2) ++two;
  ASSERT_TRUE(two > 0 && two < b.size());
  const Batch& last_of_one = b[two - 1];
  const std::string key = " key space\n";
  auto at = [&](uint64_t step) { return std::to_string(step) + key; };

  Batch past_its_turn = last_of_one;  // goes on into seat 2's turn
  past_its_turn.upto += 5;
  past_its_turn.lines.push_back(at(last_of_one.upto + 3));
  Batch for_another = b[two];
  for_another.seat = 1;
  Batch gone_by = b[two];
  gone_by.upto = last_of_one.upto - 1;
  gone_by.lines.clear();
  Batch late_event = b[two];
  late_event.lines.push_back(at(b[two].upto + 1));
  Batch quit = b[two];
  quit.lines = {std::to_string(b[two].upto) + " quit\n"};

  const struct {
    const char* what;
    size_t before;
    std::string text;
    std::string refusal;
  } cases[] = {
      {"past its turn", two - 1, past_its_turn.text(), "is not seat 1's"},
      {"another seat", two, for_another.text(), "seat 1 is not in charge (seat 2 is)"},
      {"steps gone by", two, gone_by.text(), "is past"},
      {"an event after upto", two, late_event.text(), "is outside"},
      {"a quit", two, quit.text(), "not an event of play"},
      {"not a batch", two, "batch 2 soon 1\n", "a batch begins with"},
      {"a damaged event", two, "batch 2 " + std::to_string(b[two].upto) + " 1\n5 fly\n", "unknown event"},
  };
  const RecordedLine& end = r.lines.back();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Told t = referee(r, all(b, 0, c.before) + c.text + all(b, c.before));
    ASSERT_EQ(t.refused.size(), 1u);
    EXPECT_NE(t.refused[0].find(c.refusal), std::string::npos) << t.refused[0];
    EXPECT_EQ(t.lines, recorded_lines(r));
    EXPECT_EQ(t.over, std::to_string(end.number) + " " + hash_text(end.hash));
  }
}

// After the end every batch is refused; at the end of its input the referee stops where it is.
TEST(Referee, RefusesAfterTheEndAndStopsAtTheEndOfItsInput) {
  const Recording r = load("duel_to_victory");
  const std::vector<Batch> b = batches_of(r, seats_by_step(r));
  Told t = referee(r, all(b) + b.back().text());
  EXPECT_EQ(t.refused, std::vector<std::string>{"the game is over"});
  t = referee(r, all(b, 0, b.size() / 2));
  EXPECT_TRUE(t.over.empty());
  EXPECT_TRUE(t.refused.empty());
}

// Input made as it is read: `next` gives the next piece (empty: the end).
class MadeInput : public std::streambuf {
 public:
  explicit MadeInput(std::function<std::string()> next) : next_(std::move(next)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    buf_ = next_();
    if (buf_.empty()) return traits_type::eof();
    setg(buf_.data(), buf_.data(), buf_.data() + buf_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::function<std::string()> next_;
  std::string buf_;
};

// The program's referee speaks only its protocol on standard output: the game's console text
// goes aside. vonde-referee, the server's, is the same game: it finds the pictures beside it.
TEST(Referee, TheProgramWritesOnlyItsAnswers) {
  const std::string dir = testing::TempDir() + "/referee_exe";
  std::filesystem::create_directories(dir);
  RecordingHeader h;
  h.version = VONDE_VERSION;
  h.seed = 3;
  h.options = {"--quick", "--players", "2", "--board", "10x10"};
  std::ofstream(dir + "/in") << header_text(h) << "batch 1 3 1\n2 key space\nbatch 2 4 0\n";
  std::string first_output;
  for (const std::vector<std::string>& args : {std::vector<std::string>{VONDE_EXE, "--referee", "--data-dir", VONDE_TEST_DATA_DIR},
                                               std::vector<std::string>{VONDE_REFEREE_EXE, "--referee"}}) {
    // Standard output alone.
    ProgramSetup p;
    p.args = args;
    p.in = Stream::file(dir + "/in");
    p.out.kind = Stream::PIPE;
    Child program(p);
    ASSERT_TRUE(program.started());
    const std::string output = program.read_output(std::chrono::seconds(60));
    EXPECT_EQ(program.wait(std::chrono::seconds(10)), 0) << args[0];
    std::istringstream said(output);
    std::vector<std::string> first_words;
    for (std::string l; std::getline(said, l);) first_words.push_back(l.substr(0, l.find(' ')));
    EXPECT_EQ(first_words, (std::vector<std::string>{"line", "round", "line", "turn", "line", "ok", "no"}))
        << args[0] << "\n" << output;
    if (first_output.empty()) first_output = output;
    EXPECT_EQ(output, first_output) << args[0];
  }
  std::filesystem::remove_all(dir);
}

// A person who presses space at every step the game listens to them, against a computer: the
// referee plays the computer's turns by itself and tells where the person takes over.
TEST(Referee, TellsWhereTheGameTurnsToAPersonByItself) {
  set_data_dir(VONDE_TEST_DATA_DIR);
  RecordingHeader h;
  h.version = VONDE_VERSION;
  h.seed = 5;
  h.options = {"--quick", "--players", "2", "--board", "10x10", "--computer", "2:novice"};
  std::ostringstream out;
  bool header_sent = false;
  int listens = 0, batches = 0;
  MadeInput made([&]() -> std::string {
    if (!header_sent) {
      header_sent = true;
      return header_text(h);
    }
    // The last line says where the game waits: "ok UPTO 1" at UPTO + 1, "listen 1 STEP" at STEP;
    // at first, at step 1 with seat 1 in charge.
    const std::string said = out.str();
    const size_t from = said.rfind('\n', said.size() - 2) + 1;
    std::istringstream last(said.substr(from));
    std::string word;
    uint64_t a = 0, b = 0;
    last >> word >> a >> b;
    uint64_t step = 0;
    if (batches == 0) step = 1;
    else if (word == "ok" && b == 1) step = a + 1;
    else if (word == "listen" && a == 1 && ++listens <= 3) step = b;
    else if (word != "listen") ADD_FAILURE() << "the referee waits after: " << said.substr(from);
    if (!step || ++batches > 2000) return "";
    return "batch 1 " + std::to_string(step) + " 1\n" + std::to_string(step) + " key space\n";
  });
  std::istream in(&made);
  LaunchOptions here;
  EXPECT_EQ(run_referee(in, out, here), 0);
  EXPECT_EQ(listens, 4) << out.str().substr(0, 2000);
  EXPECT_EQ(out.str().find("\nno "), std::string::npos);
  // Between the person's turns the computer's own events.
  EXPECT_NE(out.str().find("ok "), std::string::npos);
}

}  // namespace
}  // namespace vonde
