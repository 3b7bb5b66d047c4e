/*
 * Feeds command lines to the launch option parser and compares the filled options, or the refusal,
 * with what is expected. Tables of good and bad lines go through one small helper that supplies
 * the program name, and a failure prints the line that was tried. Another test sends parsed
 * options through the recorded form and back, to show that a replay starts with the same ones. The
 * last test runs the built program and looks at its exit status and output; for one run it removes
 * DISPLAY from this process's environment and then puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_exe.h"
#include "core/options.h"

namespace vonde {
namespace {

// `args` is taken by value because the program name is put in front of it. The pointers in argv
// point into its strings, so they are good only until this returns. No null pointer closes argv;
// the count alone tells where it ends.
bool parse(std::vector<std::string> args, LaunchOptions& o, std::string& error) {
  // This has to come before the pointers are collected: inserting moves the strings and would
  // leave earlier pointers dangling.
  args.insert(args.begin(), "vonde");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_launch_options(int(argv.size()), argv.data(), o, error);
}

// The online options: where to play, the room, the player's own name.
TEST(Options, OnlineCommandLines) {
  const struct {
    std::vector<std::string> args;
    bool host;
    int port;
    std::string join, code, server, name;
    std::vector<std::string> game_args;
  } cases[] = {
      {{"--host"}, true, 0, "", "", "", "", {}},
      {{"--host", "127.0.0.1:7002"}, true, 7002, "", "", "", "", {}},
      {{"--host", "7001", "--name", "Ann", "Tarsel"}, true, 7001, "", "", "", "Ann", {"Tarsel"}},
      {{"--join", "127.0.0.1:7000", "ABCDEF", "--name", "Bo B"}, false, 0, "127.0.0.1:7000", "ABCDEF", "", "Bo B", {}},
      {{"--join", "box"}, false, 0, "box", "", "", "", {}},
      {{"--server", "ws://h:1/", "--join", "QWERTY"}, false, 0, "", "QWERTY", "ws://h:1/", "", {}},
      {{"--server", "ws://h:1/", "--host", "--name", "1=Ann"}, true, 0, "", "", "ws://h:1/", "", {}},
  };
  for (const auto& c : cases) {
    LaunchOptions o;
    std::string error, line;
    for (const std::string& a : c.args) line += a + " ";
    ASSERT_TRUE(parse(c.args, o, error)) << line << ": " << error;
    EXPECT_EQ(o.host, c.host) << line;
    EXPECT_EQ(o.host_port, c.port) << line;
    EXPECT_EQ(o.join, c.join) << line;
    EXPECT_EQ(o.join_code, c.code) << line;
    EXPECT_EQ(o.server, c.server) << line;
    EXPECT_EQ(o.online_name, c.name) << line;
    EXPECT_EQ(o.game_args, c.game_args) << line;
  }
  // A joiner's colour wish, from the set-up screen's columns.
  LaunchOptions o;
  std::string error;
  // 125 is accepted here, and the table of bad lines has 31 and "red" refused.
  ASSERT_TRUE(parse({"--join", "box", "--colour", "125"}, o, error)) << error;
  EXPECT_EQ(o.online_colour, 125);
  // The computer's strength for a player who has gone, any case.
  ASSERT_TRUE(parse({"--join", "box", "--hand-over", "Master"}, o, error)) << error;
  // Stored in lower case however it was typed, so later code can compare it directly.
  EXPECT_EQ(o.hand_over, "master");
  // A host's TLS files, told from a key binding by the binding's "=".
  LaunchOptions tls;
  ASSERT_TRUE(parse({"--key", "fly=g", "--host", "--key", "k.pem", "--cert", "c.pem"}, tls, error)) << error;
  EXPECT_EQ(tls.cert, "c.pem");
  EXPECT_EQ(tls.key, "k.pem");
  EXPECT_EQ(tls.keys.size(), 1u);
}

TEST(Options, GoodCommandLines) {
  struct Case {
    std::vector<std::string> args;
    // A long must be wider than 32 bits here: otherwise the largest seed, 4294967295, would turn
    // into -1 and look like no seed.
    long seed;  // -1: none
    int players, board_w, board_h;
    bool quick, equal, headless;
    std::vector<std::string> game_args;
  };
  // The first row gives the defaults: a 25 by 25 board and 0 for a number of players not given.
  // One number makes a square board, so "12" is 12 by 12, and "10x30" is width by height with the
  // x in either case. Words that are no launch options, "-nocentre" with its single dash among
  // them, are kept in order for the game even when options stand between them.
  const Case cases[] = {
      {{}, -1, 0, 25, 25, false, false, false, {}},
      {{"--seed", "0"}, 0, 0, 25, 25, false, false, false, {}},
      {{"--seed", "4294967295"}, 4294967295L, 0, 25, 25, false, false, false, {}},
      {{"--quick", "--players", "3", "--board", "12"}, -1, 3, 12, 12, true, false, false, {}},
      {{"--board", "10x30", "--equal"}, -1, 0, 10, 30, false, true, false, {}},
      {{"--board", "30X10"}, -1, 0, 30, 10, false, false, false, {}},
      {{"ann", "-nocentre", "--seed", "9", "bo", "-noslide"},
       9, 0, 25, 25, false, false, false, {"ann", "-nocentre", "bo", "-noslide"}},
      {{"--headless", "--script", "s.txt", "--out", "o", "cy"},
       -1, 0, 25, 25, false, false, true, {"cy"}},
  };
  for (const Case& c : cases) {
    LaunchOptions o;
    std::string error;
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    ASSERT_TRUE(parse(c.args, o, error)) << line << ": " << error;
    // Tells a seed of 0 from no seed: 0 is a valid value, so the option being empty and not a
    // special number marks its absence.
    EXPECT_EQ(o.seed ? long(*o.seed) : -1L, c.seed) << line;
    EXPECT_EQ(o.players, c.players) << line;
    EXPECT_EQ(o.board_w, c.board_w) << line;
    EXPECT_EQ(o.board_h, c.board_h) << line;
    EXPECT_EQ(o.quick, c.quick) << line;
    EXPECT_EQ(o.equal, c.equal) << line;
    EXPECT_EQ(o.headless, c.headless) << line;
    EXPECT_EQ(o.game_args, c.game_args) << line;
  }
  LaunchOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--script", "s.txt", "--out", "o", "--data-dir", "d"}, o, error));
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.out, "o");
  EXPECT_EQ(o.data_dir, "d");

  // The window's own choices: not the game's, so no recording keeps them.
  EXPECT_FALSE(o.fit || o.free_mouse) << "by default: whole factors, the mouse held";
  // Both settings are read back as set, and the recorded form is then empty, so a replay doesn't
  // take over the window choices of whoever recorded it.
  ASSERT_TRUE(parse({"--scale", "fit", "--mouse", "free"}, o, error)) << error;
  EXPECT_TRUE(o.fit && o.free_mouse);
  EXPECT_TRUE(recorded_options(o).empty());
  // When an option is repeated the later value holds: "whole" undoes the "fit" before it.
  ASSERT_TRUE(parse({"--scale", "fit", "--scale", "whole", "--mouse", "grab"}, o, error)) << error;
  EXPECT_FALSE(o.fit || o.free_mouse);
}

// Refusing is not enough: the error must say something, stay under 200 bytes and hold no control
// characters, whatever was typed.
TEST(Options, BadCommandLinesGiveOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--seed"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--seed", "12abc"},
      {"--seed", " 5"},
      {"--seed", "+5"},
      {"--seed", ""},
      {"--players", "1"},
      {"--players", "5"},
      {"--players", "two"},
      {"--board", "9"},
      {"--board", "31"},
      {"--board", "10x"},
      {"--board", "x10"},
      {"--board", "10x10x10"},
      {"--board", "10x9"},
      {"--data-dir", ""},
      {"--data-dir"},
      {"--bogus"},
      {"--headless"},
      {"--headless", "--script", "s.txt"},
      {"--out", "o"},
      {"--computer"},
      {"--computer", "1"},
      {"--computer", "0:novice"},
      {"--computer", "5:master"},
      {"--computer", "2:expert"},
      {"--computer", "2:random"},
      {"--computer", "1:novice,"},
      {"--computer", "1:novice,,2:adept"},
      {"--quick", "--players", "2", "--computer", "3:adept"},
      {"--pace", "slow"},
      {"--arena", "novice"},
      {"--arena", "novice,adept,master,adept,novice"},
      {"--arena", "novice,person"},
      {"--arena", "novice,adept"},
      {"--games", "3"},
      {"--arena", "novice,adept", "--games", "0"},
      {"--arena", "novice,adept", "--games", "3", "--headless", "--script", "s", "--out", "o"},
      {"--jobs", "0"},
      {"--host", "--join", "a:1"},
      {"--host", "0"},
      {"--host", "1x:7000"},
      {"--server", "http://a:1/", "--host"},
      {"--server", "ws://a:1/"},
      {"--server", "ws://a:1/", "--join", "a:1"},
      {"--server", "ws://a:1/", "--host", "7000"},
      {"--join", "a:1", "--quick"},
      {"--join", "a:1", "--replay", "r.rec"},
      {"--join", "a:1", "--name", "Seventeen-letters"},
      {"--join", "a:1", "--colour", "31"},
      {"--join", "a:1", "--colour", "red"},
      {"--colour", "100"},
      {"--join", "a:1", "--hand-over", "random"},
      {"--hand-over", "adept"},
      {"--referee", "--quick"},
      {"--referee", "Ann"},
      {"--referee", "--replay", "r.rec"},
      // Values a terminal would act on, a line break, a value of 16 MB.
      {"--seed", "\x1b[2J\x1b]0;pwned\x07"},
      {"--players", "2\n3"},
      {"--board", std::string(16 << 20, '9')},
      {"--\x1b[31mred"},
      {"--name", "5=Ann"},
      {"--name", "1="},
      {"--name", "1=Ninecharz"},
      {"--name", "Ann"},
      {"--colours", "35,44,61"},
      {"--colours", "35,44,61,57,60"},
      {"--colours", "31,44,61,57"},
      {"--colours", "35,44,61,126"},
      {"--sound", "yes"},
      {"--orbs"},
      {"--own-stats", "1"},
      {"--quick", "--sound", "on"},
      {"--quick", "--board", "random"},
      {"--key", "fly"},
      {"--key", "fly=nokey"},
      {"--key", "jump=g"},
      {"--key", "fly=s"},
      {"--key", "fly=up"},
      {"--key", "fly=g", "--key", "shoot=g"},
      {"--host", "--cert", "c.pem"},
      {"--host", "--key", "k.pem"},
      {"--cert", "c.pem", "--key", "k.pem"},
      {"--join", "a:1", "--cert", "c.pem", "--key", "k.pem"},
      {"--server", "ws://a:1/", "--host", "--cert", "c.pem", "--key", "k.pem"},
      {"--host", "--cert", "c.pem", "--key", "k.pem", "--key", "j.pem"},
      {"--key", ""},
      {"--settings", ""},
      {"--settings", "a", "--no-settings"},
      {"--replay", "r.rec", "--name", "1=Ann"},
      {"--scale"},
      {"--scale", "2"},
      {"--mouse", "held"},
      // Every value quoted in an error, with bytes a terminal acts on.
      {"--mouse", "5\r-arena"},
      {"--scale", "\x1b[2J"},
      {"--name", "9=\x07"},
      {"--colours", "1\n2"},
      {"--sound", "\x1b]0;x\x07"},
      {"--key", "fly=\x1b"},
  };
  for (const auto& args : cases) {
    LaunchOptions o;
    std::string error;
    std::string line;
    // Cut to 40 characters because one case holds 16 MB of nines, which would otherwise be printed
    // whole on a failure.
    for (const std::string& a : args) line += "'" + a.substr(0, 40) + "' ";
    EXPECT_FALSE(parse(args, o, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
    // With the 16 MB value this can hold only if the error shortens what it quotes.
    EXPECT_LT(error.size(), 200u) << line;
    // Besides line breaks this finds the escape byte and DEL. Where char is signed, bytes from 128
    // up are negative and count as well, so there the error must be plain ASCII.
    EXPECT_EQ(std::count_if(error.begin(), error.end(), [](char c) { return c < 32 || c == 127; }), 0)
        << line << ": " << error;
  }
  std::string error;
  LaunchOptions o;
  EXPECT_FALSE(parse({"--seed", "\x1b[2J\n"}, o, error));
  // The doubled backslashes mean the error has the visible characters \x1b and \n in it: the
  // escape byte and the line break are spelled out, not passed on to the terminal.
  EXPECT_EQ(error, "--seed needs a whole number 0..4294967295, not '\\x1b[2J\\n'");
}

// The set-up presets and key bindings are game options: a recording's header gives back the
// same options, and a replay takes them from there.
TEST(Options, PresetsAndKeysTravelInTheRecording) {
  LaunchOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--name", "2=Zoe Ann", "--colours", "100,44,61,57", "--sound", "on",
                     "--orbs", "off", "--own-stats", "on", "--board", "random", "--key",
                     "fly=g", "--key", "up=w", "--play-again", "--no-title", "--pace", "normal"},
                    o, error))
      << error;
  // Seats are counted from 1 on the command line and from 0 in the array, so "2=Zoe Ann" lands in
  // names[1].
  EXPECT_EQ(o.presets.names[1], "Zoe Ann");
  EXPECT_EQ(o.presets.colours[0], 100);
  EXPECT_EQ(o.presets.sound, 1);
  EXPECT_EQ(o.presets.orbs, 0);
  EXPECT_EQ(o.presets.own_stats, 1);
  // A random board counts as a given board too, and board_given has to survive the recording, as
  // checked below.
  EXPECT_TRUE(o.presets.random_board && o.board_given);
  // Each binding pairs the key the player chose with the game's own key for that action: "fly=g"
  // makes g stand for t, and "up=w" makes w stand for 8.
  EXPECT_EQ(o.keys, (std::vector<KeyBinding>{{'g', 't'}, {'w', '8'}}));
  const std::vector<std::string> recorded = recorded_options(o);
  LaunchOptions replayed;
  // The launch options passed in are all defaults and there are no game arguments, so what
  // `replayed` has beyond the defaults must come from `recorded`.
  ASSERT_TRUE(recording_launch(recorded, {}, LaunchOptions{}, replayed, error)) << error;
  EXPECT_EQ(replayed.presets, o.presets);
  EXPECT_EQ(replayed.keys, o.keys);
  EXPECT_TRUE(replayed.play_again && replayed.no_title && replayed.board_given);
  // Recording the replayed options gives the same list, so nothing is lost or added by going round
  // once more.
  EXPECT_EQ(recorded_options(replayed), recorded);
  // Display and file options shape no game: not recorded.
  ASSERT_TRUE(parse({"--high-contrast", "--fullscreen", "--settings", "f.conf"}, o, error));
  // `o` still held the presets and keys from the first parse. An empty list also shows that
  // parsing starts from fresh options and doesn't add to the old ones.
  EXPECT_TRUE(recorded_options(o).empty());
}

TEST(Options, ComputerSeatsAndTheArena) {
  LaunchOptions o;
  std::string error;
  // Seat 2 is first Master, then adept, and seat 4 is novice. With seats counted from 1 these are
  // indexes 1 and 3 below; seats 1 and 3 are not named and stay with persons.
  ASSERT_TRUE(parse({"--computer", "2:Master,4:novice,2:adept", "--pace", "fast"}, o, error))
      << error;
  const std::array<Seat, PLAYER_SLOTS> seats = {Seat::PERSON, Seat::ADEPT, Seat::PERSON,
                                                Seat::NOVICE};
  EXPECT_EQ(o.computer, seats);  // a seat named twice keeps the last strength
  EXPECT_TRUE(o.fast);
  // The arena takes "random" as a player, which --computer refuses in the table above. The order
  // of the names is kept.
  ASSERT_TRUE(parse({"--arena", "master,random,novice", "--games", "7", "--jobs", "2"}, o, error))
      << error;
  EXPECT_EQ(o.arena, (std::vector<Seat>{Seat::MASTER, Seat::RANDOM, Seat::NOVICE}));
  EXPECT_EQ(o.games, 7);
  EXPECT_EQ(o.jobs, 2);
}

// The tests above show that the parser refuses; this one shows that the program passes the refusal
// on, as status 2 and a single line that starts with its name.
TEST(Options, ExecutableRejectsABadValueWithStatus2) {
  for (const char* args :
       {"--players 7", "--board 5x5", "--seed x", "--nonsense", "--computer 1:genius"}) {
    std::string output;
    EXPECT_EQ(test::run_exe(args, output), 2) << args;
    EXPECT_EQ(output.rfind("vonde: ", 0), 0u) << args << ": " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << args << ": " << output;
  }
  // A data folder that is not one is said so, not taken for a folder without pictures.
  std::string output;
  // The path exists but is a file, so the system's own reason is expected, and it differs from the
  // one for a missing path below. The macros are string literals that the compiler joins with
  // their neighbours.
  EXPECT_EQ(test::run_exe("--data-dir " VONDE_SOURCE_DIR "/README.md --quick", output), 2);
  EXPECT_EQ(output, "vonde: --data-dir " VONDE_SOURCE_DIR "/README.md: Not a directory\n");
  output.clear();
  EXPECT_EQ(test::run_exe("--data-dir /nonexistent/vonde --quick", output), 2);
  EXPECT_EQ(output, "vonde: --data-dir /nonexistent/vonde: No such file or directory\n");
  output.clear();

  // No display and nobody at a terminal: the error on its own, no question that ends at once.
  const char* display = std::getenv("DISPLAY");
  // Copied before the variable is removed, since the pointer from getenv need not stay valid once
  // the environment changes. The pointer itself is later used only to tell whether DISPLAY was
  // set.
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  // Status 1 marks a failure after the options were accepted, against 2 for a bad command line.
  // Input comes from /dev/null so that no terminal is there to answer a question. An EXPECT, not
  // an ASSERT, lets the test go on to restore DISPLAY even if this fails.
  EXPECT_EQ(test::run_exe("--quick --no-settings --data-dir " VONDE_TEST_DATA_DIR " </dev/null", output), 1);
  // Restored only if it was set before: an empty DISPLAY is not the same as none.
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_NE(output.find("Graphics error: "), std::string::npos) << output;
  EXPECT_EQ(output.find("Press any key"), std::string::npos) << output;
  output.clear();
  // Asking for help is no error, so the status is 0.
  EXPECT_EQ(test::run_exe("--help", output), 0);
  EXPECT_NE(output.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace vonde
