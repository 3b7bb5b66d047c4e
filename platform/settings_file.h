// The settings file: plain "key = value" lines, "#" comments, kept line for line. A value
// with blanks at either end (or a leading '"') is written between double quotes.
//
// Reading never loses anything: comments, blank lines, keys this version does not know and
// damaged lines stay as they were, and writing changes only the values it is given, so the
// file is never written back with less than it held.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/user_folders.h"

namespace vonde {

struct SettingsFile {
  struct Line {
    std::string text;          // the line as read (or as made by set)
    std::string key, value;    // for an entry: trimmed and unquoted, the key in lower case
    bool entry = false;        // a well-formed, first "key = value" of its key
    int number = 0;            // where it was read; 0 for a line added since
  };
  std::vector<Line> lines;

  // The entry for `key`, or nullptr.
  const Line* find(const std::string& key) const;
  // Gives `key` the value: its entry's line is rewritten in place, or a line is added at
  // the end.
  void set(const std::string& key, const std::string& value);
  std::string text() const;
};

// Parses the file's text. A damaged line (no "=", no key, a key twice) is kept as it is and
// reported in `problems` as "FILE:LINE: what is wrong".
SettingsFile parse_settings(const std::string& text, const std::string& file,
                            std::vector<std::string>& problems);

// config_home()/vonde/vonde.conf; empty when there is no config folder.
std::string default_settings_path(const Environment& env = process_environment());

// Reads `path`. A missing file is an empty one. False with the reason in `why` when the file
// is there but cannot be read whole: it must then not be written over.
bool read_settings_file(const std::string& path, SettingsFile& out,
                        std::vector<std::string>& problems, std::string& why);

// Writes through a temporary file and a rename, making the folder when missing.
bool write_settings_file(const std::string& path, const SettingsFile& file, std::string& why);

}  // namespace vonde
