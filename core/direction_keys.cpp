/*
 * Turns a pressed key into the command key it stands for, trying the player's remappings first.
 */
#include "core/direction_keys.h"

#include "core/options.h"
#include "platform/keys.h"

namespace vonde {

int keypad_key(int key) {
  // The first matching binding wins, and its command is returned as it is, without passing through
  // the switch.
  for (const KeyBinding& b : launch_options().keys)
    if (b.key == key) return b.command;
  switch (key) {
    case KEY_UP: return '8';
    case KEY_DOWN: return '2';
    case KEY_LEFT: return '4';
    case KEY_RIGHT: return '6';
    case KEY_HOME: return '7';
    case KEY_PAGEUP: return '9';
    case KEY_END: return '1';
    case KEY_PAGEDOWN: return '3';
    default: return key;
  }
}

}  // namespace vonde
