// The headless runner's script parser: any text gives events that keep their promises or an
// error with its line.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/keys.h"
#include "platform/script.h"

using namespace vonde;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::vector<ScriptEvent> events;
  std::string error;
  if (!parse_script(in, "s.txt", events, error)) {
    fuzz::require_error_line(error, "s.txt");
    return 0;
  }
  // Counting starts at 1 because the last line may have no newline: "a\nb" has one newline but two
  // lines. This is the highest line number an event may carry.
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  int last_line = 0;
  for (const ScriptEvent& e : events) {
    // Equal line numbers pass, so several events may come from one line; only going backwards
    // fails.
    fuzz::require(e.line >= last_line && e.line >= 1 && size_t(e.line) <= lines,
                  "events keep their lines, in order");
    last_line = e.line;
    switch (e.kind) {
      case ScriptEvent::KEY:
        // The name must lead back to the same key code, so two keys sharing one name would fail
        // here for one of them.
        fuzz::require(!key_name(e.key).empty() && key_by_name(key_name(e.key)) == e.key,
                      "a key is one the game knows, by its own name");
        break;
      case ScriptEvent::TYPE:
        fuzz::require(!e.text.empty() && e.text.size() <= SCRIPT_MAX_LINE, "type has some text");
        for (char c : e.text) fuzz::require(c >= 32 && c <= 126, "type gives printable keys");
        break;
      case ScriptEvent::WAIT:
        fuzz::require(e.ms <= SCRIPT_MAX_WAIT_MS, "a wait has an end");
        break;
      case ScriptEvent::SHOT:
      case ScriptEvent::DUMP:
        // Refusing a leading dot rules out ".." and refusing '/' rules out subfolders and absolute
        // paths.
        fuzz::require(!e.text.empty() && e.text[0] != '.' && e.text.find('/') == std::string::npos,
                      "a file name stays inside the output folder", e.text);
        break;
      default:
        break;
    }
    // Checked for every kind of event, including those the switch passes over.
    const std::string shown = event_text(e);
    for (char c : shown) fuzz::require(c >= 32 && c < 127, "an event is shown in plain text", shown);
  }
  return 0;
}
