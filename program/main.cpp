// vonde: a turn-based battle of wizards for two to four players at one PC.
#include <cstdio>
#include <string>
#include <vector>

#include "program/arena.h"
#include "program/entry.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/recording.h"
#include "platform/runner.h"
#include "platform/session.h"
#include "platform/shown_text.h"
#include "platform/system.h"
#include "platform/window.h"

using namespace vonde;

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "vonde: %s\n", why.c_str());
  program_exit(2);
}

// One run of the game, as `cmd` asks: played (and recorded), a recording replayed, or a save
// resumed. Leaves through program_exit with the run's status.
void run_game(const LaunchOptions& cmd, bool window) {
  SessionSetup setup;
  LaunchOptions& o = launch_options();
  o = cmd;
  if (!cmd.replay.empty() || cmd.resume) {
    std::string error;
    if (cmd.resume) {
      setup.mode = SessionSetup::RESUME;
      setup.replay_file = cmd.resume_file;
      if (setup.replay_file.empty()) {
        const std::string folder = default_save_folder();
        setup.replay_file = save_file(folder);
        std::FILE* f = std::fopen(setup.replay_file.c_str(), "rb");
        if (!f) fail("no saved game to resume (" + setup.replay_file + ")");
        std::fclose(f);
      }
      if (!read_resumable(setup.replay_file, setup.replay, error)) fail(error);
      // A save is written whole or not at all: one without its end line is damaged.
      if (cmd.resume_file.empty()) {
        Recording whole;
        if (read_recording(setup.replay_file, whole, error) && !whole.complete())
          fail(setup.replay_file + ":" + std::to_string(whole.lines.empty() ? 6 : whole.lines.back().line) +
               ": the save ends early (damaged?)");
      }
    } else {
      setup.mode = window ? SessionSetup::WATCH : SessionSetup::REPLAY;
      setup.replay_file = cmd.replay;
      if (!read_recording(cmd.replay, setup.replay, error)) fail(error);
    }
    const RecordingHeader& h = setup.replay.header;
    if (!recording_launch(h.options, h.args, cmd, o, error)) fail(setup.replay_file + ": " + error);
  }
  setup.check = cmd.check;
  setup.record_file = cmd.record;
  if (window && setup.mode != SessionSetup::WATCH) setup.save_folder = default_save_folder();

  const bool played = setup.mode == SessionSetup::PLAY;
  const uint32_t seed = !played ? setup.replay.header.seed
                                : cmd.seed ? *cmd.seed : uint32_t(time_of_day_seconds());
  force_seed(seed);
  setup.header.version = VONDE_VERSION;
  setup.header.seed = seed;
  setup.header.options = recorded_options(o);
  setup.header.args = o.game_args;

  std::string error;
  if (!start_session(std::move(setup), error)) fail(error);

  // The game sees its own command line: the program name, then names and its options.
  std::vector<std::string> words{"vonde"};
  words.insert(words.end(), o.game_args.begin(), o.game_args.end());
  std::vector<char*> game_argv;
  for (std::string& w : words) game_argv.push_back(w.data());
  game_argv.push_back(nullptr);
  try {
    game_entry(int(words.size()), game_argv.data());
  } catch (const ProgramExit& e) {
    program_exit(finish_session(e.status));
  }
}

}  // namespace

int main(int argc, char** argv) {
  LaunchOptions cmd;
  std::string error;
  if (!parse_launch_options(argc, argv, cmd, error)) {
    std::fprintf(stderr, "vonde: %s\n", error.c_str());
    return 2;
  }
  if (cmd.help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  if (cmd.version) {
    std::printf("vonde %s\n", VONDE_VERSION);
    return 0;
  }
  std::string why;
  if (!cmd.data_dir.empty() && !is_folder(cmd.data_dir, why)) {
    std::fprintf(stderr, "vonde: --data-dir %s: %s\n", shown_text(cmd.data_dir, 200).c_str(), why.c_str());
    return 2;
  }
  set_data_dir(cmd.data_dir.empty() ? default_data_dir() : cmd.data_dir);
  if (!cmd.arena.empty()) {
    launch_options() = cmd;
    if (cmd.seed) force_seed(*cmd.seed);
    std::string table;
    const int status = run_arena(cmd, table);
    std::fputs(table.c_str(), stdout);
    return status;
  }

  if (cmd.headless) return run_headless({cmd.script, cmd.out}, [&] { run_game(cmd, false); });

  auto window = make_window_backend();
  if (!window) {
    std::fprintf(stderr, "vonde: no window back end\n");
    return 1;
  }
  set_backend(std::move(window));
  // "R" on the title ends that run and asks for the saved game: the next run resumes it.
  int status = 0;
  for (LaunchOptions run = cmd;;) {
    try {
      run_game(run, true);
      break;
    } catch (const ProgramExit& e) {
      status = e.status;
      if (!take_resume_request()) break;
    }
    reset_game_state();
    run = cmd;
    run.resume = true;
    run.resume_file.clear();
  }
  // The window and SDL close here, never from a static destructor after main.
  set_backend(nullptr);
  return status;
}
