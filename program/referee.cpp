#include "program/referee.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/seats.h"
#include "program/entry.h"
#include "program/reset.h"
#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"

namespace vonde {

namespace {

// More events than a 64 KiB message can carry.
constexpr uint64_t MOST_EVENTS = 20000;

// A batch refused after part of it was taken: the game starts again from what was accepted.
struct Rollback {};

struct Batch {
  int seat = 0;
  uint64_t upto = 0;
  size_t first = 0;        // its first event in `taken`
  uint64_t settled = 0;    // the steps settled before it
};

class Referee : public InputSource {
 public:
  Referee(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  // The accepted events, at their steps.
  void feed(InputSink& sink) override {
    const uint64_t n = idle_steps();
    while (next_ < taken_.size() && taken_[next_].step == n) sink.take(taken_[next_++].event);
  }

  // At each idle step, before its input: ends or refuses the batch under way, tells where the
  // game turned to another seat by itself, and reads a batch when the game needs input.
  void step() {
    const uint64_t n = idle_steps();
    const int seat = listening_seat();
    if (batch_ && n > batch_->upto) {
      accept(seat);
      told_ = seat;
    } else if (batch_ && seat != batch_->seat) {
      say("no step " + std::to_string(n) + " is not seat " + std::to_string(batch_->seat) + "'s");
      taken_.resize(batch_->first);
      settled_ = batch_->settled;
      batch_.reset();
      held_.clear();
      throw Rollback{};
    }
    if (seat == 0 || n <= settled_) return;
    if (!batch_ && seat != told_ && n > quiet_until_) {
      say("listen " + std::to_string(seat) + " " + std::to_string(n));
      told_ = seat;
    }
    quiet_until_ = n;
    read_batch(n, seat);
  }

  // A line of the game's recording as it is made: told at once, or with the batch that made
  // it once the batch is taken. The lines come in the same order each time the game is played
  // again, so those told before a refusal are known by their count.
  void recorded(const std::string& text) {
    if (++made_ <= told_lines_) return;
    RecordedLine l;
    std::string why;
    if (!parse_line(text, l, why)) return;
    std::vector<std::string> lines{"line " + without_newline(text)};
    if (l.kind == RecordedLine::TURN) lines.push_back("turn " + std::to_string(l.number));
    if (l.kind == RecordedLine::ROUND)
      lines.push_back("round " + std::to_string(l.number) + " " + hash_text(l.hash));
    if (l.kind == RecordedLine::END)
      lines.push_back("over " + std::to_string(l.number) + " " + hash_text(l.hash));
    held_.insert(held_.end(), lines.begin(), lines.end());
    if (!batch_) tell_held();
  }

  // The game starts again from its first step, going over what was accepted without a word.
  void restart() {
    next_ = 0;
    made_ = 0;
  }
  // The game ended inside a batch: it is taken, and nothing listens any more.
  void game_over() {
    if (batch_) accept(0);
  }
  bool ended() const { return eof_; }

  // After the end: every batch is refused.
  void drain() {
    int seat = 0;
    uint64_t upto = 0;
    std::vector<std::string> lines;
    std::string why;
    while (next_batch(seat, upto, lines, why)) say("no the game is over");
  }

 private:
  // Held until the referee waits for its input: a batch's lines and its answer reach the server
  // in one write.
  void say(const std::string& line) { out_ << line << '\n'; }

  void tell_held() {
    for (const std::string& l : held_) say(l);
    held_.clear();
    told_lines_ = made_;
  }

  void accept(int seat) {
    const uint64_t upto = batch_->upto;
    batch_.reset();
    tell_held();
    say("ok " + std::to_string(upto) + " " + std::to_string(seat));
  }

  // Reads "batch SEAT UPTO N" and its lines; false at the end of the input. `why` says what is
  // wrong with a batch that cannot be read.
  bool next_batch(int& seat, uint64_t& upto, std::vector<std::string>& lines, std::string& why) {
    std::string head;
    lines.clear();
    why.clear();
    out_.flush();
    if (!std::getline(in_, head)) return false;
    std::istringstream w(head);
    std::string word, extra;
    uint64_t count = 0;
    if (!(w >> word >> seat >> upto >> count) || word != "batch" || (w >> extra)) {
      why = "a batch begins with: batch SEAT UPTO N";
      return true;
    }
    if (count > MOST_EVENTS) {
      why = "more than " + std::to_string(MOST_EVENTS) + " events";
      return true;
    }
    for (uint64_t i = 0; i < count; ++i) {
      std::string l;
      if (!std::getline(in_, l)) return false;
      lines.push_back(l);
    }
    return true;
  }

  // Waits for a batch from `seat` that the game can take from step `n` on.
  void read_batch(uint64_t n, int seat) {
    int from = 0;
    uint64_t upto = 0;
    std::vector<std::string> lines;
    std::string why;
    for (;;) {
      if (!next_batch(from, upto, lines, why)) {
        eof_ = true;
        program_exit(0);
      }
      if (why.empty()) why = check(n, seat, from, upto, lines);
      if (why.empty()) break;
      say("no " + why);
    }
    batch_ = Batch{from, upto, taken_.size(), settled_};
    for (const std::string& text : lines) {
      RecordedLine l;
      parse_line(text, l, why);
      taken_.push_back(l);
    }
    settled_ = upto;
  }

  // What is wrong with the batch before any of it is taken: "" when nothing.
  static std::string check(uint64_t n, int seat, int from, uint64_t upto,
                           const std::vector<std::string>& lines) {
    if (from != seat)
      return "seat " + std::to_string(from) + " is not in charge (seat " + std::to_string(seat) + " is)";
    if (upto < n) return "step " + std::to_string(upto) + " is past: the game is at step " + std::to_string(n);
    uint64_t last = n;
    for (size_t i = 0; i < lines.size(); ++i) {
      RecordedLine l;
      std::string why;
      const std::string at = "event " + std::to_string(i + 1) + ": ";
      if (!parse_line(lines[i], l, why)) return at + why;
      if (l.kind != RecordedLine::EVENT || l.event.kind == InputEvent::QUIT) return at + "not an event of play";
      if (l.step < last || l.step > upto)
        return at + "step " + std::to_string(l.step) + " is outside " + std::to_string(last) + ".." +
               std::to_string(upto);
      last = l.step;
    }
    return "";
  }

  std::istream& in_;
  std::ostream& out_;
  std::vector<RecordedLine> taken_;
  size_t next_ = 0;
  uint64_t settled_ = 0;       // the steps whose input is known
  std::optional<Batch> batch_;
  int told_ = 1;               // the seat the server was last told of
  uint64_t quiet_until_ = 0;   // the step where the game last waited for a batch
  std::vector<std::string> held_;  // the lines of the batch under way
  uint64_t made_ = 0, told_lines_ = 0;  // recording lines made in this run, and told
  bool eof_ = false;
};

}  // namespace

int run_referee(std::istream& in, std::ostream& out, const LaunchOptions& here) {
  std::string text, l;
  while (std::getline(in, l)) {
    text += l + "\n";
    if (l == "events" || l == "events\r") break;
  }
  Recording r;
  std::string error;
  std::istringstream header(text);
  LaunchOptions o;
  if (!parse_recording(header, "header", r, error) ||
      !recording_launch(r.header.options, r.header.args, here, o, error)) {
    out << "no " << error << '\n' << std::flush;
    return 2;
  }
  o.play_again = false;
  set_console_aside(true);
  Referee ref(in, out);
  for (;;) {
    reset_game();
    HeadlessBackend& hb = use_headless();
    hb.on_idle = [&ref] { ref.step(); };
    launch_options() = o;
    force_seed(r.header.seed);
    SessionSetup setup;
    setup.header = r.header;
    setup.on_line = [&ref](const std::string& line) { ref.recorded(line); };
    if (!start_session(std::move(setup), error)) {
      out << "no " << error << '\n' << std::flush;
      return 2;
    }
    set_input_source(&ref);
    try {
      game_entry(o.game_args);
    } catch (const Rollback&) {
      ref.restart();
      continue;
    } catch (const ProgramExit& e) {
      if (ref.ended()) break;
      ref.game_over();
      finish_session(e.status);
      ref.drain();
    }
    break;
  }
  set_backend(nullptr);
  set_console_aside(false);
  return 0;
}

}  // namespace vonde
