// vonde: a turn-based battle of wizards for two to four players at one PC.
#include <cstdio>
#include <string>
#include <vector>

#include "program/arena.h"
#include "program/entry.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/runner.h"
#include "platform/system.h"
#include "platform/window.h"

using namespace vonde;

int main(int argc, char** argv) {
  LaunchOptions& o = launch_options();
  std::string error;
  if (!parse_launch_options(argc, argv, o, error)) {
    std::fprintf(stderr, "vonde: %s\n", error.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("vonde %s\n", VONDE_VERSION);
    return 0;
  }
  if (o.seed) force_seed(*o.seed);
  set_data_dir(o.data_dir.empty() ? default_data_dir() : o.data_dir);
  if (!o.arena.empty()) {
    std::string table;
    const int status = run_arena(o, table);
    std::fputs(table.c_str(), stdout);
    return status;
  }

  // The game sees its own command line: the program name, then names and its options.
  std::vector<std::string> words{argv[0]};
  words.insert(words.end(), o.game_args.begin(), o.game_args.end());
  std::vector<char*> game_argv;
  for (std::string& w : words) game_argv.push_back(w.data());
  game_argv.push_back(nullptr);
  auto game = [&] { game_entry(int(words.size()), game_argv.data()); };

  if (o.headless) return run_headless({o.script, o.out}, game);

  auto window = make_window_backend();
  if (!window) {
    std::fprintf(stderr, "vonde: no window back end\n");
    return 1;
  }
  set_backend(std::move(window));
  try {
    game();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return 0;
}
