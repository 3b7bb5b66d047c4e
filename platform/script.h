// The headless runner's scripts: one event a line.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace vonde {

struct ScriptEvent {
  enum Kind { KEY, MOVE, CLICK, RCLICK, WAIT, SHOT, DUMP };
  Kind kind = KEY;
  int line = 0;      // where it came from, for messages
  std::string text;  // the line as written, without its comment
  int key = 0;       // KEY
  int x = 0, y = 0;  // MOVE, CLICK, RCLICK
  unsigned ms = 0;   // WAIT
  std::string name;  // SHOT, DUMP: the file's name without its extension
};

// Reads a whole script. `type` gives one KEY event per character. On a malformed line returns
// false with "FILE:LINE: what is wrong" in `error`.
bool parse_script(std::istream& in, const std::string& file, std::vector<ScriptEvent>& events,
                  std::string& error);

}  // namespace vonde
