// Our own long options, taken out of the command line before the game reads the rest.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/seats.h"

namespace vonde {

// What the set-up screen starts from beyond --players and --board: the remembered settings
// and "play again" hand these over as launch options, so that a recording keeps them.
struct SetupPresets {
  std::array<std::string, PLAYER_SLOTS> names;  // --name N=TEXT; empty: the command line's or the default
  std::array<int, PLAYER_SLOTS> colours{};      // --colours; 0: the default
  int sound = -1, orbs = -1, own_stats = -1;    // --sound, --orbs, --own-stats on|off; -1: the default
  bool random_board = false;                    // --board random
  bool any() const;
  bool operator==(const SetupPresets&) const = default;
};

// A key remapped for a command: --key COMMAND=KEY makes `key` do what `command` (the key the
// command has by default: '8' for up, 't' for fly) does.
struct KeyBinding {
  int key = 0, command = 0;
  bool operator==(const KeyBinding&) const = default;
};

constexpr int ONLINE_PORT = 7830;  // where --host listens and --join looks without a port

struct LaunchOptions {
  bool help = false;
  bool version = false;
  std::optional<uint32_t> seed;
  std::string data_dir;       // empty: the default folder
  bool quick = false;         // skip the title and the set-up screen
  bool play_again = false;    // --play-again: "Play again? (Y/N)" after the end (a window's default)
  bool no_title = false;      // --no-title: start at the set-up screen (a game played again)
  int players = 0;            // 0: the larger of 2 and the number of names
  int board_w = 25, board_h = 25;
  bool board_given = false;   // --board: also presets the set-up screen
  bool equal = false;         // the same spell book for everybody
  bool high_contrast = false; // dark texts lifted to a readable shade
  bool fullscreen = false;    // the window starts full screen
  SetupPresets presets;
  std::vector<KeyBinding> keys;  // --key, in order
  std::string settings;       // --settings FILE: read and write this settings file
  bool no_settings = false;   // --no-settings: neither read nor write the settings file
  bool fit = false;           // --scale fit: the window's screen as large as fits
  bool free_mouse = false;    // --mouse free: the window does not hold the mouse
  bool scale_given = false, mouse_given = false;  // --scale, --mouse, either way
  bool headless = false;
  bool referee = false;       // --referee: an online room's game, checked batch by batch (stdin)
  bool host = false;          // --host [PORT]: a room for others to join
  int host_port = 0;          // 0: ONLINE_PORT
  std::string host_bind;      // --host ADDRESS:PORT: listen there only (default: every address)
  std::string join;           // --join HOST[:PORT] [CODE] (with --server: --join CODE)
  std::string join_code;
  std::string server;         // --server URL: a separate vonde-server
  std::string cert, key;      // --cert FILE --key FILE: the --host's server takes TLS (PEM files)
  std::string online_name;    // --name NAME: the player's name in an online game
  int online_colour = 0;      // --colour N: the colour wished in an online game (32..125)
  std::string hand_over;      // --hand-over STRENGTH: a gone player's seat to the computer at once
  bool online = false;        // this run plays an online game (set by the program, never given)
  bool lobby = false;         // --lobby: an online room's set-up screen, who joined told by events
  std::string script, out;    // the headless runner's script and output folder
  std::string record;         // --record FILE
  std::string replay;         // --replay FILE
  bool resume = false;        // --resume [FILE]
  std::string resume_file;    // empty: the save folder's save
  bool check = true;          // --no-check: a replay does not compare the recording's hashes
  std::vector<std::string> game_args;  // names and the game's own options, in order
  std::array<Seat, PLAYER_SLOTS> computer{};  // --computer: the seats the computer plays
  bool fast = false;                          // --pace fast
  bool unwatched = false;  // the computer leaves its pauses out: games nobody sees (the arena)
  bool pace_given = false;                    // --pace, either way
  std::vector<Seat> arena;                    // --arena: the strengths, one a player
  int games = 0;                              // --games
  int jobs = 0;                               // --jobs: games at once; 0 every core
};

// The options that shape a game, as a command line would give them: what a recording keeps
// so that its replay is set up the same. An option that changes play belongs here.
std::vector<std::string> recorded_options(const LaunchOptions& o);

// The options of a recording's run: its own shaping options and arguments, with how this run
// is played (window or headless, output, data folder) taken from `here`.
bool recording_launch(const std::vector<std::string>& options, const std::vector<std::string>& args,
                      const LaunchOptions& here, LaunchOptions& out, std::string& error);

// Parses argv[1..]. On a bad value returns false with a one-line message in `error`.
bool parse_launch_options(int argc, const char* const* argv, LaunchOptions& out,
                          std::string& error);

// The commands a key can be remapped to, by name ("up", "fly", "spells" ...): the key the
// command has by default, or 0 for a name that is none.
int command_by_name(const std::string& name);
std::string command_name(int command);

// The options of this run, for the parts of the game that look at them.
LaunchOptions& launch_options();

const char* usage_text();

}  // namespace vonde
