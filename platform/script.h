// The headless runner's scripts: one event a line.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace vonde {

// A script is read whole before the game starts, so its size is bounded; each event costs a
// few dozen bytes, a `type` line its own characters once.
constexpr size_t SCRIPT_MAX_LINE = 64 * 1024;
constexpr size_t SCRIPT_MAX_BYTES = 16 * 1024 * 1024;
constexpr unsigned SCRIPT_MAX_WAIT_MS = 3600 * 1000;  // an hour of game time

struct ScriptEvent {
  enum Kind { KEY, TYPE, MOVE, CLICK, RCLICK, WAIT, SHOT, DUMP };
  Kind kind = KEY;
  int line = 0;      // where it came from, for messages
  int key = 0;       // KEY
  int x = 0, y = 0;  // MOVE, CLICK, RCLICK
  unsigned ms = 0;   // WAIT
  std::string text;  // TYPE: its characters, one key each; SHOT, DUMP: the file's name
};

// Reads a whole script. On a malformed line, a line over SCRIPT_MAX_LINE bytes or a script over
// SCRIPT_MAX_BYTES returns false with "FILE:LINE: what is wrong" in `error`.
bool parse_script(std::istream& in, const std::string& file, std::vector<ScriptEvent>& events,
                  std::string& error);

// The event as a script would write it, for messages.
std::string event_text(const ScriptEvent& e);

}  // namespace vonde
