// The steps the test fixtures share: a folder of pictures for the game to read, the pointer and
// the panel made quietly, an empty board, runs that may end the program, and input handed to
// the game from its idle steps.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/game_state.h"
#include "creatures/catalogue.h"
#include "program/reset.h"
#include "screen/board_view.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/system.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"
#include "screen/picture_files.h"
#include "screen/pictures.h"

namespace vonde::test {

namespace fs = std::filesystem;

// The headless back end with a fresh game state and a fresh screen.
inline HeadlessBackend& fresh_headless() {
  HeadlessBackend& hb = use_headless();
  reset_game();
  return hb;
}

// The headless back end, with a look at every pause: animations can be watched mid-way.
class WatchedBackend : public HeadlessBackend {
 public:
  std::function<void(unsigned)> on_delay;
  std::function<void()> on_close;
  void delay(unsigned ms) override {
    if (on_delay) on_delay(ms);
    HeadlessBackend::delay(ms);
  }
  void close_graphics() override {
    if (on_close) on_close();
    HeadlessBackend::close_graphics();
  }
};

// A fresh watched back end, made the one in use.
inline WatchedBackend& use_watched() {
  auto b = std::make_unique<WatchedBackend>();
  WatchedBackend& ref = *b;
  set_backend(std::move(b));
  return ref;
}

// An empty folder in the temporary directory, its name from `tag`, the process and the
// running test, so that tests running side by side never share one.
inline fs::path fresh_folder(const std::string& tag) {
  const fs::path dir = fs::temp_directory_path() /
                       ("vonde_" + tag + "_" + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The whole file, as bytes; empty when it cannot be read.
inline std::string slurp(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}
inline void write_file(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `count` pictures, every pixel transparent.
inline std::string blank_pictures(int count = 1) {
  return std::string(size_t(count) * PICTURE_BYTES, char(255));
}

// Every picture the game reads, blank (transparent), so that nothing the artwork holds draws
// over what a test looks at.
inline void write_blank_pictures(const fs::path& dir) {
  for (const PictureFile& f : PICTURE_FILES)
    write_file(dir / f.name, std::string(size_t(picture_file_bytes(f)), char(255)));
}

// The folder the game reads its pictures from until close(), when the folder it read before
// comes back: a fresh one, which then goes, or one that stays.
class DataFolder {
 public:
  fs::path dir;

  void open(const std::string& tag) {
    close();  // first: a folder opened before under the same tag has the same name
    use(fresh_folder(tag));
    owned_ = true;
  }
  void use(const fs::path& existing) {
    close();
    dir = existing;
    old_ = data_dir();
    set_data_dir(dir.string());
    open_ = true;
  }
  void close() {
    if (!open_) return;
    set_data_dir(old_);
    if (owned_) fs::remove_all(dir);
    open_ = owned_ = false;
  }
  ~DataFolder() { close(); }

 private:
  std::string old_;
  bool open_ = false, owned_ = false;
};

// A new T made as the start-up makes it; what it printed goes to `printed` when given.
template <class T>
std::unique_ptr<T> make_captured(std::string* printed = nullptr) {
  ::testing::internal::CaptureStdout();
  auto made = std::make_unique<T>();
  std::string out = ::testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
  return made;
}

// Makes the pointer and the panel as the start-up does; the lines they print are dropped.
inline void make_pointer_and_panel() {
  s.reset();
  m.reset();
  ::testing::internal::CaptureStdout();
  m.emplace();
  s.emplace();
  ::testing::internal::GetCapturedStdout();
}
inline void drop_pointer_and_panel() {
  s.reset();
  m.reset();
}

// Every square of the board's store of land `land`, with nobody on it and nobody's.
inline void clear_board(uint8_t land = LAND_GROUND) {
  for (int x = 0; x < MAX_BOARD; ++x)
    for (int y = 0; y < MAX_BOARD; ++y) sq[x][y] = {land, NOBODY, 0, NOBODY};
}

// A picture for the stores, pixel by pixel.
inline std::unique_ptr<uint8_t[]> new_picture(
    const std::function<uint8_t(int col, int row)>& pixel) {
  std::unique_ptr<uint8_t[]> p(new uint8_t[PICTURE_BYTES]);
  for (int i = 0; i < PICTURE_BYTES; ++i) p[i] = pixel(i % 32, i / 32);
  return p;
}

// Plain board pictures: creature g a body of colour 100 + g inside a black outline, with the
// owner's colour on its right; terrain sparse dots; orbs a block of the orb colour; the start
// half the orb colour, half the owner's.
inline void make_board_pictures() {
  release_pictures();
  for (int g = 0; g < 26; ++g)
    tile[g] = new_picture([g](int c, int r) -> uint8_t {
      if (c < 6 || c > 25 || r < 4 || r > 27) return 255;
      if (c == 6 || c == 25 || r == 4 || r == 27) return 0;
      return c > 20 ? 254 : uint8_t(100 + g);
    });
  for (int t = 0; t < 8; ++t)
    terrt[t] = new_picture([t](int c, int r) -> uint8_t { return (c + r) % 4 ? 255 : uint8_t(60 + t); });
  for (int b = 0; b < 6; ++b)
    ball[b] = new_picture([](int c, int r) -> uint8_t { return c > 8 && c < 24 && r > 8 && r < 24 ? 247 : 255; });
  start = new_picture([](int c, int) -> uint8_t { return c < 16 ? 247 : 254; });
}

// Whether `text` stands at (x, y) in `colour`: every pixel its letters light, drawn afresh at
// size 1, has that colour on the screen. The screen and the drawing colour are left as they were.
inline ::testing::AssertionResult text_shown(int x, int y, const std::string& text, int colour) {
  const auto kept = screen().pixels;
  const int old_colour = getcolor();
  screen().pixels.fill(0);
  settextstyle(0, 0, 1);
  setcolor(1);
  outtextxy(x, y, text.c_str());
  const auto letters = screen().pixels;
  screen().pixels = kept;
  setcolor(old_colour);
  int ink = 0;
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
    if (!letters[i]) continue;
    ++ink;
    if (kept[i] != colour)
      return ::testing::AssertionFailure()
             << "\"" << text << "\" at (" << x << "," << y << "): pixel (" << i % SCREEN_W << ","
             << i / SCREEN_W << ") is " << int(kept[i]) << ", not " << colour;
  }
  if (!ink) return ::testing::AssertionFailure() << "\"" << text << "\" has no letters";
  return ::testing::AssertionSuccess();
}

// Player p's wizard on (x, y), alone in its table, its side neutral.
inline void put_wizard(int p, int x, int y) {
  create(int8_t(p), 0, WIZARD, 1, int8_t(x), int8_t(y));
  alignment[p] = 0;
  moncounter[p] = 1;
}

// A creature of `kind` in player p's next slot on (x, y), the alignment left alone; gives the slot.
inline int put_creature(int p, uint8_t kind, int x, int y, int status = 1) {
  const int slot = moncounter[p]++;
  const int16_t keep = alignment[p];
  create(int8_t(p), int8_t(slot), kind, int8_t(status), int8_t(x), int8_t(y));
  alignment[p] = keep;
  return slot;
}

// Every creature in play stands on the square that names it, and every occupied square of the
// board names a creature in play that stands there: never two on one square.
inline ::testing::AssertionResult board_consistent() {
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const square& q = sq[x][y];
      if (q.whatside == NOBODY) continue;
      if (q.whatside >= PLAYER_SLOTS || q.whatmonster >= CREATURE_SLOTS)
        return ::testing::AssertionFailure() << "square " << x << "," << y << " names "
                                             << int(q.whatside) << "." << int(q.whatmonster);
      const monster& c = mon[q.whatside][q.whatmonster];
      if (c.status == STATUS_GONE || c.x != x || c.y != y)
        return ::testing::AssertionFailure() << "square " << x << "," << y << " names "
                                             << int(q.whatside) << "." << int(q.whatmonster);
    }
  for (int p = 0; p < PLAYER_SLOTS; ++p)
    for (int slot = 0; slot < CREATURE_SLOTS; ++slot) {
      const monster& c = mon[p][slot];
      if (c.status == STATUS_GONE) continue;
      if (slot >= maxmon)
        return ::testing::AssertionFailure() << "creature " << p << "." << slot
                                             << " is in a slot that never gets a turn";
      if (c.x >= width || c.y >= height)
        return ::testing::AssertionFailure() << "creature " << p << "." << slot
                                             << " is off the board at " << int(c.x) << ","
                                             << int(c.y);
      if (sq[c.x][c.y].whatside != p || sq[c.x][c.y].whatmonster != slot)
        return ::testing::AssertionFailure() << "creature " << p << "." << slot << " is not on "
                                             << int(c.x) << "," << int(c.y);
    }
  return ::testing::AssertionSuccess();
}

// Runs `f` to its end or to the program's exit: gives the exit status, or -1 when `f` returned.
inline int exit_status(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}
// The same, keeping what it printed in `printed`: standard output, then standard error.
inline int exit_status(const std::function<void()>& f, std::string& printed) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = exit_status(f);
  const std::string err = ::testing::internal::GetCapturedStderr();
  printed = ::testing::internal::GetCapturedStdout() + err;
  return status;
}

// The frequencies played since tone `from` of the back end's log, silences left out.
inline std::vector<unsigned> tones_since(const HeadlessBackend& hb, size_t from = 0) {
  std::vector<unsigned> v;
  for (size_t i = from; i < hb.tones.size(); ++i)
    if (hb.tones[i].hz) v.push_back(hb.tones[i].hz);
  return v;
}

// A key or a left press given to the game and not yet taken.
inline bool input_waiting() {
  const InputState& in = input();
  return !in.keys.empty() || in.press_count[0];
}

// Input for the game, handed over from its idle steps one event at a time; the fixture calls
// deliver() once the game has taken the event before.
class InputScript {
 public:
  // Through the game's queue, so that a recording sees them as it sees a player's.
  void key(int k) {
    events_.push_back({true, true, [k] { input_queue().take(InputEvent::key(k)); }});
  }
  void click(int x, int y, int button = 0) {
    events_.push_back({false, true, [x, y, button] {
                         input_queue().take(InputEvent::move(x, y));
                         input_queue().take(InputEvent::press(button));
                       }});
  }
  void move(int x, int y) {
    events_.push_back({false, true, [x, y] { input_queue().take(InputEvent::move(x, y)); }});
  }
  // Runs `f` at an idle step, which it takes: the game sees what it did at its next pass.
  void act(std::function<void()> f) { events_.push_back({false, true, std::move(f)}); }
  // Runs `f` at an idle step and goes on to the next event at once.
  void then(std::function<void()> f) { events_.push_back({false, false, std::move(f)}); }

  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }
  void clear() { events_.clear(); }
  size_t keys_left() const {
    return size_t(std::count_if(events_.begin(), events_.end(), [](const Event& e) { return e.is_key; }));
  }

