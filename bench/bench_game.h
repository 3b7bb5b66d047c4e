// One headless run of the game in this process, as the benchmarks play and replay it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/options.h"
#include "core/random.h"
#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"
#include "program/entry.h"
#include "core/game_state.h"
#include "screen/pictures.h"

namespace vonde {

// Runs the game under `setup` with `source` in charge (none for a replay); `prepare` may hook
// the fresh back end. Gives the recording made.
inline std::string run_game(SessionSetup setup, InputSource* source,
                            const std::function<void(HeadlessBackend&)>& prepare = {}) {
  HeadlessBackend& backend = use_headless();
  if (prepare) prepare(backend);
  release_pictures();
  reset_game_state();
  set_data_dir(VONDE_BENCH_DATA_DIR);
  set_input_source(source);
  std::string text, error;
  setup.on_end = [&text](const std::string& t) { text = t; };
  if (play_session(std::move(setup), error) < 0 && !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  set_input_source(nullptr);
  return text;
}

}  // namespace vonde
