#include "program/setup.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/random.h"
#include "core/shared.h"
#include "creatures/catalogue.h"
#include "frontend/setup_settings.h"
#include "turn/statistics.h"

namespace vonde {

int createitall(uint8_t equal_flag) {
  // The board is still as the program started: all open ground.
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      sq[x][y].whatside = NOBODY;
      sq[x][y].whose = NOBODY;
    }

  for (int n = 0; n < 10; ++n) {
    int x = random(width);
    int y = random(height);
    sq[x][y].land = LAND_MIRKWOODS;
    sq[x][y].whose = NOBODY;
  }
  for (int n = 0; n < 5; ++n) {
    int x = random(width);
    int y = random(height);
    sq[x][y].land = LAND_GRASS;
    sq[x][y].whose = NOBODY;
  }

  // The shared book is drawn whether or not it is used.
  uint8_t equalspells[BOOK_ENTRIES] = {};
  for (int given = 1; given < 25;) {
    int r = random(SPELL_KINDS);
    int t = 1 + random(8);
    if (t > spellprob[r]) equalspells[given++] = uint8_t(r);
  }

  for (int p = 0; p < players; ++p) {
    create(int8_t(p), 0, WIZARD, STATUS_REAL, pstartx[p], pstarty[p]);
    if (equal_flag) std::copy(equalspells + 1, equalspells + 25, mon[p][0].spells + 1);

    // Two clumps in three grow near the middle, the others around the wizard.
    int treex = pstartx[p], treey = pstarty[p];
    if (random(3) != 0) {
      treex = width / 2 + random(7) - 3;
      treey = height / 2 + random(7) - 3;
    }
    moncounter[p] = 1;
    for (int n = 0; n < 15; ++n) {
      int dx = random(10) - 5;
      int dy = random(10) - 5;
      int x = treex + dx, y = treey + dy;
      // Never in the first row or column, and never over an orb.
      if (range(0, 0, dx, dy) < 6 && x >= 1 && y >= 1 && x < width && y < height &&
          sq[x][y].land < LAND_ORB) {
        sq[x][y].land = LAND_TREES;
        sq[x][y].whose = uint8_t(p);
      }
    }

    if (balls) {
      const int X = pstartx[p], Y = pstarty[p];
      const struct {
        int dx, dy;
        uint8_t land;
      } orb[6] = {{0, 0, LAND_ORB},      {-1, 0, LAND_ORB + 1}, {1, 0, LAND_ORB + 2},
                  {0, 1, LAND_ORB + 3}, {-1, 1, LAND_ORB + 4}, {1, 1, LAND_ORB + 5}};
      for (const auto& o : orb) {
        sq[X + o.dx][Y + o.dy].land = o.land;
        sq[X + o.dx][Y + o.dy].whose = uint8_t(p);
      }
    }
  }

  getstrengths();
  for (int p = 0; p < players; ++p) attack_history[p][0] = 0;
  return 0;
}

uint8_t quick_setup(int names, const LaunchOptions& options) {
  setup_defaults(names);
  if (options.players) players = int8_t(options.players);
  // A computer seat beyond the players named takes part.
  for (int p = players; p < PLAYER_SLOTS; ++p)
    if (options.computer[p] != Seat::PERSON) players = int8_t(p + 1);
  width = int8_t(options.board_w);
  height = int8_t(options.board_h);
  noisy = 0;
  balls = 1;
  UD_MONSTERS = 0;
  setup_left(current_setup_choices());  // what a game played again starts from
  setup_finish();
  return options.equal ? 1 : 0;
}

}  // namespace vonde
