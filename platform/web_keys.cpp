#include "platform/web_keys.h"

#include "platform/keys.h"

namespace vonde {

PageKeyOutcome page_key_down(const PageKey& k) {
  PageKeyOutcome r;
  // The browser's own shortcuts (reload, close, copy ...) stay the browser's; AltGr arrives as
  // Ctrl+Alt and types characters.
  if ((k.ctrl || k.meta) && !(k.ctrl && k.alt)) return r;
  r.handled = true;
  // The keypad's digits whatever Num Lock says: its code names the key, not what it types.
  if (k.code.size() == 7 && k.code.substr(0, 6) == "Numpad" && k.code[6] >= '0' &&
      k.code[6] <= '9') {
    r.out.key = k.code[6];
    return r;
  }
  if (k.key == "Enter") {
    if (!k.alt)
      r.out.key = 13;
    else if (!k.repeat)
      r.out.action = WindowAction::toggle_fullscreen;
    return r;
  }
  if (k.key == "Backspace") {
    r.out.key = 8;
    return r;
  }
  if (k.key == "Escape") {
    r.out.key = 27;
    return r;
  }
  static const struct {
    const char* name;
    int key;
  } named[] = {{"ArrowUp", KEY_UP},     {"ArrowDown", KEY_DOWN}, {"ArrowLeft", KEY_LEFT},
               {"ArrowRight", KEY_RIGHT}, {"Home", KEY_HOME},      {"End", KEY_END},
               {"PageUp", KEY_PAGEUP},  {"PageDown", KEY_PAGEDOWN}, {"F2", KEY_F2},
               {"F10", KEY_F10}};
  for (const auto& n : named)
    if (k.key == n.name) {
      r.out.key = n.key;
      return r;
    }
  if (k.key == "F11") {
    if (!k.repeat) r.out.action = WindowAction::toggle_fullscreen;
    return r;
  }
  // The font has printable ASCII only; anything else (other letters, dead keys, other F keys)
  // is left to the browser.
  if (k.key.size() == 1 && k.key[0] >= 32 && k.key[0] <= 126) {
    r.out.key = k.key[0];
    return r;
  }
  r.handled = false;
  return r;
}

}  // namespace vonde
