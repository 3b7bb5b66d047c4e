/*
 * Turns settings text into a list of lines and back, so that changing one value leaves the other
 * lines' text alone. read_settings_file loads the bytes and hands them to parse_settings, which
 * stores each line and marks the usable ones as entries; find and set match entries only. text
 * joins the stored lines for write_settings_file. Keys are lowered only in parsing, so find and
 * set must be given lower-case keys.
 */
#include "platform/settings_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/session.h"
#include "platform/shown_text.h"

namespace vonde {

namespace {

constexpr size_t SETTINGS_MAX_BYTES = 1 << 20;  // a settings file is a few hundred bytes

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A value that trimming would change, or that starts with a quote, is written between quotes;
// reading takes one pair of quotes off, so every value comes back as it was set.
std::string quoted(const std::string& v) {
  return trimmed(v) != v || (!v.empty() && v.front() == '"') ? '"' + v + '"' : v;
}

std::string unquoted(const std::string& v) {
  // A lone quote is front and back at once; the size check leaves it whole.
  return v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
}

}  // namespace

// The pointer leads into `lines`, so it may dangle once set adds a line.
const SettingsFile::Line* SettingsFile::find(const std::string& key) const {
  for (const Line& l : lines)
    if (l.entry && l.key == key) return &l;
  return nullptr;
}

void SettingsFile::set(const std::string& key, const std::string& value) {
  Line line;
  line.text = key + " = " + quoted(value);
  line.key = key;
  line.value = value;
  line.entry = true;
  for (Line& l : lines)
    if (l.entry && l.key == key) {
      if (l.value != value) line.number = l.number, l = line;  // an unchanged line keeps its look
      return;
    }
  lines.push_back(line);
}

std::string SettingsFile::text() const {
  std::string t;
  for (const Line& l : lines) t += l.text + "\n";
  return t;
}

SettingsFile parse_settings(const std::string& text, const std::string& file,
                            std::vector<std::string>& problems) {
  SettingsFile out;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    // getline splits at the newline only, so a CRLF file leaves a '\r' that would end up in the
    // value.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    SettingsFile::Line line;
    line.text = raw;
    line.number = number;
    const std::string t = trimmed(raw);
    auto damaged = [&](const std::string& why) {
      problems.push_back(file + ":" + std::to_string(number) + ": " + why);
    };
    if (!t.empty() && t[0] != '#') {
      // The first '=' divides: `a = b=c` gives key a and value b=c.
      const size_t eq = t.find('=');
      const std::string key = eq == std::string::npos ? "" : lower(trimmed(t.substr(0, eq)));
      if (eq == std::string::npos) {
        damaged("not a 'key = value' line");
      } else if (key.empty() || key.find_first_of(" \t") != std::string::npos) {
        damaged("no key before '='");
      } else if (out.find(key)) {
        // Keys are compared lowered, so Speed after speed is a repeat; its line stays a non-entry.
        damaged("'" + shown_text(key, 40) + "' again (the first one holds)");
      } else {
        line.key = key;
        line.value = unquoted(trimmed(t.substr(eq + 1)));
        line.entry = true;
      }
    }
    out.lines.push_back(line);
  }
  return out;
}

std::string default_settings_path(const Environment& env) {
  const std::string config = config_home(env);
  return config.empty() ? "" : config + "/vonde/vonde.conf";
}

bool read_settings_file(const std::string& path, SettingsFile& out,
                        std::vector<std::string>& problems, std::string& why) {
  out = SettingsFile{};
  std::error_code ec;
  // Only a certain absence counts as an empty file. When the check itself fails, ec is set and
  // opening decides.
  if (!std::filesystem::exists(path, ec) && !ec) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  // One byte over the limit is asked for: a file of exactly 1048576 bytes passes, a longer one
  // fills the buffer and is refused below. A short read sets eof and fail but not bad.
  std::string text(SETTINGS_MAX_BYTES + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  if (in.bad()) {
    why = "cannot read it";
    return false;
  }
  text.resize(size_t(in.gcount()));
  if (text.size() > SETTINGS_MAX_BYTES) {
    why = "longer than 1 MiB";
    return false;
  }
  out = parse_settings(text, path, problems);
  return true;
}

bool write_settings_file(const std::string& path, const SettingsFile& file, std::string& why) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  // The ec form reports failure without throwing; the result rests on the write below alone.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  return write_file_atomically(path, file.text(), why);
}

}  // namespace vonde
