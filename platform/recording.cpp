/*
 * Turns a recording of input into lines of text and back, and records a running game through an
 * input tap. Writing goes from header_text and line_text to recording_text; reading splits each
 * line into words and hands them to parse_body, whose cases mirror what event_text and line_text
 * write. A change to one side needs the same change on the other. The Recorder collects lines in
 * order of idle step and holds back the latest pointer move until a later step or a marker line
 * flushes it. Once an end line is in, it takes nothing more.
 */
#include "platform/recording.h"

#include "net/message.h"

#include "platform/keys.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/shown_text.h"

namespace vonde {

namespace {

// Bytes 33 to 126 but for '%' stand for themselves. Spaces and control bytes are escaped, so an
// escaped word never breaks apart in words_of.
bool plain_byte(unsigned char c) { return c > 32 && c < 127 && c != '%'; }

// A lone '%' is the empty word (a name may be given as "").
std::string escape(const std::string& w) {
  if (w.empty()) return "%";
  std::string out;
  for (unsigned char c : w) {
    if (plain_byte(c)) {
      out += char(c);
    } else {
      char buf[4];
      // A space becomes "%20": three characters and the closing zero fill buf exactly.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reverse of escape: "a%20b" gives "a b". A '%' without two hex digits after it fails, and out
// then holds just the part before it.
bool unescape(const std::string& w, std::string& out) {
  out.clear();
  if (w == "%") return true;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] != '%') {
      out += w[i];
      continue;
    }
    // Both digits must lie within the word: "%4" fails here, "%41" passes and gives 'A'.
    if (i + 2 >= w.size()) return false;
    const int a = hex_digit(w[i + 1]), b = hex_digit(w[i + 2]);
    if (a < 0 || b < 0) return false;
    out += char(a * 16 + b);
    i += 2;
  }
  return true;
}

// Splits at any run of white space, so an empty word cannot come out of it; that is why escape has
// a sign of its own for one.
std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Each word brings its own leading space, so an empty list leaves the bare keyword on its header
// line, which reads back as an empty list.
std::string join_escaped(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += " " + escape(w);
  return out;
}

// The browser build's C++ library has no floating-point to_chars and from_chars; there the
// shortest %g that reads back the same value stands in (the same text for every coordinate a
// pointer takes), and strtod reads, on the same characters only.
#if defined(__cpp_lib_to_chars)
std::string number_text(double v) {
  // Without a precision to_chars gives the shortest text that reads back as the same double, so
  // replayed coordinates are exact.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool read_double(const std::string& s, double& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole word: "12x" is refused, not read as 12.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
#else
std::string number_text(double v) {
  char buf[40];
  // 0.125 comes out wrong with one and two digits and right with three; 17 digits are enough for
  // any finite double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

bool read_double(const std::string& s, double& v) {
  if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos ||
      s[0] == '+' || s[0] == 'e' || s[0] == 'E')
    return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size();
}
#endif

// Reads a whole number that fills the word. from_chars would take a minus for signed types, so
// signs are refused first; a value too large for T fails as well.
template <typename T>
bool parse_whole(const std::string& s, T& v, int base = 10) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_coordinate(const std::string& s, double& v) {
  // Written so that NaN fails too, as both comparisons are false for it; infinity lies outside the
  // range.
  return read_double(s, v) && v > -1e6 && v < 1e6;
}

// A key without a name is written by its number, so that it can still be read back; parse_body
// takes both forms.
std::string key_text(int k) {
  const std::string name = key_name(k);
  return name.empty() ? "code " + std::to_string(k) : "key " + name;
}

std::string event_text(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::KEY: return key_text(e.code);
    case InputEvent::MOVE: return "move " + number_text(e.x) + " " + number_text(e.y);
    case InputEvent::PRESS: return e.code ? "press right" : "press left";
    case InputEvent::QUIT: return "quit";
    case InputEvent::JOINED:
      // A colour of 0 is left out, and parse_body gives 0 when the word is missing. The name is
      // escaped, as it may hold spaces.
      return "joined " + std::to_string(e.code) + " " + escape(e.name) +
             (e.colour ? " " + std::to_string(e.colour) : "");
    case InputEvent::HANDED: return "handed " + std::to_string(e.code) + " " + e.name;
  }
  return "";
}

// Parses the words after the step; returns "" or what is wrong.
std::string parse_body(const std::vector<std::string>& w, RecordedLine& l) {
  // parse_words has made sure of at least two words; w[0] is the step, so n counts the step and
  // the keyword as well: "5 move 10 20" has n = 4.
  const std::string& what = w[1];
  const size_t n = w.size();
  l.kind = RecordedLine::EVENT;
  if (what == "key") {
    if (n != 3) return "key takes one key";
    const int k = key_by_name(w[2]);
    if (k < 0) return "unknown key '" + w[2] + "'";
    l.event = InputEvent::key(k);
    return "";
  }
  if (what == "code") {
    int code = 0;
    if (n != 3 || !parse_whole(w[2], code)) return "code takes a whole number";
    l.event = InputEvent::key(code);
    return "";
  }
  if (what == "move") {
    double x = 0, y = 0;
    if (n != 4 || !parse_coordinate(w[2], x) || !parse_coordinate(w[3], y))
      return "move takes two numbers X Y";
    l.event = InputEvent::move(x, y);
    return "";
  }
  if (what == "press") {
    if (n != 3 || (w[2] != "left" && w[2] != "right")) return "press takes left or right";
    l.event = InputEvent::press(w[2] == "right" ? 1 : 0);
    return "";
  }
  if (what == "quit") {
    if (n != 2) return "quit takes nothing more";
    l.event = InputEvent::quit();
    return "";
  }
  if (what == "joined") {
    int seat = 0, colour = 0;
    std::string name;
    if (n < 4 || n > 5 || !parse_whole(w[2], seat) || seat < 1 || seat > 4 || !unescape(w[3], name) ||
        !net::valid_name(name) ||
        (n == 5 && (!parse_whole(w[4], colour) || colour < 32 || colour > 125)))
      return "joined takes a seat 1..4, a name of 1..16 characters and maybe a colour 32..125";
    l.event = InputEvent::joined(seat, name, colour);
    return "";
  }
  if (what == "handed") {
    int seat = 0;
    if (n != 4 || !parse_whole(w[2], seat) || seat < 1 || seat > 4 ||
        !net::valid_strength(w[3]))
      return "handed takes a seat 1..4 and novice, adept or master";
    l.event = InputEvent::handed(seat, w[3]);
    return "";
  }
  if (what == "turn") {
    l.kind = RecordedLine::TURN;
    if (n != 3 || !parse_whole(w[2], l.number)) return "turn takes its number";
    return "";
  }
  if (what == "round") {
    l.kind = RecordedLine::ROUND;
    // The length is checked apart from the digits, since a hash cut short would still parse as a
    // smaller number. hash_text pads to the same 16.
    if (n != 4 || !parse_whole(w[2], l.number) || w[3].size() != 16 || !parse_whole(w[3], l.hash, 16))
      return "round takes its number and a hash of 16 hex digits";
    return "";
  }
  if (what == "end") {
    l.kind = RecordedLine::END;
    // "saved" carries no hash, and a bare "end" has no word to test; both skip the check of the
    // last word and are settled below.
    const bool hashed = n >= 3 && w[2] != "saved";
    if (hashed && (w.back().size() != 16 || !parse_whole(w.back(), l.hash, 16)))
      return "end needs the state's hash of 16 hex digits";
    if (n == 5 && w[2] == "exit" && parse_whole(w[3], l.number)) {
      l.ending = RecordedLine::EXIT;
      return "";
    }
    if (n == 5 && w[2] == "stop" && parse_whole(w[3], l.number)) {
      l.ending = RecordedLine::STOP;
      return "";
    }
    if (n == 3 && w[2] == "saved") {
      l.ending = RecordedLine::SAVED;
      return "";
    }
    return "end takes exit N HASH, stop N HASH or saved";
  }
  return "unknown event '" + what + "'";
}

}  // namespace

// parse_recording wants the first line first and "events" last, after the version and the seed;
// the lines between may come in any order.
std::string header_text(const RecordingHeader& h) {
  std::string s = "vonde recording " + std::to_string(h.format) + "\n";
  s += "version " + escape(h.version) + "\n";
  s += "seed " + std::to_string(h.seed) + "\n";
  s += "options" + join_escaped(h.options) + "\n";
  s += "args" + join_escaped(h.args) + "\n";
  s += "events\n";
  return s;
}

std::string line_text(const RecordedLine& l) {
  std::string s = std::to_string(l.step) + " ";
  switch (l.kind) {
    case RecordedLine::EVENT: s += event_text(l.event); break;
    case RecordedLine::TURN: s += "turn " + std::to_string(l.number); break;
    case RecordedLine::ROUND: s += "round " + std::to_string(l.number) + " " + hash_text(l.hash); break;
    case RecordedLine::END:
      switch (l.ending) {
        case RecordedLine::EXIT: s += "end exit " + std::to_string(l.number) + " " + hash_text(l.hash); break;
        case RecordedLine::STOP: s += "end stop " + std::to_string(l.number) + " " + hash_text(l.hash); break;
        case RecordedLine::SAVED: s += "end saved"; break;
      }
      break;
  }
  return s + "\n";
}

std::string recording_text(const Recording& r) {
  std::string s = header_text(r.header);
  for (const RecordedLine& l : r.lines) s += line_text(l);
  return s;
}

// Takes off one newline at most, such as the one line_text puts at the end.
std::string without_newline(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

namespace {

bool parse_words(const std::vector<std::string>& w, RecordedLine& out, std::string& why) {
  // Starting from defaults keeps fields of an earlier line out of this one.
  out = RecordedLine{};
  if (w.size() < 2 || !parse_whole(w[0], out.step)) {
    why = "a line starts with its idle step";
    return false;
  }
  why = parse_body(w, out);
  return why.empty();
}

}  // namespace

bool parse_line(const std::string& text, RecordedLine& out, std::string& why) {
  return parse_words(words_of(text), out, why);
}

// Reads line by line in three stages: the format line, the header up to "events", then recorded
// lines up to the end line. Failure stops at once with "file:line: what" in error, and out keeps
// what was read before it.
bool parse_recording(std::istream& in, const std::string& file, Recording& out,
                     std::string& error) {
  out = Recording{};
  int line = 0;
  auto fail = [&](const std::string& what) {
    // What is wrong may quote the file's own bytes: shown escaped, so the error stays one line.
    error = shown_text(file, 200) + ":" + std::to_string(line) + ": " + shown_text(what, 200);
    return false;
  };
  std::string raw;
  bool header_done = false, have_version = false, have_seed = false;
  uint64_t last_step = 0;
  while (std::getline(in, raw)) {
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::vector<std::string> w = words_of(raw);
    if (line == 1) {
      if (w.size() != 3 || w[0] != "vonde" || w[1] != "recording") return fail("not a vonde recording");
      // The number must match exactly; older formats are not converted.
      if (!parse_whole(w[2], out.header.format) || out.header.format != RECORDING_FORMAT)
        return fail("recording format " + w[2] + "; this vonde reads format " +
                    std::to_string(RECORDING_FORMAT));
      continue;
    }
    // Blank lines are skipped but have been counted, so the numbers in messages match the file.
    // The first line may not be blank.
    if (w.empty()) continue;
    if (!header_done) {
      const std::vector<std::string> rest(w.begin() + 1, w.end());
      if (w[0] == "version") {
        if (rest.size() != 1 || !unescape(rest[0], out.header.version)) return fail("version takes one word");
        if (out.header.version != VONDE_VERSION)
          return fail("made by vonde " + out.header.version + "; this is vonde " VONDE_VERSION);
        have_version = true;
      } else if (w[0] == "seed") {
        if (rest.size() != 1 || !parse_whole(rest[0], out.header.seed)) return fail("seed takes a whole number");
        have_seed = true;
      } else if (w[0] == "options" || w[0] == "args") {
        std::vector<std::string>& list = w[0] == "options" ? out.header.options : out.header.args;
        // Words are appended, so a second "options" or "args" line adds to the first.
        for (const std::string& e : rest) {
          std::string word;
          if (!unescape(e, word)) return fail("bad %XX in '" + e + "'");
          list.push_back(word);
        }
      } else if (w[0] == "events") {
        if (!have_version || !have_seed) return fail("the header needs its version and seed");
        header_done = true;
      } else {
        return fail("unknown header line '" + w[0] + "'");
      }
      continue;
    }
    if (out.complete()) return fail("a line after the end");
    RecordedLine l;
    std::string what;
    if (!parse_words(w, l, what)) return fail(what);
    // Set after parsing, because parse_words resets the whole line.
    l.line = line;
    // Steps may repeat but not go back: 7, 7, 9 is accepted, and an 8 after that is refused.
    if (l.step < last_step) return fail("idle step " + w[0] + " comes after step " + std::to_string(last_step));
    last_step = l.step;
    out.lines.push_back(l);
  }
  if (!header_done) {
    ++line;
    return fail(line == 1 ? "not a vonde recording (empty)" : "the header ends early");
  }
  return true;
}

bool read_recording(const std::string& path, Recording& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return parse_recording(f, path, out, error);
}

// Takes the bytes in order, xor before multiplication, with the product wrapping at 64 bits. Empty
// input gives the starting value.
uint64_t state_hash(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hash_text(uint64_t h) {
  char buf[17];
  // Leading zeros are kept, as the parser insists on 16 digits: 255 gives "00000000000000ff". The
  // 17th byte is the closing zero.
  std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)h);
  return buf;
}

// --- the recorder

Recorder::Recorder(const RecordingHeader& header) {
  rec_.header = header;
  // The tap holds this object's address, so the recorder must stay where it is until the
  // destructor removes the tap.
  tap_ = add_input_tap([this](uint64_t step, const InputEvent& e) { event(step, e); });
}

Recorder::~Recorder() { remove_input_tap(tap_); }

// Lines enter the recording here, so whoever listens on on_line gets the same lines in the same
// order, each with its newline.
void Recorder::add(const RecordedLine& l) {
  rec_.lines.push_back(l);
  if (on_line) on_line(line_text(l));
}

void Recorder::flush_move() {
  if (!move_waiting_) return;
  move_waiting_ = false;
  add(move_);
}

void Recorder::event(uint64_t step, const InputEvent& e) {
  if (rec_.complete()) return;
  // A move from an earlier step has to go in before anything later, or the steps would run
  // backwards and parse_recording would refuse the file.
  if (move_waiting_ && move_.step != step) flush_move();
  RecordedLine l;
  l.step = step;
  l.event = e;
  if (e.kind == InputEvent::MOVE) {
    // Nothing reads the pointer within a step: its last place is all that counts.
    move_ = l;
    // Moves at step 5 to (1, 1) and (2, 2) with a left press between them give "5 press left" and
    // then "5 move 2 2": the press is added at once, and the second move replaces the first.
    move_waiting_ = true;
    return;
  }
  add(l);
}

void Recorder::turn(int number) {
  if (rec_.complete()) return;
  // The waiting move belongs before the marker, whose step is the current one.
  flush_move();
  RecordedLine l;
  l.kind = RecordedLine::TURN;
  l.step = idle_steps();
  l.number = number;
  add(l);
}

void Recorder::round(int number, uint64_t hash) {
  if (rec_.complete()) return;
  flush_move();
  RecordedLine l;
  l.kind = RecordedLine::ROUND;
  l.step = idle_steps();
  l.number = number;
  l.hash = hash;
  add(l);
}

// Adds the closing line with the status and the state's hash. The waiting move is flushed first,
// since no line may follow the end.
void Recorder::end(RecordedLine::Ending how, int status, uint64_t hash) {
  if (rec_.complete()) return;
  flush_move();
  RecordedLine l;
  l.kind = RecordedLine::END;
  l.step = idle_steps();
  l.ending = how;
  l.number = status;
  l.hash = hash;
  add(l);
}

std::string Recorder::text(bool saved) const {
  std::string s = recording_text(rec_);
  // The waiting move is put into the text but stays waiting: the recorder is unchanged, so a text
  // can be taken in the middle of a game and recording goes on.
  if (move_waiting_) s += line_text(move_);
  if (saved && !rec_.complete()) {
    RecordedLine l;
    l.kind = RecordedLine::END;
    l.ending = RecordedLine::SAVED;
    // The closing line may not lie before the lines above it: with idle step 9 and a waiting move
    // at step 10, it gets step 10.
    l.step = std::max(idle_steps(), move_waiting_ ? move_.step : 0);
    if (!rec_.lines.empty()) l.step = std::max(l.step, rec_.lines.back().step);
    s += line_text(l);
  }
  return s;
}

}  // namespace vonde
