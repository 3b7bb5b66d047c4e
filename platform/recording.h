// Recordings: a game as the seed, the options and the events it took, stamped with idle steps.
//
// A small line-based text file:
//
//   vonde recording 1                  the format and its version
//   version 0.1.0                      the game that made it
//   seed 1234
//   options --quick --players 3        the launch options that shape the game
//   args Tarsel Bellomar -noslide      the game's own command line: names and its options
//   events
//   52 key space                       an event, after the idle step it was taken at:
//   60 code 200                        key (a printable character, space, enter, backspace,
//   61 move 320 241.5                  esc), code (any other key), move X Y, press left,
//   61 press left                      press right, quit (the window closed)
//   70 joined 2 Bob 100                an online game's host tells its set-up screen who joined
//                                      seat 2 (the name %XX-escaped; the colour wished if any)
//   480 handed 3 adept                 seat 3's player has gone: the computer plays it now
//   900 turn 1                         the first turn began after step 900
//   900 round 1 1c3f0a2b9d8e7f60       a new round began: the game state's hash
//   5321 end exit 0 0a1b2c3d4e5f6071   how the run ended: exit N (the game's own), stop N
//                                      (its input ended it), saved (a save); then the state's hash
//
// Words in options and args are written with %XX for '%', blanks and bytes outside printable
// ASCII; a lone % is the empty word. Steps never go down. A file cut short (no end line) is still read, and says so.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "platform/input_source.h"

namespace vonde {

constexpr int RECORDING_FORMAT = 1;

struct RecordingHeader {
  int format = RECORDING_FORMAT;
  std::string version;
  uint32_t seed = 0;
  std::vector<std::string> options;  // as on a command line: "--players", "3"
  std::vector<std::string> args;
};

struct RecordedLine {
  enum Kind { EVENT, TURN, ROUND, END };
  enum Ending { EXIT, STOP, SAVED };
  Kind kind = EVENT;
  uint64_t step = 0;
  InputEvent event;      // EVENT
  int number = 0;        // TURN, ROUND: which; END: the exit status (EXIT, STOP)
  uint64_t hash = 0;     // ROUND, END (not SAVED)
  Ending ending = EXIT;  // END
  int line = 0;          // where it was read, for messages
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedLine> lines;
  bool complete() const { return !lines.empty() && lines.back().kind == RecordedLine::END; }
};

std::string header_text(const RecordingHeader& h);
std::string line_text(const RecordedLine& l);
// A line as the server's messages carry it: without its newline.
std::string without_newline(std::string line);
std::string recording_text(const Recording& r);

// Reads a recording. On a damaged line returns false with "FILE:LINE: what is wrong" in
// `error`. A recording of another format or another game version is refused the same way.
bool parse_recording(std::istream& in, const std::string& file, Recording& out,
                     std::string& error);
bool read_recording(const std::string& path, Recording& out, std::string& error);
// One line after the header ("61 press left"), as line_text writes it; false with what is
// wrong in `why`.
bool parse_line(const std::string& text, RecordedLine& out, std::string& why);

// The state's hash as recordings hold it (FNV-1a, 64 bits).
uint64_t state_hash(const std::string& bytes);
std::string hash_text(uint64_t h);

// Writes down what the game takes, as it takes it, with the marks the game makes: a tap on
// the game's queue. Moves within one step are written once, where the pointer ended.
class Recorder {
 public:
  explicit Recorder(const RecordingHeader& header);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void turn(int number);
  void round(int number, uint64_t hash);
  void end(RecordedLine::Ending how, int status, uint64_t hash);

  // Everything so far as a recording; `saved` adds the end line of a save.
  std::string text(bool saved = false) const;
  const Recording& recording() const { return rec_; }
  // Each finished line as it is made (for a file that grows as the game goes).
  std::function<void(const std::string& line)> on_line;

 private:
  void event(uint64_t step, const InputEvent& e);
  void add(const RecordedLine& l);
  void flush_move();

  Recording rec_;
  int tap_ = 0;
  bool move_waiting_ = false;
  RecordedLine move_;
};

}  // namespace vonde
