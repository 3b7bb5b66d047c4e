// The settings file: its lines kept, its damaged lines reported, its values turned into launch
// options, and the program reading and writing it (never the real home: a temporary folder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/settings.h"
#include "run_exe.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

using test::slurp;

// The folder lives as long as the variable: a failed ASSERT_ returns from the test early, and the
// destructor still removes it.
struct TempFolder {
  fs::path dir = test::fresh_folder("settings");
  ~TempFolder() { fs::remove_all(dir); }
};

TEST(SettingsFile, KeepsEveryLineAndReportsTheDamagedOnes) {
  const std::string text =
      "# my settings\n"
      "\n"
      "Players = 3\n"
      "just words\n"
      " = 4\n"
      "players = 4\n"
      "name1 =   Ann Bo  \r\n"
      "future-thing = x\n";
  std::vector<std::string> problems;
  SettingsFile f = parse_settings(text, "v.conf", problems);
  EXPECT_EQ(problems, (std::vector<std::string>{"v.conf:4: not a 'key = value' line",
                                                "v.conf:5: no key before '='",
                                                "v.conf:6: 'players' again (the first one holds)"}));
  ASSERT_TRUE(f.find("players"));
  EXPECT_EQ(f.find("players")->value, "3");
  EXPECT_EQ(f.find("players")->number, 3);
  EXPECT_EQ(f.find("name1")->value, "Ann Bo");
  EXPECT_EQ(f.find("future-thing")->value, "x");
  EXPECT_FALSE(f.find("just words"));

  // Setting rewrites a value in place and adds a new key at the end; nothing else moves.
  f.set("players", "2");
  // This is the value the line already has, so its odd spacing is kept, whereas the changed
  // "Players = 3" is written anew as "players = 2". The carriage return is gone from the text
  // either way.
  f.set("name1", "Ann Bo");
  f.set("sound", "on");
  EXPECT_EQ(f.text(),
            "# my settings\n"
            "\n"
            "players = 2\n"
            "just words\n"
            " = 4\n"
            "players = 4\n"
            "name1 =   Ann Bo  \n"
            "future-thing = x\n"
            "sound = on\n");
}

TEST(SettingsFile, LivesInTheConfigFolderAndIsWrittenWhole) {
  // The lookup is handed in as a function, so these cases neither read nor change the environment
  // of the test program.
  auto env = [](const char* config, const char* home) -> Environment {
    return [=](const char* name) -> const char* {
      if (std::string(name) == "XDG_CONFIG_HOME") return config;
      if (std::string(name) == "HOME") return home;
      return nullptr;
    };
  };
  EXPECT_EQ(default_settings_path(env("/c", "/h")), "/c/vonde/vonde.conf");
  EXPECT_EQ(default_settings_path(env(nullptr, "/h")), "/h/.config/vonde/vonde.conf");
  // A relative XDG_CONFIG_HOME counts as unset, and the path falls back to the one under HOME.
  EXPECT_EQ(default_settings_path(env("relative", "/h")), "/h/.config/vonde/vonde.conf");
  // With neither variable there is no place for the file, and the empty path says so.
  EXPECT_EQ(default_settings_path(env(nullptr, nullptr)), "");

  TempFolder t;
  // Neither "config" nor "vonde" exists yet, so writing has to make both folders.
  const fs::path path = t.dir / "config" / "vonde" / "vonde.conf";
  SettingsFile f;
  std::vector<std::string> problems;
  std::string why;
  // A missing file is a success with no lines, so a first run needs no special case. The failure
  // further down is kept for a path that exists but cannot be read.
  ASSERT_TRUE(read_settings_file(path.string(), f, problems, why)) << "a missing file is empty";
  EXPECT_TRUE(f.lines.empty());
  f.set("players", "4");
  ASSERT_TRUE(write_settings_file(path.string(), f, why)) << why;
  EXPECT_EQ(slurp(path), "players = 4\n");
  // Counting the folder's entries shows that the settings file is the one thing left after the
  // write.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator{}), 1)
      << "no temporary file is left";
  ASSERT_TRUE(read_settings_file(path.string(), f, problems, why));
  EXPECT_EQ(f.find("players")->value, "4");
  // There but unreadable (here a folder): the caller must not write over it.
  EXPECT_FALSE(read_settings_file(path.parent_path().string(), f, problems, why));
  EXPECT_FALSE(why.empty());
}

