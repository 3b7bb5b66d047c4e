// A small board on the headless back end, with the pointer, the panel and plain test pictures
// in place, for the tests of moving, fighting, shooting and the board effects.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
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
#include "play/combat.h"
#include "play/selection.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde::test {

class PlayTest : public FixtureBase<WatchedBackend> {
 protected:
  InputScript events;

  void SetUp() override {
    FixtureBase::SetUp();
    // Blank pointer and panel pictures: neither draws over the board.
    blank_picture_folder("play");
    make_pointer_and_panel();
    m->unsetbounds();
    make_pictures();

    small_board();
    noisy = 1;  // every beep is in the tone log
    pcol[0] = 35;
    pcol[1] = 44;
    for (int p = 0; p < PLAYER_SLOTS; ++p) isalive[p] = p < players;
    hb->on_idle = [this] { deliver(); };
  }

  // A seed after which decide(attack, defend) gives `want` on its first call. The histories
  // are left as they were.
  static uint32_t seed_for(bool want, int attack, int defend, uint32_t from = 1) {
    auto saved_attack = attack_history[curpla][0];
    auto saved_luck = luck_history[curpla];
    for (uint32_t seed = from; seed < from + 2000; ++seed) {
      seed_random(seed);
      bool got = decide(attack, defend) != 0;
      attack_history[curpla][0] = saved_attack;
      luck_history[curpla] = saved_luck;
      if (got == want) {
        seed_random(seed);
        return seed;
      }
    }
    ADD_FAILURE() << "no seed gives " << want << " for " << attack << " against " << defend;
    return 0;
  }

  // Events handed over one per idle step, each once the last one was taken.
  void click_square(int dx, int dy) {  // the square dx, dy away from the view's centre
    events.click(240 + 32 * dx, 240 + 32 * dy);
  }
  void key(int k) { events.key(k); }
  void deliver() {
    if (input_waiting()) return;
    if (!events.deliver()) {
      ADD_FAILURE() << "the game waited for input that the test did not give";
      program_exit(99);
    }
  }

  // The frequencies played since tone `from` of the log (silences left out).
  std::vector<unsigned> tones_since(size_t from = 0) const { return test::tones_since(*hb, from); }
  bool played(unsigned hz, size_t from = 0) const {
    for (unsigned t : tones_since(from))
      if (t == hz) return true;
    return false;
  }

  // What the panel's combat box shows.
  static std::vector<uint8_t> combat_box() {
    std::vector<uint8_t> v;
    for (int y = 300; y <= 350; ++y)
      for (int x = 486; x <= 635; ++x) v.push_back(uint8_t(getpixel(x, y)));
    return v;
  }

  // The board and the creature agree that `c` stands on its square.
  static bool stands(const monster& c, int p, int slot, int x, int y) {
    return c.x == x && c.y == y && sq[x][y].whatside == p && sq[x][y].whatmonster == slot;
  }

  static ::testing::AssertionResult consistent() { return board_consistent(); }

  // Creature picture g: a body of colour 100 + g inside a black outline.
  static uint8_t body_colour(int g) { return uint8_t(100 + g); }

 private:
  void make_pictures() {
    make_board_pictures();
    sparks = new_picture([](int c, int r) -> uint8_t { return c == r || c == 31 - r ? 14 : 255; });
    for (int f = 0; f < 8; ++f)
      shroom[f] = new_picture([f](int c, int r) -> uint8_t {
        if (c < 8) return 255;  // the left quarter shows what was under the frame
        return (c + r) % 7 == 0 ? 0 : uint8_t(40 + f);
      });
  }
};

}  // namespace vonde::test
