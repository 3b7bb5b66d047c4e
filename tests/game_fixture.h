// Helpers for tests that run the game itself on the headless back end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/entry.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/pictures.h"

namespace vonde::test {

namespace fs = std::filesystem;

// The board pictures the start-up loads.
inline std::vector<std::string> board_picture_names() {
  std::vector<std::string> v = {"hat3", "hat", "hat2", "bat", "behold", "warrior", "skelly",
                                "hydra", "goblin", "rdrag", "spec", "lich", "gdrag", "nema",
                                "lion", "gnome", "wolf", "gryphon", "mantic", "centaur", "eagle",
                                "giant", "sala", "mutant", "arch", "ghost", "tree", "wall",
                                "stump", "crater", "mirk", "grass", "flame", "flame2", "ball",
                                "arm1", "arm2", "arm3", "arm4", "arm5", "start", "sparks"};
  for (int i = 1; i <= 8; ++i) v.push_back("shroom" + std::to_string(i));
  for (std::string& n : v) n += ".dat";
  return v;
}

// A folder of blank (transparent) pictures, so that the start-up loads whatever the state of
// the artwork.
struct BlankPictures {
  fs::path dir;
  explicit BlankPictures(const std::string& tag) {
    dir = fs::temp_directory_path() /
          ("vonde_" + tag + "_" + std::to_string(::getpid()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string blank(PICTURE_BYTES, char(255));
    for (const std::string& n : board_picture_names()) std::ofstream(dir / n, std::ios::binary) << blank;
    // The pointer and the panel read their own pictures when they are made.
    for (const char* n : {"mouse0.dat", "mouse1.dat", "mouse2.dat", "mouse3.dat", "loga.dat",
                          "logb.dat", "spells.dat"})
      std::ofstream(dir / n, std::ios::binary) << blank;
    // The death window and the end of the game read theirs when they open.
    std::ofstream(dir / "Askull.dat", std::ios::binary) << blank;
    std::ofstream(dir / "death.dat", std::ios::binary) << std::string(4 * PICTURE_BYTES, char(255));
  }
  ~BlankPictures() { fs::remove_all(dir); }
};

// Runs game_entry on a fresh headless back end and a fresh game state. Events are handed to
// the game at its idle steps, each once the previous one has been taken; when none is left
// the run ends with status 99. `watch` sees every idle step.
class GameTest : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  std::string printed;
  std::function<void()> watch;

  struct Event {
    enum Kind { KEY, CLICK, CALL } kind;
    int a = 0, b = 0;
    std::function<void()> call;
  };
  std::deque<Event> events;

  void key(int k) { events.push_back({Event::KEY, k, 0, {}}); }
  void keys(const std::string& ks) {
    for (char k : ks) key(k);
  }
  void click(int x, int y) { events.push_back({Event::CLICK, x, y, {}}); }
  void then(std::function<void()> f) { events.push_back({Event::CALL, 0, 0, std::move(f)}); }

  void SetUp() override {
    hb = &use_headless();
    reset_game_state();
    launch_options() = LaunchOptions{};
    launch_options().quick = true;
    force_seed(1234);
    old_dir_ = data_dir();
    pictures_.reset();
    pictures_ = std::make_unique<BlankPictures>("game");
    set_data_dir(pictures_->dir.string());
  }
  void TearDown() override {
    release_pictures();
    set_data_dir(old_dir_);
    pictures_.reset();
    events.clear();
    watch = nullptr;
    clear_forced_seed();
    launch_options() = LaunchOptions{};
    reset_game_state();
  }

  int run(const std::vector<std::string>& args = {}) {
    std::vector<std::string> words{"vonde"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    hb->on_idle = [this] { step(); };
    int status = -1;
    ::testing::internal::CaptureStdout();
    try {
      game_entry(int(words.size()), argv.data());
    } catch (const ProgramExit& e) {
      status = e.status;
    }
    printed = ::testing::internal::GetCapturedStdout();
    hb->on_idle = nullptr;
    return status;
  }

 private:
  std::string old_dir_;
  std::unique_ptr<BlankPictures> pictures_;

  void step() {
    if (watch) watch();
    InputState& in = input();
    if (!in.keys.empty() || in.press_count[0]) return;  // the last event is not taken yet
    while (!events.empty()) {
      Event e = std::move(events.front());
      events.pop_front();
      switch (e.kind) {
        case Event::CALL:
          e.call();
          continue;
        case Event::KEY:
          in.push_key(e.a);
          return;
        case Event::CLICK:
          in.move_to(e.a, e.b);
          in.press(0);
          return;
      }
    }
    program_exit(99);
  }
};

}  // namespace vonde::test
