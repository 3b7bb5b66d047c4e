// The headless runner: plays the game on the headless back end, fed by a script of events.
#pragma once

#include <functional>
#include <string>

namespace vonde {

struct RunnerConfig {
  std::string script;  // path of the script file; empty: the input comes from a replay
  std::string out;     // folder for screenshots, dumps and sound.log
};

// The game's state as the dumps hold it: JSON pretty-printed, ending in a newline.
std::string state_text();

// Runs `game` until it exits or the script runs out; returns the run's exit status.
int run_headless(const RunnerConfig& config, const std::function<void()>& game);

}  // namespace vonde
