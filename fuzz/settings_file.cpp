// The settings file: any text keeps every line it held, reports each damaged line once as
// "FILE:LINE: what" in one short printable line, and gives launch options inside their ranges;
// values set again read back as they were.
#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"
#include "fuzz/fuzz_support.h"
#include "platform/settings_file.h"
#include "program/settings.h"

using namespace vonde;

namespace {

// The lines as a reader sees them: split at '\n', one '\r' before it dropped, every line
// ending in '\n' when written again.
std::string as_lines(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string name = "vonde.conf";
  std::vector<std::string> problems;
  SettingsFile f = parse_settings(text, name, problems);
  fuzz::require(f.text() == as_lines(text), "every line is kept as it was", f.text());

  LaunchOptions o;
  settings_to_options(f, name, 0, o, problems);
  fuzz::require(problems.size() <= f.lines.size(), "a line is reported at most once");
  for (const std::string& p : problems) fuzz::require_error_line(p, name);

  if (o.players) fuzz::require(o.players >= 2 && o.players <= 4, "2 to 4 players");
  if (o.board_given && !o.presets.random_board)
    fuzz::require(o.board_w >= 10 && o.board_w <= 30 && o.board_h >= 10 && o.board_h <= 30,
                  "board sides 10 to 30");
  for (int p = 0; p < PLAYER_SLOTS; ++p) {
    const std::string& n = o.presets.names[p];
    fuzz::require(n.size() <= 8, "a name fits", n);
    const int c = o.presets.colours[p];
    fuzz::require(c == 0 || (c >= 32 && c <= 125), "a colour of the columns");
  }
  fuzz::require(o.keys.size() <= f.lines.size(), "a key a line at most");

  // Every entry's value, set again, reads back the same: what the game writes it reads.
  SettingsFile again = f;
  for (const SettingsFile::Line& l : f.lines)
    if (l.entry) again.set(l.key, l.value + " ");
  std::vector<std::string> none;
  const SettingsFile back = parse_settings(again.text(), name, none);
  for (const SettingsFile::Line& l : f.lines)
    if (l.entry) {
      const SettingsFile::Line* b = back.find(l.key);
      fuzz::require(b && b->value == l.value + " ", "a value set comes back as it was", l.value);
    }
  return 0;
}
