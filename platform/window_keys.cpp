/*
 * Turns key presses and text events into key codes for the game and actions for the window. A
 * keypad digit can arrive both ways, so key_down delivers it at once and notes it in
 * pending_digit_text_, and text then drops the matching copy. This relies on the calls coming in
 * event order, a press before its text.
 */
#include "platform/window_keys.h"

#include "platform/keys.h"

namespace vonde {

KeyOutcome KeyTranslator::key_down(WindowKey key, int digit, bool alt, bool repeat) {
  // Each press forgets the previous digit, so one whose text never came cannot swallow the same
  // digit typed later.
  pending_digit_text_ = -1;
  KeyOutcome out;
  switch (key) {
    case WindowKey::enter:
    case WindowKey::keypad_enter:
      if (alt) {
        // Holding Alt+Enter toggles once; its repeats give neither an action nor a key.
        if (!repeat) out.action = WindowAction::toggle_fullscreen;
      } else {
        out.key = 13;
      }
      break;
    case WindowKey::backspace: out.key = 8; break;
    case WindowKey::escape: out.key = KEY_ESCAPE; break;
    case WindowKey::up: out.key = KEY_UP; break;
    case WindowKey::down: out.key = KEY_DOWN; break;
    case WindowKey::left: out.key = KEY_LEFT; break;
    case WindowKey::right: out.key = KEY_RIGHT; break;
    case WindowKey::home: out.key = KEY_HOME; break;
    case WindowKey::end: out.key = KEY_END; break;
    case WindowKey::pageup: out.key = KEY_PAGEUP; break;
    case WindowKey::pagedown: out.key = KEY_PAGEDOWN; break;
    case WindowKey::f2: out.key = KEY_F2; break;
    case WindowKey::keypad_digit:
      if (digit >= 0 && digit <= 9) {
        out.key = '0' + digit;
        pending_digit_text_ = out.key;
      }
      break;
    case WindowKey::f11:
      if (!repeat) out.action = WindowAction::toggle_fullscreen;
      break;
    case WindowKey::f12:
      if (!repeat) out.action = WindowAction::screenshot;
      break;
    // The window's own keys: how the screen fills it, and whether it holds the mouse.
    case WindowKey::f10:
      if (!repeat) out.action = WindowAction::toggle_scaling;
      break;
    case WindowKey::ctrl_g:
      if (!repeat) out.action = WindowAction::toggle_grab;
      break;
    case WindowKey::other: break;
  }
  return out;
}

void KeyTranslator::text(const char* utf8, std::vector<int>& keys) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  // After keypad 5 the text "5" is dropped once, but a longer text such as "55" passes whole.
  if (pending_digit_text_ >= 0 && p[0] == pending_digit_text_ && p[1] == 0) {
    pending_digit_text_ = -1;
    return;
  }
  pending_digit_text_ = -1;
  // The font has printable ASCII only; other characters (whole UTF-8 sequences) are dropped.
  for (; *p; ++p)
    if (*p >= 32 && *p <= 126) keys.push_back(*p);
}

}  // namespace vonde