  // Gives the next event, running the calls before it; false when there was nothing left to run.
  bool deliver() {
    if (events_.empty()) return false;
    while (!events_.empty()) {
      Event e = std::move(events_.front());
      events_.pop_front();
      e.run();
      if (e.takes_step) break;
    }
    return true;
  }

 private:
  struct Event {
    bool is_key;
    bool takes_step;
    std::function<void()> run;
  };
  std::deque<Event> events_;
};

// What the test fixtures share. Before each test: a fresh game state on a fresh headless back
// end (a watched one when asked for), with no pointer or panel. After it: the back end's hooks
// gone, the pointer and the panel dropped, the picture folder removed and the state reset.
template <class Backend = HeadlessBackend>
class FixtureBase : public ::testing::Test {
 protected:
  Backend* hb = nullptr;

  void SetUp() override {
    if constexpr (std::is_same_v<Backend, WatchedBackend>)
      hb = &use_watched();
    else
      hb = &use_headless();
    reset_game();
    drop_pointer_and_panel();
  }
  void TearDown() override {
    hb->on_idle = nullptr;
    if constexpr (std::is_same_v<Backend, WatchedBackend>) {
      hb->on_delay = nullptr;
      hb->on_close = nullptr;
    }
    drop_pointer_and_panel();
    pictures_.close();
    reset_game();
  }

