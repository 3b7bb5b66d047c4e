/*
 * Turns the entries of a settings file into launch options, and a finished set-up back into
 * entries or options. On the way in, each entry is rewritten as command-line words, run through
 * the launch option parser, and the one field it concerns is copied into the caller's options
 * where those are still open. On the way out, values are written in the words that the way in
 * accepts, so the two directions must change together. Names pass the same parser before they are
 * stored.
 */
#include "program/settings.h"

#include <algorithm>
#include <cctype>

#include "platform/shown_text.h"

namespace vonde {

// The names and ranges told here must be kept in step with the chain of keys in
// settings_to_options. Every line starts with '#', so the text reads back as comments.
const char settings_file_intro[] =
    "# vonde's settings, written when the set-up screen is left for a game.\n"
    "# One 'key = value' a line; '#' starts a comment. The command line's options come first.\n"
    "# Keys: players (2..4), board (15, 20, 25, random or WxH, sides 10..30), name1..name4,\n"
    "# colour1..colour4 (32..125), sound, orbs, own-statistics, high-contrast, fullscreen,\n"
    "# play-again (on or off), seat1..seat4 (person, novice, adept, master), pace (normal or fast),\n"
    "# scale (whole or fit), mouse (grab or free), a name with blanks at an end \"in quotes\",\n"
    "# key.COMMAND = KEY, a key besides the command's own (commands: up, down, left, right,\n"
    "# up-left, up-right, down-left, down-right, fly, shoot, spells, pass, help, sound, hint,\n"
    "# quit, leave; keys: a character, or space, enter, esc, up, down, left, right, home, end,\n"
    "# pageup, pagedown, f2, f10).\n";

namespace {

// `argv` only borrows the characters of `words`, so the strings must outlive the call. The first
// entry fills the program name's place, ahead of the options.
bool parse_words(const std::vector<std::string>& words, LaunchOptions& out, std::string& error) {
  std::vector<const char*> argv{"vonde"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  return parse_launch_options(int(argv.size()), argv.data(), out, error);
}

// "nameN", "colourN", "seatN": N in 1..4, or 0.
int seat_of(const std::string& key, const std::string& stem) {
  // With the stem "name", "name3" gives 3, while "name", "name12" and "name5" give 0. The 0 lets
  // callers use the result directly as a condition.
  if (key.size() != stem.size() + 1 || key.compare(0, stem.size(), stem) != 0) return 0;
  const char d = key.back();
  return d >= '1' && d <= '4' ? d - '0' : 0;
}

// A name the command line (and so a recording) gives back as it is.
bool name_kept(const std::string& name) {
  // Only the parser's verdict counts; `check` is thrown away. Seat 1 serves for a name of any
  // seat.
  LaunchOptions check;
  std::string error;
  return parse_words({"--name", "1=" + name}, check, error);
}

std::string on_off(bool on) { return on ? "on" : "off"; }

// The cast matters because tolower is undefined for a negative char other than EOF.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Two chains of keys work in turn: the first picks the words to parse, the second copies the
// result. A new setting needs a branch in both, or it is reported as unknown or accepted without
// effect.
void settings_to_options(const SettingsFile& file, const std::string& path, int names_given,
                         LaunchOptions& o, std::vector<std::string>& problems) {
  // Colours are gathered here, 0 meaning not named, and applied after the loop only if the first
  // colour in `o` is still 0. They go in as a full set or not at all.
  std::array<int, PLAYER_SLOTS> colours{};
  // The command line's --computer, when given, says who plays every seat.
  const bool seats_given =
      std::any_of(o.computer.begin(), o.computer.end(), [](Seat x) { return x != Seat::PERSON; });
  for (const SettingsFile::Line& l : file.lines) {
    if (!l.entry) continue;
    const std::string& k = l.key;
    const std::string& v = l.value;
    auto problem = [&](const std::string& why) {
      problems.push_back(path + ":" + std::to_string(l.number) + ": " + why);
    };
    // Every value is checked as the command line's option for it would be.
    std::vector<std::string> words;
    if (k == "players") words = {"--players", v};
    else if (k == "board") words = {"--board", v};
    else if (seat_of(k, "name")) words = {"--name", std::string(1, k.back()) + "=" + v};
    else if (seat_of(k, "colour")) words = {"--colours", v + "," + v + "," + v + "," + v};
    else if (k == "sound" || k == "orbs") words = {"--" + k, v};
    else if (k == "own-statistics") words = {"--own-stats", v};
    else if (k == "high-contrast" || k == "fullscreen" || k == "play-again")
      words = {"--sound", v};  // on or off
    else if (seat_of(k, "seat")) {
      // A person is what a seat holds unless told otherwise, so the line is passed over without
      // parsing and changes nothing.
      if (lower(v) == "person") continue;
      words = {"--computer", std::string(1, k.back()) + ":" + v};
    } else if (k == "pace") words = {"--pace", v};
    else if (k == "scale" || k == "mouse") words = {"--" + k, v};
    else if (k.rfind("key.", 0) == 0) words = {"--key", k.substr(4) + "=" + v};
    else {
      problem("unknown setting '" + shown_text(k, 40) + "' (left as it is)");
      continue;
    }
    // Fresh for each line, so that a refused value or a default from the parser cannot disturb
    // `o`.
    LaunchOptions got;
    std::string error;
    if (!parse_words(words, got, error)) {
      problem(shown_text(k, 40) + " = " + shown_text(v, 40) + ": " + error);
      continue;
    }
    // A player count of 0 means still open. Once a line fills it, a later "players" line is
    // checked but no longer applied.
    if (k == "players" && !o.players) {
      o.players = got.players;
    } else if (k == "board" && !o.board_given) {
      o.board_w = got.board_w;
      o.board_h = got.board_h;
      o.board_given = true;
      o.presets.random_board = got.presets.random_board;
    } else if (const int n = seat_of(k, "name")) {
      // With names_given at 2, name1 and name2 are ignored and name3 can still fill an empty third
      // seat.
      if (n > names_given && o.presets.names[n - 1].empty())
        o.presets.names[n - 1] = got.presets.names[n - 1];
    } else if (const int c = seat_of(k, "colour")) {
      // The value was repeated to make the four that --colours is given, so the first one is this
      // seat's: "colour3 = 50" is parsed as 50,50,50,50 and puts 50 in colours[2].
      colours[c - 1] = got.presets.colours[0];
    } else if (k == "sound" && o.presets.sound < 0) {
      o.presets.sound = got.presets.sound;
    } else if (k == "orbs" && o.presets.orbs < 0) {
      o.presets.orbs = got.presets.orbs;
    } else if (k == "own-statistics" && o.presets.own_stats < 0) {
      o.presets.own_stats = got.presets.own_stats;
    } else if (k == "high-contrast") {
      // The on or off was parsed through --sound, so the answer lies in the sound field. The file
      // can switch this on but cannot undo an option already set.
      o.high_contrast = o.high_contrast || got.presets.sound == 1;
    } else if (k == "fullscreen") {
      o.fullscreen = o.fullscreen || got.presets.sound == 1;
    } else if (k == "play-again") {
      o.play_again = got.presets.sound == 1;
    } else if (const int s = seat_of(k, "seat")) {
      // `seats_given` was worked out before the loop because this line writes the same array;
      // tested here, the first computer seat would shut out the rest.
      if (!seats_given) o.computer[s - 1] = got.computer[s - 1];
    } else if (k == "scale" && !o.scale_given) {
      o.fit = got.fit;
      o.scale_given = true;
    } else if (k == "mouse" && !o.mouse_given) {
      o.free_mouse = got.free_mouse;
      o.mouse_given = true;
    } else if (k == "pace" && !o.pace_given) {
      o.fast = got.fast;
      o.pace_given = true;
    } else if (k.rfind("key.", 0) == 0) {
      // The parse succeeded with a single --key, so its binding is at the front. Bindings already
      // in `o.keys`, including those from earlier lines, win over this one.
      const KeyBinding b = got.keys.front();
      const bool taken = std::any_of(o.keys.begin(), o.keys.end(),
                                     [&](const KeyBinding& x) { return x.key == b.key; });
      if (taken)
        problem(shown_text(k, 40) + " = " + shown_text(v, 40) + ": that key has a command already");
      else o.keys.push_back(b);
    }
  }
  // A colour the file does not name keeps the seat's own.
  if (o.presets.colours[0] == 0 && std::any_of(colours.begin(), colours.end(), [](int c) { return c; }))
    for (int p = 0; p < PLAYER_SLOTS; ++p)
      o.presets.colours[p] = colours[p] ? colours[p] : default_colours[p];
}

void remember_window(SettingsFile& file, const WindowOptions& look) {
  file.set("fullscreen", on_off(look.fullscreen));
  file.set("scale", look.fit ? "fit" : "whole");
  file.set("mouse", look.grab ? "grab" : "free");
}

void remember_choices(SettingsFile& file, const SetupChoices& c, const LaunchOptions& o,
                      const WindowOptions& look) {
  file.set("players", std::to_string(c.players));
  // A width of 0 stands for a random board; 15 by 15 is written "15", and 20 by 15 "20x15".
  file.set("board", c.width == 0            ? "random"
                    : c.width == c.height   ? std::to_string(c.width)
                                            : std::to_string(c.width) + "x" + std::to_string(c.height));
  // A name the parser would refuse is not written, so whatever entry the file has for that seat
  // stays.
  for (int p = 0; p < PLAYER_SLOTS; ++p)
    if (name_kept(c.names[p])) file.set("name" + std::to_string(p + 1), c.names[p]);
  for (int p = 0; p < PLAYER_SLOTS; ++p)
    file.set("colour" + std::to_string(p + 1), std::to_string(c.colours[p]));
  file.set("sound", on_off(c.sound));
  file.set("orbs", on_off(c.orbs));
  file.set("own-statistics", on_off(c.own_stats));
  for (int p = 0; p < PLAYER_SLOTS; ++p)
    file.set("seat" + std::to_string(p + 1), lower(seat_name(c.seats[p])));
  remember_window(file, look);
  // Settings the set-up screen does not show: written once, so that the file shows them.
  if (!file.find("pace")) file.set("pace", o.fast ? "fast" : "normal");
  if (!file.find("high-contrast")) file.set("high-contrast", on_off(o.high_contrast));
  if (!file.find("play-again")) file.set("play-again", on_off(o.play_again));
}

// Unlike settings_to_options, this overwrites what `o` held, since the choices are newer than the
// command line or the file.
void presets_from_choices(const SetupChoices& c, LaunchOptions& o) {
  o.quick = false;
  o.no_title = true;
  o.players = c.players;
  o.board_given = true;
  o.presets.random_board = c.width == 0;
  // For a random board the old sides stay in `o`, and the flag above tells that they are not a
  // choice.
  if (c.width) {
    o.board_w = c.width;
    o.board_h = c.height;
  }
  for (int p = 0; p < PLAYER_SLOTS; ++p) {
    o.presets.names[p] = name_kept(c.names[p]) ? c.names[p] : "";
    o.presets.colours[p] = c.colours[p];
    o.computer[p] = c.seats[p];
  }
  // These fields count as open only below 0, so "off" stored as 0 is a settled choice that
  // settings_to_options will not replace.
  o.presets.sound = c.sound;
  o.presets.orbs = c.orbs;
  o.presets.own_stats = c.own_stats;
}

}  // namespace vonde
