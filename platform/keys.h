// The keys the back ends give the game beyond printable ASCII, and their names in scripts,
// recordings and the settings file.
#pragma once

#include <string>

namespace vonde {

enum : int {
  KEY_BACKSPACE = 8,
  KEY_ENTER = 13,
  KEY_ESCAPE = 27,
  // Keys with no character of their own, above every byte.
  KEY_UP = 256,
  KEY_DOWN,
  KEY_LEFT,
  KEY_RIGHT,
  KEY_HOME,
  KEY_END,
  KEY_PAGEUP,
  KEY_PAGEDOWN,
  KEY_F2,
  KEY_F10,
};

// The key a name stands for: a name of the table ("space", "esc", "up", "f2" ...) or one
// printable character other than space; -1 for anything else.
int key_by_name(const std::string& name);

// A key's name as key_by_name reads it; "" for a key that has none (a control byte, say).
std::string key_name(int key);

}  // namespace vonde