// Runs both stages, parsing and then applying, and both add to the same list of problems. The
// options come in by value, so a test can pass what a command line has already set and get back
// the merged result; names_given tells how many leading names were given there.
LaunchOptions options_from(const std::string& text, int names_given,
                           std::vector<std::string>& problems, LaunchOptions o = {}) {
  const SettingsFile f = parse_settings(text, "v.conf", problems);
  settings_to_options(f, "v.conf", names_given, o, problems);
  return o;
}

TEST(Settings, BecomeLaunchOptionsWhereTheCommandLineLeavesThemOpen) {
  const std::string text =
      "players = 3\n"
      "board = random\n"
      "name1 = Ann\n"
      "name2 = Bo\n"
      "colour3 = 100\n"
      "sound = on\n"
      "orbs = off\n"
      "own-statistics = on\n"
      "seat2 = master\n"
      "seat3 = person\n"
      "pace = fast\n"
      "high-contrast = on\n"
      "fullscreen = on\n"
      "play-again = off\n"
      "key.fly = g\n"
      "key.up = w\n"
      "scale = fit\n";
  std::vector<std::string> problems;
  LaunchOptions o = options_from(text, 0, problems);
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(o.players, 3);
  EXPECT_TRUE(o.presets.random_board && o.board_given);
  EXPECT_EQ(o.presets.names, (std::array<std::string, PLAYER_SLOTS>{"Ann", "Bo", "", ""}));
  // Seat numbers in the file start at 1 and the arrays at 0: colour3 lands at index 2, and naming
  // one colour fills in the defaults for the rest.
  EXPECT_EQ(o.presets.colours, (std::array<int, PLAYER_SLOTS>{35, 44, 100, 57}))
      << "the colours not named keep the defaults";
  // These switches have three states: 1 for on, 0 for off and -1 when nothing was said, which lets
  // the command line's "off" be told from silence.
  EXPECT_EQ(o.presets.sound, 1);
  EXPECT_EQ(o.presets.orbs, 0);
  EXPECT_EQ(o.presets.own_stats, 1);
  EXPECT_EQ(o.computer[1], Seat::MASTER);
  EXPECT_EQ(o.computer[2], Seat::PERSON);
  EXPECT_TRUE(o.fast && o.high_contrast && o.fullscreen && o.fit);
  EXPECT_FALSE(o.play_again);
  // A binding pairs the player's key with the key the game knows, in the order of the file's
  // lines.
  EXPECT_EQ(o.keys, (std::vector<KeyBinding>{{'g', 't'}, {'w', '8'}}));

  // The command line's own values win; a name given there keeps its seat.
  LaunchOptions given;
  given.players = 2;
  given.board_w = given.board_h = 12;
  given.board_given = true;
  given.presets.sound = 0;
  given.pace_given = true;
  given.scale_given = true;
  given.computer[3] = Seat::NOVICE;
  given.keys = {{'w', '2'}};
  problems.clear();
  // One name was given on the command line, so the file's name1 is passed over and its preset
  // stays empty, while name2 is still taken.
  o = options_from(text, 1, problems, given);
  EXPECT_EQ(o.players, 2);
  EXPECT_EQ(o.board_w, 12);
  EXPECT_FALSE(o.presets.random_board);
  EXPECT_EQ(o.presets.names[0], "");
  EXPECT_EQ(o.presets.names[1], "Bo");
  EXPECT_EQ(o.presets.sound, 0);
  EXPECT_FALSE(o.fast || o.fit);
  // A single computer seat on the command line shuts out the file's seat lines altogether, so
  // seat2 = master has no effect although seat 2 was not mentioned there.
  EXPECT_EQ(o.computer[1], Seat::PERSON) << "--computer says who plays every seat";
  EXPECT_EQ(o.computer[3], Seat::NOVICE);
  EXPECT_EQ(o.keys, (std::vector<KeyBinding>{{'w', '2'}, {'g', 't'}}));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("v.conf:16: key.up = w:", 0), 0u) << problems[0];
}

