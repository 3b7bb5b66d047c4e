// Helpers for tests that run the game itself on the headless back end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program/entry.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/session.h"
#include "platform/system.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde::test {

// A folder of blank (transparent) pictures, so that the start-up loads whatever the state of
// the artwork.
struct BlankPictures {
  fs::path dir;
  explicit BlankPictures(const std::string& tag) {
    dir = fresh_folder(tag);
    write_blank_pictures(dir);
  }
  ~BlankPictures() { fs::remove_all(dir); }
};

// game_entry with the program's name and `args`: its exit status, and what it printed.
inline int play_game(const std::vector<std::string>& args, std::string& printed) {
  return exit_status([&] { game_entry(args); }, printed);
}

// play_session, keeping what it printed in `printed`.
inline int run_session(SessionSetup setup, std::string& printed) {
  std::string error;
  int status = -1;
  exit_status([&] { status = play_session(std::move(setup), error); }, printed);
  EXPECT_EQ(error, "");
  return status;
}

// Runs game_entry on a fresh headless back end and a fresh game state. Events are handed to
// the game at its idle steps, each once the previous one has been taken; when none is left
// the run ends with status 99. `watch` sees every idle step.
class GameTest : public FixtureBase<> {
 protected:
  std::string printed;
  std::function<void()> watch;
  InputScript events;

  void key(int k) { events.key(k); }
  void keys(const std::string& ks) {
    for (char k : ks) key(k);
  }
  void click(int x, int y) { events.click(x, y); }
  void rclick(int x, int y) { events.click(x, y, 1); }
  void move(int x, int y) { events.move(x, y); }
  void act(std::function<void()> f) { events.act(std::move(f)); }
  void then(std::function<void()> f) { events.then(std::move(f)); }

  void SetUp() override {
    FixtureBase::SetUp();
    launch_options().quick = true;
    force_seed(1234);
    blank_picture_folder("game");
  }
  void TearDown() override {
    events.clear();
    watch = nullptr;
    FixtureBase::TearDown();  // the launch options and the seed go back with the game
  }

  int run(const std::vector<std::string>& args = {}) {
    hb->on_idle = [this] { step(); };
    const int status = play_game(args, printed);
    hb->on_idle = nullptr;
    return status;
  }

 private:
  void step() {
    if (watch) watch();
    if (input_waiting()) return;  // the last event is not taken yet
    if (!events.deliver()) program_exit(99);
  }
};

}  // namespace vonde::test
