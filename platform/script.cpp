/*
 * Turns the text of a script into a list of events, and an event back into text for messages.
 * parse_script drives the work: read_line takes bytes off the stream under the size limits, blank
 * and comment lines are dropped, and parse_line chooses its rules by the line's first word and
 * appends one event. The helpers only say what is wrong; parse_script adds the file name and line
 * number and empties the list, so a caller gets a whole script or none of it.
 */
#include "platform/script.h"

#include "platform/keys.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/shown_text.h"

namespace vonde {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// A '#' at the start or after a blank begins a comment, so "type a#b" keeps its '#'.
std::string strip_comment(const std::string& s) {
  // "type a #b" is cut to "type a " with its last blank still there, so callers trim the result.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || blank(s[i - 1]))) return s.substr(0, i);
  return s;
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !blank(s[j])) ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

bool parse_number(const std::string& s, long lo, long hi, long& v) {
  // A lone "-" leaves `digits` equal to the size and fails just as an empty word does; "+5" fails
  // in the digit loop.
  size_t digits = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (digits == s.size()) return false;
  for (size_t i = digits; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  // strtol reports an overflow through errno and does not clear it on success, so an old error
  // must be wiped first. `v` is written only when the number is good.
  errno = 0;
  long x = std::strtol(s.c_str(), nullptr, 10);
  if (errno || x < lo || x > hi) return false;
  v = x;
  return true;
}

// A tab is blank but not printable, so one inside a `type` text is refused, as are the bytes of
// any character outside ASCII.
bool printable(char c) { return c >= 32 && c <= 126; }

// Shot and dump names become files inside the output folder, so nothing that leaves it.
bool good_name(const std::string& s) {
  // Refusing a leading dot rules out "." and ".."; a slash fails the character test below.
  if (s.empty() || s[0] == '.') return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Parses one line that holds an event; returns "" or what is wrong with it.
std::string parse_line(const std::string& raw, int line, std::vector<ScriptEvent>& events) {
  std::string s = trim(raw);
  size_t cmd_end = 0;
  while (cmd_end < s.size() && !blank(s[cmd_end])) ++cmd_end;
  const std::string cmd = s.substr(0, cmd_end);
  const std::string rest = trim(s.substr(cmd_end));

  ScriptEvent e;
  e.line = line;

  if (cmd == "type") {
    // The comment goes before the empty test, so "type # x" counts as having no text. Blanks
    // between words stay as written.
    const std::string text = trim(strip_comment(rest));
    if (text.empty()) return "type needs some text";
    for (char c : text)
      if (!printable(c)) return "type takes printable characters only";
    e.kind = ScriptEvent::TYPE;
    e.text = text;
    events.push_back(std::move(e));
    return "";
  }

  if (cmd == "key") {
    // The key is taken as written, so "key #" is the '#' key.
    size_t end = 0;
    while (end < rest.size() && !blank(rest[end])) ++end;
    const std::string k = rest.substr(0, end);
    if (k.empty()) return "key needs a key";
    // Only a comment may follow the key: "key # # note" gives the key '#', and "key a b" is
    // refused.
    if (!trim(strip_comment(rest.substr(end))).empty()) return "key takes one key";
    e.key = key_by_name(k);
    if (e.key < 0)
      return "unknown key '" + shown_text(k) +
             "' (a printable character, space, enter, backspace, esc, up, down, left, right, "
             "home, end, pageup, pagedown, f2 or f10)";
    e.kind = ScriptEvent::KEY;
    events.push_back(e);
    return "";
  }

  // "click 10 20 # note" gives two words here. In "click 10 20#note" the '#' follows no blank, so
  // the second word is "20#note" and parse_number refuses it.
  const std::vector<std::string> args = split(strip_comment(rest));
  long a = 0, b = 0;

  if (cmd == "move" || cmd == "click" || cmd == "rclick") {
    // The bounds are those of int, so the casts from long below lose nothing.
    if (args.size() != 2 || !parse_number(args[0], INT_MIN, INT_MAX, a) ||
        !parse_number(args[1], INT_MIN, INT_MAX, b))
      return cmd + " needs two whole numbers X Y";
    e.kind = cmd == "move" ? ScriptEvent::MOVE
                           : cmd == "click" ? ScriptEvent::CLICK : ScriptEvent::RCLICK;
    e.x = int(a);
    e.y = int(b);
  } else if (cmd == "wait") {
    if (args.size() != 1 || !parse_number(args[0], 0, SCRIPT_MAX_WAIT_MS, a))
      return "wait needs a number of milliseconds, 0.." + std::to_string(SCRIPT_MAX_WAIT_MS);
    e.kind = ScriptEvent::WAIT;
    e.ms = unsigned(a);
  } else if (cmd == "shot" || cmd == "dump") {
    if (args.size() != 1 || !good_name(args[0]))
      return cmd + " needs one name of letters, digits, '_', '-' or '.'";
    e.kind = cmd == "shot" ? ScriptEvent::SHOT : ScriptEvent::DUMP;
    e.text = args[0];
  } else {
    return "unknown event '" + shown_text(cmd) + "'";
  }
  events.push_back(std::move(e));
  return "";
}

// Reads one line into `raw` without its end; false at the end of the input or when the line is
// longer than SCRIPT_MAX_LINE (`too_long`), so no line, however long, is held whole.
bool read_line(std::istream& in, std::string& raw, bool& too_long, size_t& total) {
  raw.clear();
  too_long = false;
  std::streambuf* sb = in.rdbuf();
  for (;;) {
    const int c = sb->sbumpc();
    // A last line without a newline still counts, but nothing is reported after a final newline.
    if (c == std::char_traits<char>::eof()) return !raw.empty();
    ++total;
    if (c == '\n') return true;
    // The newline is tested first, so a line of exactly SCRIPT_MAX_LINE bytes passes. One byte
    // more returns true with `too_long` set, which lets parse_script count the line before it
    // names it.
    if (raw.size() == SCRIPT_MAX_LINE) {
      too_long = true;
      return true;
    }
    raw.push_back(char(c));
  }
}

}  // namespace

bool parse_script(std::istream& in, const std::string& file, std::vector<ScriptEvent>& events,
                  std::string& error) {
  events.clear();
  std::string raw;
  int line = 0;
  size_t total = 0;
  bool too_long = false;
  auto fail = [&](const std::string& what) {
    error = shown_text(file, 200) + ":" + std::to_string(line) + ": " + what;
    events.clear();
    return false;
  };
  while (read_line(in, raw, too_long, total)) {
    ++line;
    if (too_long)
      return fail("line longer than " + std::to_string(SCRIPT_MAX_LINE) + " bytes");
    // `total` also counts newlines and skipped lines, so a script of comments alone is bounded
    // too.
    if (total > SCRIPT_MAX_BYTES)
      return fail("the script goes on past " + std::to_string(SCRIPT_MAX_BYTES >> 20) + " MiB");
    // Lines that end in CR LF leave a '\r', which blank() does not cover and trim would keep.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string s = trim(raw);
    if (s.empty() || s[0] == '#') continue;
    std::string what = parse_line(s, line, events);
    if (!what.empty()) return fail(what);
  }
  return true;
}

// The text of a `type` event is escaped and cut at 40 bytes, so this is for reading and not for
// parsing back.
std::string event_text(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptEvent::KEY: return "key " + key_name(e.key);
    case ScriptEvent::TYPE: return "type " + shown_text(e.text, 40);
    case ScriptEvent::MOVE: return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
    case ScriptEvent::CLICK: return "click " + std::to_string(e.x) + " " + std::to_string(e.y);
    case ScriptEvent::RCLICK: return "rclick " + std::to_string(e.x) + " " + std::to_string(e.y);
    case ScriptEvent::WAIT: return "wait " + std::to_string(e.ms);
    case ScriptEvent::SHOT: return "shot " + e.text;
    case ScriptEvent::DUMP: return "dump " + e.text;
  }
  return "";
}

}  // namespace vonde
