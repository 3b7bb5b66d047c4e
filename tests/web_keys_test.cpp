// The page's keys as the game gets them: the browser names keys by what they type (key) and
// where they are (code).
#include <gtest/gtest.h>

#include "platform/web_keys.h"

namespace vonde {
namespace {

TEST(PageKeys, EachKeyGivesTheGameItsCodeOrAWindowAction) {
  const auto FULL = WindowAction::toggle_fullscreen;
  const auto NONE = WindowAction::none;
  struct Case {
    PageKey key;
    int game_key;
    WindowAction action;
    bool handled;
  } cases[] = {
      {{"a", "KeyA"}, 'a', NONE, true},
      {{"Q", "KeyQ"}, 'Q', NONE, true},
      {{" ", "Space"}, ' ', NONE, true},         // also keeps the page from scrolling
      {{"?", "Slash"}, '?', NONE, true},
      {{"8", "Digit8"}, '8', NONE, true},
      // The keypad walks whatever Num Lock says.
      {{"8", "Numpad8"}, '8', NONE, true},
      {{"ArrowUp", "Numpad8"}, '8', NONE, true},
      {{"Home", "Numpad7"}, '7', NONE, true},
      {{"Enter", "Enter"}, 13, NONE, true},
      {{"Enter", "NumpadEnter"}, 13, NONE, true},
      {{"Backspace", "Backspace"}, 8, NONE, true},
      {{"Escape", "Escape"}, 27, NONE, true},
      // Full screen from F11 and Alt+Enter, once however long the key is held.
      {{"F11", "F11"}, -1, FULL, true},
      {{"F11", "F11", false, false, false, true}, -1, NONE, true},
      {{"Enter", "Enter", true}, -1, FULL, true},
      {{"Enter", "Enter", true, false, false, true}, -1, NONE, true},
      // The browser's shortcuts stay the browser's; AltGr (Ctrl+Alt) types.
      {{"r", "KeyR", false, true}, -1, NONE, false},
      {{"w", "KeyW", false, false, true}, -1, NONE, false},
      {{"@", "KeyQ", true, true}, '@', NONE, true},
      // Nothing the font cannot show; unknown keys are left to the browser.
      {{"é", "Digit2"}, -1, NONE, false},
      {{"Dead", "BracketLeft"}, -1, NONE, false},
      {{"F5", "F5"}, -1, NONE, false},
      {{"Shift", "ShiftLeft"}, -1, NONE, false},
  };
  for (const Case& c : cases) {
    PageKeyOutcome o = page_key_down(c.key);
    SCOPED_TRACE(std::string(c.key.key) + " / " + std::string(c.key.code));
    EXPECT_EQ(o.out.key, c.game_key);
    EXPECT_EQ(o.out.action, c.action);
    EXPECT_EQ(o.handled, c.handled);
  }
}

}  // namespace
}  // namespace vonde
