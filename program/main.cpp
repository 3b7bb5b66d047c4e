// vonde: a turn-based battle of wizards for two to four players at one PC.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "program/arena.h"
#include "program/entry.h"
#include "program/online.h"
#include "program/referee.h"
#include "program/settings.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/recording.h"
#include "platform/runner.h"
#include "platform/session.h"
#include "platform/shown_text.h"
#include "platform/settings_file.h"
#include "platform/system.h"
#include "platform/window.h"

using namespace vonde;

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "vonde: %s\n", why.c_str());
  program_exit(2);
}

// The settings file of this process: read once, written when a set-up screen is left.
struct Settings {
  std::string path;  // empty: none
  SettingsFile file;
  bool writable = false;  // read whole (or not there yet)
};

void write_settings(const Settings& s) {
  std::string why;
  if (!write_settings_file(s.path, s.file, why))
    std::fprintf(stderr, "vonde: cannot write the settings %s: %s\n", s.path.c_str(), why.c_str());
}

// How the game is shown: the window's own state (F10 and Ctrl+G change it), or without a
// window what the options say, so that a headless run keeps what the file holds.
WindowOptions window_look(bool window, const LaunchOptions& o) {
  if (window && has_backend())
    return {backend().fits(), backend().grabs_mouse(), backend().fullscreen()};
  return {o.fit, !o.free_mouse, o.fullscreen};
}

int names_given(const LaunchOptions& o) {
  int n = 0;
  for (const std::string& a : o.game_args) n += !a.empty() && a[0] != '-';
  return n;
}

// A window run reads the player's file unless told not to; any run reads the one --settings
// names. Damaged lines are reported here, once.
Settings open_settings(const LaunchOptions& cmd, bool window) {
  Settings s;
  if (cmd.no_settings) return s;
  s.path = !cmd.settings.empty() ? cmd.settings : window ? default_settings_path() : "";
  if (s.path.empty()) return s;
  std::vector<std::string> problems;
  std::string why;
  s.writable = read_settings_file(s.path, s.file, problems, why);
  if (!s.writable)
    std::fprintf(stderr, "vonde: cannot read the settings %s: %s (left as it is)\n",
                 s.path.c_str(), why.c_str());
  LaunchOptions ignored = cmd;
  settings_to_options(s.file, s.path, names_given(cmd), ignored, problems);
  std::stable_sort(problems.begin(), problems.end(), [&](const std::string& a, const std::string& b) {
    auto line = [&](const std::string& p) { return std::atoi(p.c_str() + s.path.size() + 1); };
    return line(a) < line(b);
  });
  for (const std::string& p : problems) std::fprintf(stderr, "vonde: %s\n", p.c_str());
  return s;
}

// `cmd` with the settings wherever it leaves them open. A replay or a resume takes only how
// it is shown; --quick, which has no set-up screen, also the keys and the pace.
LaunchOptions with_settings(const LaunchOptions& given, const Settings& s, bool window) {
  LaunchOptions cmd = given;
  // A window asks "Play again?" unless its settings say not to.
  if (window && cmd.replay.empty() && !cmd.resume) cmd.play_again = true;
  if (s.path.empty()) return cmd;
  LaunchOptions all = cmd;
  std::vector<std::string> reported;
  settings_to_options(s.file, s.path, names_given(cmd), all, reported);
  if (!cmd.quick && cmd.replay.empty() && !cmd.resume) return all;
  LaunchOptions o = cmd;
  o.high_contrast = all.high_contrast;
  o.fullscreen = all.fullscreen;
  o.fit = all.fit;
  o.free_mouse = all.free_mouse;
  if (cmd.quick) {
    o.keys = all.keys;
    o.fast = all.fast;
    o.pace_given = all.pace_given;
  }
  return o;
}

// One run of the game, as `cmd` asks: played (and recorded), a recording replayed, or a save
// resumed. Leaves through program_exit with the run's status. The set-up screen's choices go
// to `last` and, in a game played here, into the settings file.
void run_game(const LaunchOptions& cmd, bool window, Settings& settings, SetupChoices& last) {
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

  on_setup_left([&settings, &last, played, window](const SetupChoices& c) {
    last = c;
    if (!played || !settings.writable || launch_options().quick) return;  // no set-up screen
    if (settings.file.lines.empty()) {
      std::vector<std::string> none;
      settings.file = parse_settings(settings_file_intro, settings.path, none);
    }
    remember_choices(settings.file, c, launch_options(), window_look(window, launch_options()));
    write_settings(settings);
  });

  std::string error;
  if (!start_session(std::move(setup), error)) fail(error);

  try {
    game_entry(o.game_args);
  } catch (const ProgramExit& e) {
    program_exit(finish_session(e.status));
  }
}

// Games one after another, for as long as each ends with "play again" (the next starts from
// the set-up screen with the same choices, and the next seed when one was given) or "R" on
// the title (the saved game is resumed). The last run's exit goes on to the caller.
void play_games(const LaunchOptions& cmd, bool window, Settings& settings) {
  const LaunchOptions first = with_settings(cmd, settings, window);
  SetupChoices last;
  for (LaunchOptions run = first;;) {
    try {
      run_game(run, window, settings, last);
      return;
    } catch (const ProgramExit&) {
      if (take_play_again_request()) {
        LaunchOptions next = launch_options();
        reset_game_state();
        next.replay.clear();
        next.resume = false;
        next.resume_file.clear();
        next.record.clear();  // --record's file keeps the first game
        next.seed = next.seed ? std::optional<uint32_t>(*next.seed + 1) : std::nullopt;
        presets_from_choices(last, next);
        run = next;
        continue;
      }
      if (!take_resume_request()) throw;
    }
    reset_game_state();
    run = first;
    run.resume = true;
    run.resume_file.clear();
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
  if (!use_data_dir(cmd.data_dir, "vonde")) return 2;
  if (!cmd.arena.empty()) {
    launch_options() = cmd;
    if (cmd.seed) force_seed(*cmd.seed);
    std::string table;
    const int status = run_arena(cmd, table);
    std::fputs(table.c_str(), stdout);
    return status;
  }

  if (cmd.referee) return run_referee(std::cin, std::cout, cmd);
  // An online game is the room's: of the settings only how it is shown, and none written.
  const bool online = cmd.host || !cmd.join.empty() || !cmd.join_code.empty();
  if (online && cmd.headless) return run_headless({cmd.script, cmd.out}, [&] { play_online(cmd, false); });
  if (cmd.headless) return run_headless({cmd.script, cmd.out}, [&] {
      Settings settings = open_settings(cmd, false);
      play_games(cmd, false, settings);
    });

  Settings settings = open_settings(cmd, true);
  const LaunchOptions shown = with_settings(cmd, settings, true);
  auto window = make_window_backend({shown.fit, !shown.free_mouse, shown.fullscreen});
  if (!window) {
    std::fprintf(stderr, "vonde: no window back end\n");
    return 1;
  }
  set_backend(std::move(window));
  int status = 0;
  try {
    if (online) {
      LaunchOptions o = cmd;
      o.high_contrast = shown.high_contrast;
      play_online(o, true);
    }
    play_games(cmd, true, settings);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  // F10, Ctrl+G or full screen switched after the set-up screen: the file learns it now. A
  // file that was never written (no set-up screen left) stays as it is.
  if (!online && settings.writable && !settings.file.lines.empty()) {
    const std::string before = settings.file.text();
    remember_window(settings.file, window_look(true, shown));
    if (settings.file.text() != before) write_settings(settings);
  }
  // The window and SDL close here, never from a static destructor after main.
  set_backend(nullptr);
  return status;
}
