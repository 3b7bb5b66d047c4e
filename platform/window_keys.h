// What the window's keys mean to the game: free of SDL, so that the rules can be tested.
#pragma once

#include <vector>

namespace vonde {

// The keys the window handles itself on a key press; everything printable comes as text.
enum class WindowKey {
  other, enter, keypad_enter, backspace, escape, keypad_digit, f11, f12,
  up, down, left, right, home, end, pageup, pagedown, f2, f10, ctrl_g,
};

enum class WindowAction { none, toggle_fullscreen, screenshot, toggle_scaling, toggle_grab };

struct KeyOutcome {
  int key = -1;  // the key the game gets, -1 none
  WindowAction action = WindowAction::none;
};

class KeyTranslator {
 public:
  // A key going down (repeat: held down, the keyboard's auto-repeat). digit: 0..9 for the keypad.
  KeyOutcome key_down(WindowKey key, int digit, bool alt, bool repeat);
  // The characters one text event (UTF-8) gives the game, appended to keys.
  void text(const char* utf8, std::vector<int>& keys);

 private:
  // A keypad digit with Num Lock on also arrives as text; that copy is dropped.
  int pending_digit_text_ = -1;
};

}  // namespace vonde
