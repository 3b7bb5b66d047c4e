#include "play/flying.h"

#include <cstdint>

#include "core/game_state.h"
#include "core/random.h"
#include "core/shared.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "play/combat.h"
#include "play/selection.h"
#include "play/walking.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "sound/beeps.h"

namespace vonde {

namespace {

// The flyer leaves (curx, cury) for (x, y); the view follows it.
void land(monster& flyer, uint8_t x, uint8_t y) {
  sq[curx][cury].whatmonster = 0;
  sq[curx][cury].whatside = NOBODY;
  sq[x][y].whatside = curpla;
  sq[x][y].whatmonster = curmon;
  flyer.x = x;
  flyer.y = y;
  curx = x;
  cury = y;
  drawmap(int8_t(curx), int8_t(cury));
}

// Back from the destination, shown at the view's centre, to the flyer's own square, which it
// never left. The view then shows the flyer's square again, the creatures at the
// destination included.
void fly_back(const monster& flyer, uint8_t newx, uint8_t newy) {
  drawjustland(int8_t(newx), int8_t(newy), int8_t(newx), int8_t(newy));
  spritepath(224, 224, view_px(curx, newx), view_px(cury, newy), picture_of(flyer));
  drawtile(int8_t(curx), int8_t(cury), int8_t(newx), int8_t(newy));
  drawmap(int8_t(curx), int8_t(cury));
}

// The cross over the view's centre that answers every choice.
void cross() {
  setcolor(0);
  line(224, 224, 256, 256);
  line(256, 224, 224, 256);
  lowbip(4);
}

// A free square beside a fallen defender at (x, y): up to 15 random neighbours are tried.
bool beside(uint8_t x, uint8_t y, uint8_t& bx, uint8_t& by) {
  for (int n = 0; n < 15; ++n) {
    const int dx = random(3) - 1;
    const int dy = random(3) - 1;
    const int nx = x + dx, ny = y + dy;
    if (on_board_in_table(nx, ny) && sq[nx][ny].whatside == NOBODY) {
      bx = uint8_t(nx);
      by = uint8_t(ny);
      return true;
    }
  }
  return false;
}

}  // namespace

int flyto() {
  monster& flyer = mon[curpla][curmon];
  m->bitmapoff();
  m->bitmapon(POINTER_CREATURE, pcol[curpla]);
  cursor = POINTER_CREATURE;
  s->modecho(MODE_FLIGHT);

  uint8_t newx = curx, newy = cury;
  int dist;
  for (;;) {
    select(&newx, &newy, 1);
    cross();
    // A square off the board is out of reach like one too far.
    if (!on_board_in_table(int8_t(newx), int8_t(newy))) continue;
    dist = range(newx, newy, curx, cury);
    if (dist <= moves) break;
  }
  moves = uint8_t(moves - dist);
  square& q = sq[newx][newy];

  if (q.land == LAND_ORB) {
    if (curmon == 0 && q.whose == curpla && q.whatside == NOBODY) {
      moves = 0;
      land(flyer, newx, newy);
      return 0;
    }
    // The wizard's own orb with someone on it is taken like any other square below: an
    // enemy is attacked, an own creature stays where it is.
    const bool wizard_home = curmon == 0 && q.whose == curpla;
    if (!wizard_home && (q.whose == curpla || q.whatside == NOBODY)) {
      drawmap(int8_t(curx), int8_t(cury));
      return 0;
    }
  }

  // The flight itself, in the view centred on the destination.
  drawtile(int8_t(newx), int8_t(newy), int8_t(newx), int8_t(newy));
  drawjustland(int8_t(curx), int8_t(cury), int8_t(newx), int8_t(newy));
  spritepath(view_px(curx, newx), view_px(cury, newy), 224, 224, picture_of(flyer));

  if (in_the_way(q)) {
    // Someone among the felled trees keeps its square: the flyer goes back.
    if (chop(flyer, q) && q.whatside == NOBODY)
      land(flyer, newx, newy);
    else
      fly_back(flyer, newx, newy);
    return 0;
  }

  if (q.whatside != NOBODY && q.whatside != curpla) {
    const uint8_t homex = curx, homey = cury;
    uint8_t result = STATUS_UNDEAD;  // an unknown occupant is never hurt
    if (q.whatside < PLAYER_SLOTS && q.whatmonster < CREATURE_SLOTS) {
      monster& defender = mon[q.whatside][q.whatmonster];
      curx = newx;
      cury = newy;
      defender.status = fight(flyer, defender);
      curx = homex;
      cury = homey;
      result = defender.status;
    }
    moves = 0;
    if (result == STATUS_GONE) {
      q.whatmonster = 0;
      q.whatside = NOBODY;
      land(flyer, newx, newy);
    } else if (uint8_t bx, by; result == STATUS_SHADE && beside(newx, newy, bx, by)) {
      land(flyer, bx, by);
    } else {
      drawtile(int8_t(newx), int8_t(newy), int8_t(newx), int8_t(newy));
      fly_back(flyer, newx, newy);
    }
    return 0;
  }

  if (q.whatside == curpla) {
    // Its own creature, or itself: nothing, but the view shows the flyer again.
    drawmap(int8_t(curx), int8_t(cury));
    return 0;
  }

  land(flyer, newx, newy);
  return 0;
}

}  // namespace vonde
