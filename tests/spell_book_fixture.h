// A small battlefield for casting from the spell book: the headless back end, the pointer and
// the panel in place, a 15 x 15 board with two wizards, and input handed to the game one event
// per idle step.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "screen/mouse.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "play/selection.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde::test {

class BookTest : public FixtureBase<> {
 protected:
  void SetUp() override {
    FixtureBase::SetUp();
    blank_picture_folder("book");
    make_pointer_and_panel();

    small_board();
    noisy = 1;  // every beep lands in the tone log
    pcol[0] = 35;
    pcol[1] = 44;
    std::strcpy(pname[0], "Tarsel");
    std::strcpy(pname[1], "Bellomar");
    for (int p = 0; p < players; ++p) isalive[p] = 1;
    wizard(0, 7, 7);
    wizard(1, 11, 11);
    turn_of(0, 0);
    hb->on_idle = [this] { deliver(); };
  }

  static void wizard(int p, int x, int y) { put_wizard(p, x, y); }

  // A creature of `kind` in player p's next slot on (x, y), the alignment left alone.
  static monster& creature(int p, uint8_t kind, int x, int y) {
    const int slot = put_creature(p, kind, x, y);
    return mon[p][slot];
  }

  // Gives mon[p][slot] exactly the book `entries`.
  static void book(int p, int slot, std::vector<uint8_t> entries) {
    monster& c = mon[p][slot];
    std::memset(c.spells, 0, sizeof c.spells);
    for (size_t i = 0; i < entries.size(); ++i) c.spells[i] = entries[i];
    c.spellnum = uint8_t(entries.size());
  }

  // The creature whose turn it is, with all its moves, the view centred on it.
  static void turn_of(int p, int slot) { FixtureBase::turn_of(p, slot, mon[p][slot].mmoves); }

  // --- input, one event per idle step, each once the one before was taken
  void key(int k) { events_.key(k); }
  // The pointer to (x, y); the game sees it at its next pass.
  void move(int x, int y) { events_.move(x, y); }
  void click(int x, int y) { events_.click(x, y); }
  void rclick(int x, int y) { events_.click(x, y, 1); }
  // A click on the square dx, dy away from the view's centre.
  void click_square(int dx, int dy) { click(240 + 32 * dx, 240 + 32 * dy); }
  // Runs `f` at the next idle step, which it takes: the game sees what it did at its next pass.
  void act(std::function<void()> f) { events_.act(std::move(f)); }
  // Runs `f` at the next idle step and goes on to the next event at once.
  void then(std::function<void()> f) { events_.then(std::move(f)); }
  // The pointer's row in the spell list.
  static int row_y(int row) { return 95 + 10 * row + 4; }

  // Runs `f`, which may end the program: gives the exit status, or -1 when it returned.
  int run(const std::function<void()>& f) {
    const int status = exit_status(f);
    if (status == -1) {
      EXPECT_TRUE(events_.empty()) << events_.size() << " events were never taken";
    }
    return status;
  }

  // --- what the screen and the speaker show

  static ::testing::AssertionResult shows(int x, int y, const char* text, int colour) {
    return text_shown(x, y, text, colour);
  }

  // How many times `hz` started sounding since tone `from` of the log; with `ms`, only the
  // times it lasted exactly that long.
  int times_played(unsigned hz, size_t from = 0, uint64_t ms = 0) const {
    int n = 0;
    const auto& t = hb->tones;
    for (size_t i = from; i < t.size(); ++i) {
      if (t[i].hz != hz || (i > 0 && t[i - 1].hz == hz)) continue;
      if (ms && (i + 1 >= t.size() || t[i + 1].ms - t[i].ms != ms)) continue;
      ++n;
    }
    return n;
  }

 private:
  InputScript events_;
  int stalled_ = 0;  // idle steps with the last event not yet taken

  void deliver() {
    // A right press that nothing asks for must not hold the script up.
    if (input_waiting()) {
      if (++stalled_ > 10000) {
        ADD_FAILURE() << "the game never took a key or click it was given";
        program_exit(98);
      }
      return;
    }
    stalled_ = 0;
    if (!events_.deliver()) {
      ADD_FAILURE() << "the game waited for input the test did not give";
      program_exit(99);
    }
  }
};

}  // namespace vonde::test