TEST(Settings, ABadValueIsReportedWithItsLineAndLeftOut) {
  // Ten bad lines come first and a good one last, so that the number of a problem gives its line.
  // "Ninecharz" has nine letters, one more than a name holds.
  const std::string text =
      "players = 9\n"
      "board = 8\n"
      "name1 = Ninecharz\n"
      "colour2 = 20\n"
      "sound = loud\n"
      "seat1 = genius\n"
      "pace = slow\n"
      "key.jump = g\n"
      "key.fly = s\n"
      "colour5 = 40\n"
      "orbs = on\n";
  std::vector<std::string> problems;
  const LaunchOptions o = options_from(text, 0, problems);
  ASSERT_EQ(problems.size(), 10u);
  // Problem i must name line i + 1, for example problems[9] starts with "v.conf:10: ". This checks
  // both the order and that no line is reported twice.
  for (size_t i = 0; i < problems.size(); ++i)
    EXPECT_EQ(problems[i].rfind("v.conf:" + std::to_string(i + 1) + ": ", 0), 0u) << problems[i];
  EXPECT_NE(problems[9].find("unknown setting 'colour5'"), std::string::npos) << problems[9];
  EXPECT_EQ(o.players, 0);
  EXPECT_FALSE(o.board_given);
  // The rejected colour2 leaves the colours unset, at 0. The defaults are filled in only once a
  // good colour line is found.
  EXPECT_EQ(o.presets.colours[0], 0);
  EXPECT_EQ(o.presets.sound, -1);
  EXPECT_TRUE(o.keys.empty());
  EXPECT_EQ(o.presets.orbs, 1) << "the good lines are used";
}

