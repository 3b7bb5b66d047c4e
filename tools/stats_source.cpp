/*
 * Turns the text of the creature statistics into one flat run of bytes, checking it strictly on
 * the way. Each line is stripped of its comment, split at the bar into a head and its values, and
 * appended to the output. Because kinds must come in order and with a full set of values, the
 * position of a byte alone tells its kind and field.
 */
#include "tools/stats_source.h"

#include <cctype>
#include <sstream>

#include "platform/shown_text.h"

namespace vonde {

namespace {

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Six digits at most, so stol cannot overflow. Signs are refused, which leaves callers only the
// upper bound to check.
bool whole_number(const std::string& word, long& v) {
  if (word.empty() || word.size() > 6) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  v = std::stol(word);
  return true;
}

}  // namespace

bool parse_stats_source(const std::string& text, const std::string& file_name,
                        std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  int kind = 0;  // the last kind read
  // Empties the output as well, so values from earlier lines do not outlive an error.
  auto fail = [&](const std::string& what) {
    error = shown_text(file_name, 200) + ":" + std::to_string(line_no) + ": " + what;
    bytes.clear();
    return false;
  };
  while (std::getline(in, raw)) {
    ++line_no;
    // A '#' cuts the line wherever it stands, even inside the name; without one, find gives npos
    // and the whole line is kept.
    std::string line = trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    size_t bar = line.find('|');
    if (bar == std::string::npos)
      return fail("a kind's line is: number, name, '|', then " + std::to_string(STATS_FIELDS) +
                  " values");
    std::istringstream head(line.substr(0, bar));
    std::string word;
    long k = 0;
    // Only the first word before the bar is read; the name after it is not checked or stored.
    if (!(head >> word) || !whole_number(word, k))
      return fail("the line must start with the kind's number");
    // Comes before the order check so that a line after kind 26 is told there are no more kinds,
    // not that kind 27 is next.
    if (kind == STATS_KINDS) return fail("there are only " + std::to_string(STATS_KINDS) + " kinds");
    if (k != kind + 1)
      return fail("kind " + std::to_string(kind + 1) + " comes next, not " + shown_text(word) +
                  " (the kinds go in order, each once)");
    kind = int(k);
    std::istringstream values(line.substr(bar + 1));
    int n = 0;
    while (values >> word) {
      long v = 0;
      if (!whole_number(word, v) || v > 255)
        return fail("'" + shown_text(word) + "' is not a value 0..255");
      // Counts before storing, so a fourteenth value is refused and never reaches the output.
      if (++n > STATS_FIELDS) return fail("more than " + std::to_string(STATS_FIELDS) + " values");
      bytes.push_back(uint8_t(v));
    }
    if (n < STATS_FIELDS)
      return fail("kind " + std::to_string(kind) + " has " + std::to_string(n) + " values, not " +
                  std::to_string(STATS_FIELDS));
  }
  if (kind < STATS_KINDS) {
    line_no = line_no ? line_no : 1;
    return fail("kind " + std::to_string(kind + 1) + " is missing: every one of the " +
                std::to_string(STATS_KINDS) + " kinds needs its line");
  }
  return true;
}

}  // namespace vonde
