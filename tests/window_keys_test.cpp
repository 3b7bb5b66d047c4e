#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_keys.h"

namespace vonde {
namespace {

struct DownCase {
  const char* what;
  WindowKey key;
  int digit;
  bool alt, repeat;
  int game_key;
  WindowAction action;
};

TEST(WindowKeys, KeyPresses) {
  const DownCase cases[] = {
      {"enter", WindowKey::enter, 0, false, false, 13, WindowAction::none},
      {"keypad enter", WindowKey::keypad_enter, 0, false, false, 13, WindowAction::none},
      {"enter held down repeats", WindowKey::enter, 0, false, true, 13, WindowAction::none},
      {"backspace", WindowKey::backspace, 0, false, false, 8, WindowAction::none},
      {"escape", WindowKey::escape, 0, false, false, 27, WindowAction::none},
      {"keypad 1", WindowKey::keypad_digit, 1, false, false, '1', WindowAction::none},
      {"keypad 9", WindowKey::keypad_digit, 9, false, false, '9', WindowAction::none},
      {"keypad 0", WindowKey::keypad_digit, 0, false, false, '0', WindowAction::none},
      {"alt+enter", WindowKey::enter, 0, true, false, -1, WindowAction::toggle_fullscreen},
      {"alt+keypad enter", WindowKey::keypad_enter, 0, true, false, -1,
       WindowAction::toggle_fullscreen},
      {"alt+enter held: toggles once", WindowKey::enter, 0, true, true, -1, WindowAction::none},
      {"F11", WindowKey::f11, 0, false, false, -1, WindowAction::toggle_fullscreen},
      {"F11 held", WindowKey::f11, 0, false, true, -1, WindowAction::none},
      {"F12", WindowKey::f12, 0, false, false, -1, WindowAction::screenshot},
      {"F12 held: one shot", WindowKey::f12, 0, false, true, -1, WindowAction::none},
      {"F10", WindowKey::f10, 0, false, false, -1, WindowAction::toggle_scaling},
      {"F10 held: one change", WindowKey::f10, 0, false, true, -1, WindowAction::none},
      {"Ctrl+G", WindowKey::ctrl_g, 0, false, false, -1, WindowAction::toggle_grab},
      {"Ctrl+G held: one change", WindowKey::ctrl_g, 0, false, true, -1, WindowAction::none},
      {"a key that comes as text", WindowKey::other, 0, false, false, -1, WindowAction::none},
  };
  for (const DownCase& c : cases) {
    KeyTranslator t;
    KeyOutcome out = t.key_down(c.key, c.digit, c.alt, c.repeat);
    EXPECT_EQ(out.key, c.game_key) << c.what;
    EXPECT_EQ(out.action, c.action) << c.what;
  }
}

std::vector<int> typed(KeyTranslator& t, const char* text) {
  std::vector<int> keys;
  t.text(text, keys);
  return keys;
}

TEST(WindowKeys, TextAsTyped) {
  KeyTranslator t;
  EXPECT_EQ(typed(t, "Q"), std::vector<int>{'Q'});
  EXPECT_EQ(typed(t, "!?"), (std::vector<int>{'!', '?'}));
  EXPECT_EQ(typed(t, " ~"), (std::vector<int>{' ', '~'}));
  // Beyond printable ASCII the font has nothing: whole UTF-8 sequences are dropped.
  EXPECT_EQ(typed(t, "a\xC3\xA9" "b\xE2\x82\xAC"), (std::vector<int>{'a', 'b'}));
}

TEST(WindowKeys, KeypadDigitIsNotTypedTwice) {
  KeyTranslator t;
  // Num Lock on: the press and then its text; the game gets the digit once.
  EXPECT_EQ(t.key_down(WindowKey::keypad_digit, 4, false, false).key, '4');
  EXPECT_TRUE(typed(t, "4").empty());
  // The same digit typed on the main row afterwards is a key of its own.
  t.key_down(WindowKey::other, 0, false, false);
  EXPECT_EQ(typed(t, "4"), std::vector<int>{'4'});
  // Num Lock off: no text follows the keypad; the next key's text must not be swallowed.
  EXPECT_EQ(t.key_down(WindowKey::keypad_digit, 7, false, false).key, '7');
  t.key_down(WindowKey::other, 0, false, false);
  EXPECT_EQ(typed(t, "7"), std::vector<int>{'7'});
  // Only the digit's own text is dropped, and only once.
  t.key_down(WindowKey::keypad_digit, 2, false, false);
  EXPECT_EQ(typed(t, "x"), std::vector<int>{'x'});
  EXPECT_EQ(typed(t, "2"), std::vector<int>{'2'});
}

}  // namespace
}  // namespace vonde