TEST(Settings, TheChoicesAreRememberedAndComeBack) {
  SetupChoices c;
  c.players = 4;
  // Zero for both sides stands for a random board, which the file writes as "board = random".
  c.width = c.height = 0;
  // The leading blank of the third name would be trimmed when read back, so that name has to be
  // written in quotes.
  c.names = {"Ann", "", " Spaced", "Dee"};
  c.colours = {100, 44, 61, 57};
  c.sound = true;
  c.seats[3] = Seat::ADEPT;
  std::vector<std::string> problems;
  SettingsFile f = parse_settings("# mine\nkey.fly = g\nwhatever = 1\npace = fast\n", "v.conf",
                                  problems);
  LaunchOptions o;
  remember_choices(f, c, o, {false, true, true});
  const std::string text = f.text();
  // The lines that were there keep their order at the top, and new keys are added after them.
  EXPECT_EQ(text.rfind("# mine\nkey.fly = g\nwhatever = 1\npace = fast\n", 0), 0u) << text;
  for (const char* line : {"players = 4\n", "board = random\n", "name1 = Ann\n", "name4 = Dee\n",
                           "colour1 = 100\n", "sound = on\n", "orbs = on\n", "seat4 = adept\n",
                           "fullscreen = on\n", "high-contrast = off\n",
                           "name3 = \" Spaced\"\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_EQ(text.find("name2"), std::string::npos) << "an empty name is not written";

  // Read back, the file gives the same set-up.
  problems.clear();
  LaunchOptions back = options_from(text, 0, problems);
  // The unknown key was kept in the file, so reading it back reports it again; a second problem
  // would mean that remember_choices() wrote something the reader does not accept.
  EXPECT_EQ(problems.size(), 1u) << "only 'whatever'";
  LaunchOptions again;
  // This is the direct way from choices to options, with no file between, and it is the measure
  // for what came back through the file.
  presets_from_choices(c, again);
  EXPECT_EQ(back.players, again.players);
  EXPECT_EQ(back.presets.colours, again.presets.colours);
  EXPECT_EQ(back.presets.random_board, again.presets.random_board);
  EXPECT_EQ(back.computer, again.computer);
  EXPECT_TRUE(again.no_title && !again.quick);
}

// Whatever the set-up screen and the window are left with, the file gives back as the options
// the next set-up screen starts from; the player's own lines (keys, pace) stay and still work.
TEST(Settings, EveryChoiceMakesTheRoundTrip) {
  SetupChoices plain;
  plain.colours = default_colours;
  SetupChoices full;
  full.players = 4;
  full.width = full.height = 0;
  // These names are hard to write down: blanks at either end and quotation marks inside the name
  // must all come back unchanged.
  full.names = {"Ann", " Bo", "Cy  ", "\"Q\""};
  full.colours = {100, 44, 32, 125};
  full.sound = full.own_stats = true;
  full.orbs = false;
  full.seats = {Seat::PERSON, Seat::NOVICE, Seat::ADEPT, Seat::MASTER};
  SetupChoices oblong = plain;
  oblong.players = 3;
  oblong.width = 30;
  oblong.height = 12;
  // A name of blanks alone must stay apart from an empty one, and the '=' and '#' in the last name
  // must be read as part of the value.
  oblong.names = {"Tarsel", "  ", "", "x=y # z"};
  struct Case {
    const char* what;
    SetupChoices choices;
    WindowOptions look;
    std::string held;  // the file before
  };
  // The last case starts from a file with lines of its own: name1 = Old has to give way to the
  // choice "Tarsel", while the keys and the pace have to survive.
  const Case cases[] = {
      {"the defaults", plain, {}, ""},
      {"every choice changed", full, {true, false, true}, ""},
      {"a file of the player's own", oblong, {false, true, false},
       "# mine\nkey.fly = g\nkey.up = w\npace = fast\nscale = fit\nname1 = Old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> problems;
    SettingsFile f = parse_settings(c.held, "v.conf", problems);
    remember_choices(f, c.choices, LaunchOptions{}, c.look);
    const std::string text = f.text();
    const LaunchOptions back = options_from(text, 0, problems);
    EXPECT_TRUE(problems.empty()) << problems.front() << " in\n" << text;
    LaunchOptions want;
    presets_from_choices(c.choices, want);
    EXPECT_EQ(back.players, want.players);
    EXPECT_EQ(back.board_given, want.board_given);
    // The names are also part of the presets compared next; checking them alone first makes a
    // failure easier to read.
    EXPECT_EQ(back.presets.names, want.presets.names) << text;
    EXPECT_EQ(back.presets, want.presets) << text;
    // A width of 0 means a random board, for which the options carry no fixed sides to compare.
    if (c.choices.width) {
      EXPECT_EQ(std::pair(back.board_w, back.board_h), std::pair(want.board_w, want.board_h));
    }
    EXPECT_EQ(back.computer, want.computer);
    EXPECT_EQ(back.fit, c.look.fit);
    // The window option says that the mouse is held and the launch option that it is free, so the
    // two are opposites.
    EXPECT_EQ(back.free_mouse, !c.look.grab);
    EXPECT_EQ(back.fullscreen, c.look.fullscreen);
    // The old file read by itself tells which keys and pace must still hold after the choices were
    // written into it.
    const LaunchOptions held = options_from(c.held, 0, problems);
    EXPECT_EQ(back.keys, held.keys);
    EXPECT_EQ(back.fast, held.fast);
    // Left again with the same choices, the file stays byte for byte.
    remember_choices(f, c.choices, back, c.look);
    EXPECT_EQ(f.text(), text);
  }
}

// The program itself: a run with --settings starts its set-up screen from the file, reports a
// damaged line once, writes the choices back keeping the rest, and records the settings as
// options, so that its replay needs no file at all. A run without --settings reads nothing.
TEST(SettingsRun, TheProgramReadsWritesAndRecordsThem) {
  TempFolder t;
  const fs::path conf = t.dir / "vonde.conf";
  std::ofstream(conf) << "# kept\nname2 = Zoe\nbroken\nsound = on\nfuture = 1\nboard = 20\n"
                         "scale = fit\nname3 = \" Ed \"\n";
  // The click at 55, 420 leaves the set-up screen and starts the game, and the dump then writes
  // the game.json read below.
  std::ofstream(t.dir / "s.txt") << "key x\nkey x\nclick 55 420\ndump game\n";
  // No run may touch the real home.
  ::setenv("XDG_CONFIG_HOME", (t.dir / "xdg").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (t.dir / "data").c_str(), 1);
  const std::string common = "--headless --script " + (t.dir / "s.txt").string() +
                             " --seed 5 --data-dir " VONDE_TEST_DATA_DIR;
  std::string output;
  // The script ends with the game still going, and the run is expected to end with status 3; the
  // run further down that leaves with Q gives 0.
  ASSERT_EQ(test::run_exe(common + " --out " + (t.dir / "a").string() + " --settings " +
                              conf.string() + " --record " + (t.dir / "a.rec").string(),
                          output),
            3)
      << output;
  EXPECT_NE(output.find(conf.string() + ":3: not a 'key = value' line"), std::string::npos) << output;
  EXPECT_NE(output.find(conf.string() + ":5: unknown setting 'future'"), std::string::npos) << output;
  // The second search starts one character after the first hit, so finding nothing means that the
  // line was reported exactly once.
  EXPECT_EQ(output.find(":3:", output.find(":3:") + 1), std::string::npos) << "reported once";
  const std::string game = slurp(t.dir / "a" / "game.json");
  EXPECT_NE(game.find("\"Zoe\""), std::string::npos);
  EXPECT_NE(game.find("\"noisy\": 1"), std::string::npos) << game.substr(0, 400);
  EXPECT_NE(game.find("\"width\": 20"), std::string::npos);
  EXPECT_NE(game.find("\" Ed \""), std::string::npos) << "the blanks of a name are kept";

  const std::string written = slurp(conf);
  EXPECT_EQ(written.rfind("# kept\nname2 = Zoe\nbroken\nsound = on\nfuture = 1\nboard = 20\n", 0), 0u)
      << written;
  // Names and players that the file did not mention are written with the values the set-up screen
  // ended with.
  EXPECT_NE(written.find("name1 = Tarsel\n"), std::string::npos) << written;
  EXPECT_NE(written.find("players = 2\n"), std::string::npos) << written;
  EXPECT_NE(written.find("scale = fit\nname3 = \" Ed \"\n"), std::string::npos)
      << "without a window, how one is shown stays as the file has it:\n" << written;
  // XDG_CONFIG_HOME points at a folder that was never made, so its absence shows that no default
  // settings file was written there.
  EXPECT_FALSE(fs::exists(t.dir / "xdg")) << "the headless runner reads only --settings";

  const std::string rec = slurp(t.dir / "a.rec");
  EXPECT_NE(rec.find("--name 2=Zoe"), std::string::npos) << rec.substr(0, 300);
  EXPECT_NE(rec.find("--sound on"), std::string::npos);
  // The file changed or gone, the replay is the same game.
  fs::remove(conf);
  // The file is gone and the command line names no settings, so the recording has to supply the
  // name, the board and the sound by itself for the final states to match.
  ASSERT_EQ(test::run_exe("--headless --replay " + (t.dir / "a.rec").string() + " --out " +
                          (t.dir / "b").string() + " --data-dir " VONDE_TEST_DATA_DIR),
            3);
  EXPECT_EQ(slurp(t.dir / "b" / "final.json"), slurp(t.dir / "a" / "final.json"));

  // --no-settings: nothing read, nothing written.
  output.clear();
  EXPECT_EQ(test::run_exe(common + " --out " + (t.dir / "c").string() + " --no-settings", output), 3);
  EXPECT_EQ(slurp(t.dir / "c" / "game.json").find("\"Zoe\""), std::string::npos);
  // The file was removed before the replay, so finding it here would mean that this run had
  // written one.
  EXPECT_FALSE(fs::exists(conf));

  // Q on the set-up screen leaves the program, and the choices are kept all the same.
  std::ofstream(conf) << "name2 = Zoe\n";
  std::ofstream(t.dir / "q.txt") << "key x\nkey x\nkey Q\n";
  EXPECT_EQ(test::run_exe("--headless --script " + (t.dir / "q.txt").string() + " --out " +
                              (t.dir / "d").string() + " --settings " + conf.string() +
                              " --players 3 --data-dir " VONDE_TEST_DATA_DIR,
                          output),
            0)
      << output;
  // The 3 came from --players, not from the file: what the command line presets on the set-up
  // screen is remembered like a choice made there, right after the line that was kept.
  EXPECT_NE(slurp(conf).find("name2 = Zoe\nplayers = 3\n"), std::string::npos) << slurp(conf);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vonde
