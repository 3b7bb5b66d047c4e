// Outside text (a script line, a command-line value, a file name) made fit for a one-line
// message: whatever a terminal would act on is shown as an escape, and a long value is cut
// after about `max_bytes` bytes of what is shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vonde {

inline std::string shown_text(std::string_view s, size_t max_bytes = 80) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (out.size() >= max_bytes) {  // escapes count as what they show
      out += "...";
      break;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (c < 32 || c >= 127) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace vonde