  // A folder of blank pictures (every file of the list) that the game reads until the test
  // ends.
  const fs::path& blank_picture_folder(const std::string& tag) {
    pictures_.open(tag);
    write_blank_pictures(pictures_.dir);
    return pictures_.dir;
  }

  // An empty board of side x side squares for two players, each with the game's 29 slots.
  static void small_board(int side = 15) {
    width = height = int8_t(side);
    players = 2;
    maxmon = 29;
    clear_board();
  }

  // A creature of `kind` (WIZARD the wizard) in slot `slot` of player p on (x, y), with the
  // catalogue's statistics; the board and the record agree.
  static monster& put(int p, int slot, uint8_t kind, int x, int y) {
    create(int8_t(p), int8_t(slot), kind, 1, int8_t(x), int8_t(y));
    moncounter[p] = int8_t(std::max<int>(moncounter[p], slot + 1));
    return mon[p][slot];
  }

  // The creature whose turn it is, with `moves_left`, the view centred on it and the pointer
  // in the middle of the view.
  static void turn_of(int p, int slot, int moves_left) {
    curpla = uint8_t(p);
    curmon = uint8_t(slot);
    curx = mon[p][slot].x;
    cury = mon[p][slot].y;
    moves = uint8_t(moves_left);
    cursor = 0;
    drawmap(int8_t(curx), int8_t(cury));
    m->putat(240, 240);
    m->wheremouse();
  }

 private:
  DataFolder pictures_;
};

}  // namespace vonde::test
