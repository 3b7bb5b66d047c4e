// vonde-referee: `vonde --referee` alone, the program the relay server runs for each room. It
// holds the game and nothing of online play's own (the link, the server, TLS), so that each of a
// server's many referees maps only what it uses.
#include <cstdio>
#include <iostream>
#include <string>

#include "core/options.h"
#include "platform/system.h"
#include "program/referee.h"

using namespace vonde;

int main(int argc, char** argv) {
  LaunchOptions cmd;
  std::string error;
  if (!parse_launch_options(argc, argv, cmd, error) || !cmd.referee) {
    std::fprintf(stderr, "vonde-referee: %s\n", error.empty() ? "usage: vonde-referee --referee [--data-dir DIR]" : error.c_str());
    return 2;
  }
  if (!use_data_dir(cmd.data_dir, "vonde-referee")) return 2;
  return run_referee(std::cin, std::cout, cmd);
}
