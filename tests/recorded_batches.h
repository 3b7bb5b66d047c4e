// Recorded games cut into the batches their seats' machines would send online, and replayed
// with the seat the game listens to at every step.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/seats.h"
#include "game_fixture.h"
#include "program/reset.h"
#include "platform/headless.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"

namespace vonde::test {

inline const std::string REPLAYS = VONDE_SOURCE_DIR "/tests/golden/replays/";

struct Batch {
  int seat;
  uint64_t upto;
  uint64_t first = 0;  // the step it starts at
  std::vector<std::string> lines;
  std::string text() const {
    std::string s = "batch " + std::to_string(seat) + " " + std::to_string(upto) + " " +
                    std::to_string(lines.size()) + "\n";
    for (const std::string& l : lines) s += l;
    return s;
  }
};

// Replays `r`, noting the seat the game listens to at every step (index: step - 1); gives
// the replay's status (REPLAY_LEFT_PATH where it leaves the recorded path).
inline int replay(const Recording& r, std::vector<int>& seat) {
  set_data_dir(VONDE_TEST_DATA_DIR);
  reset_game();
  HeadlessBackend& hb = use_headless();
  hb.on_idle = [&seat] { seat.push_back(listening_seat()); };
  SessionSetup setup;
  setup.header = r.header;
  setup.mode = SessionSetup::REPLAY;
  setup.replay = r;
  std::string printed;
  const int status = run_session(std::move(setup), printed);
  hb.on_idle = nullptr;
  return status;
}

inline std::vector<int> seats_by_step(const Recording& r) {
  std::vector<int> seat;
  replay(r, seat);
  return seat;
}

// The persons' events as their machines would send them: a batch every few steps while a
// seat is in charge, and one that ends where its charge ends.
inline std::vector<Batch> batches_of(const Recording& r, const std::vector<int>& seat) {
  std::vector<Batch> out;
  size_t e = 0;
  for (uint64_t step = 1; step <= seat.size(); ++step) {
    const int s = seat[step - 1];
    if (s == 0) {
      while (e < r.lines.size() && r.lines[e].step <= step) ++e;  // the computer's own
      continue;
    }
    if (out.empty() || out.back().seat != s || out.back().upto + 1 != step ||
        step % 40 == 0)
      out.push_back(Batch{s, step, step, {}});
    out.back().upto = step;
    for (; e < r.lines.size() && r.lines[e].step <= step; ++e)
      if (r.lines[e].kind == RecordedLine::EVENT) out.back().lines.push_back(line_text(r.lines[e]));
  }
  return out;
}

inline Recording load(const std::string& name) {
  Recording r;
  std::string error;
  EXPECT_TRUE(read_recording(REPLAYS + name + ".rec", r, error)) << error;
  return r;
}

}  // namespace vonde::test
