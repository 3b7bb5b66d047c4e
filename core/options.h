// Our own long options, taken out of the command line before the game reads the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vonde {

struct LaunchOptions {
  bool help = false;
  bool version = false;
  std::optional<uint32_t> seed;
  std::string data_dir;       // empty: the default folder
  bool quick = false;         // skip the title and the set-up screen
  int players = 0;            // 0: the larger of 2 and the number of names
  int board_w = 25, board_h = 25;
  bool equal = false;         // the same spell book for everybody
  bool headless = false;
  std::string script, out;    // the headless runner's script and output folder
  std::vector<std::string> game_args;  // names and the game's own options, in order
};

// Parses argv[1..]. On a bad value returns false with a one-line message in `error`.
bool parse_launch_options(int argc, const char* const* argv, LaunchOptions& out,
                          std::string& error);

// The options of this run, for the parts of the game that look at them.
LaunchOptions& launch_options();

const char* usage_text();

}  // namespace vonde
