#include "core/direction_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "core/options.h"
#include "game_fixture.h"
#include "platform/keys.h"
#include "platform/window_keys.h"
#include "run_exe.h"

namespace vonde {
namespace {

TEST(DirectionKeys, NamesReadBackAndTheKeysStandForTheirDigits) {
  const struct {
    const char* name;
    int key;
    int digit;  // what the key means where a keypad digit is asked for
  } cases[] = {
      {"up", KEY_UP, '8'},     {"down", KEY_DOWN, '2'},         {"left", KEY_LEFT, '4'},
      {"right", KEY_RIGHT, '6'}, {"home", KEY_HOME, '7'},       {"pageup", KEY_PAGEUP, '9'},
      {"end", KEY_END, '1'},   {"pagedown", KEY_PAGEDOWN, '3'}, {"f2", KEY_F2, KEY_F2},
      {"f10", KEY_F10, KEY_F10}, {"esc", KEY_ESCAPE, KEY_ESCAPE}, {"5", '5', '5'},
      {"space", ' ', ' '},     {"s", 's', 's'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key_by_name(c.name), c.key);
    EXPECT_EQ(key_name(c.key), c.name);
    // Only the eight direction keys turn into digits; a function key, escape, a letter or a digit
    // comes back unchanged.
    EXPECT_EQ(keypad_key(c.key), c.digit);
  }
  // Names are matched with their case, and an escape character is not accepted in place of the
  // name "esc".
  for (const char* bad : {"", "Up", "f1", "ab", "\x1b"}) EXPECT_EQ(key_by_name(bad), -1) << bad;
  EXPECT_EQ(key_name(1), "");

  KeyTranslator window;
  EXPECT_EQ(window.key_down(WindowKey::pageup, 0, false, false).key, KEY_PAGEUP);
  EXPECT_EQ(window.key_down(WindowKey::left, 0, false, true).key, KEY_LEFT);  // held: walks on
}

// A key bound with --key stands for its command's own key wherever a direction or a command
// is read; the other keys keep their meaning.
TEST(DirectionKeys, ABoundKeyStandsForItsCommand) {
  LaunchOptions& o = launch_options();
  o = LaunchOptions{};
  o.keys = {{'w', '8'}, {'g', 't'}, {KEY_F10, ' '}};
  EXPECT_EQ(keypad_key('w'), '8');
  EXPECT_EQ(keypad_key('g'), 't');
  EXPECT_EQ(keypad_key(KEY_F10), ' ');
  EXPECT_EQ(keypad_key(KEY_UP), '8');
  EXPECT_EQ(keypad_key('t'), 't');
  EXPECT_EQ(keypad_key('x'), 'x');
  o = LaunchOptions{};
}

// The scripted walk, flight, fight and shot played once with digits and once with the arrow
// and Home/End/Page keys in their place: the same game to the last byte.
TEST(DirectionKeys, ArrowsAndPageKeysPlayTheSameGameAsTheDigits) {
  test::BlankPictures pictures{"direction_keys"};
  std::ifstream in(VONDE_SOURCE_DIR "/tests/scripts/play_moves.txt");
  std::stringstream digits;
  digits << in.rdbuf();
  std::string named = digits.str();
  const std::pair<const char*, const char*> swaps[] = {
      {"key 8", "key up"},   {"key 2", "key down"}, {"key 4", "key left"},
      {"key 6", "key right"}, {"key 7", "key home"}, {"key 9", "key pageup"},
      {"key 1", "key end"},  {"key 3", "key pagedown"},
  };
  int swapped = 0;
  for (const auto& [from, to] : swaps) {
    const std::regex line(std::string("^") + from + "$", std::regex::multiline);
    const std::string before = named;
    named = std::regex_replace(named, line, to);
    swapped += before != named;
  }
  ASSERT_GE(swapped, 4) << "the script walks in several directions";
  const auto script = pictures.dir / "named.txt";
  std::ofstream(script) << named;

  // And once more with letters of the player's own for the directions.
  std::string bound = digits.str();
  std::string bindings;
  const std::pair<char, const char*> letters[] = {{'8', "up"}, {'2', "down"}, {'4', "left"},
                                                  {'6', "right"}, {'7', "up-left"},
                                                  {'9', "up-right"}, {'1', "down-left"},
                                                  {'3', "down-right"}};
  const char own[] = "wjadqezc";  // not x, which the script presses as "any key"
  for (size_t i = 0; i < 8; ++i) {
    const std::regex line(std::string("^key ") + letters[i].first + "$", std::regex::multiline);
    bound = std::regex_replace(bound, line, std::string("key ") + own[i]);
    bindings += std::string(" --key ") + letters[i].second + "=" + own[i];
  }
  const auto bound_script = pictures.dir / "bound.txt";
  std::ofstream(bound_script) << bound;

  auto play = [&](const std::string& script_path, const char* out, const std::string& extra = "") {
    const auto dir = pictures.dir / out;
    const int st = test::run_exe("--headless --script " + script_path + " --out " + dir.string() +
                                 " --quick --seed 7 --board 15 --equal --data-dir " +
                                 pictures.dir.string() + extra);
    EXPECT_EQ(st, 3);
    std::ifstream f(dir / "final.json");
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
  };
  const std::string with_digits = play(VONDE_SOURCE_DIR "/tests/scripts/play_moves.txt", "digits");
  const std::string with_names = play(script.string(), "named");
  ASSERT_FALSE(with_digits.empty());
  EXPECT_EQ(with_names, with_digits);
  EXPECT_EQ(play(bound_script.string(), "bound", bindings), with_digits);
}

}  // namespace
}  // namespace vonde
