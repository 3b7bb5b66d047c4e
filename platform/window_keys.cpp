#include "platform/window_keys.h"

namespace vonde {

KeyOutcome KeyTranslator::key_down(WindowKey key, int digit, bool alt, bool repeat) {
  pending_digit_text_ = -1;
  KeyOutcome out;
  switch (key) {
    case WindowKey::enter:
    case WindowKey::keypad_enter:
      if (alt) {
        if (!repeat) out.action = WindowAction::toggle_fullscreen;
      } else {
        out.key = 13;
      }
      break;
    case WindowKey::backspace: out.key = 8; break;
    case WindowKey::escape: out.key = 27; break;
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
    case WindowKey::other: break;
  }
  return out;
}

void KeyTranslator::text(const char* utf8, std::vector<int>& keys) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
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
