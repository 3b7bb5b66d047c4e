#include "play/walking.h"

#include "core/random.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "play/combat.h"
#include "play/selection.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "sound/beeps.h"

namespace vonde {

namespace {

constexpr int ORB_DEFENCE = 26;  // a creature on an orb's centre is that much harder to hit

// The mover takes (newx, newy); the board and the record agree again afterwards.
void move_to(monster& mover, uint8_t newx, uint8_t newy) {
  mover.x = newx;
  mover.y = newy;
  // curx and cury must still name the old square here; it is emptied before they change and the
  // new one is claimed.
  sq[curx][cury].whatmonster = 0;
  sq[curx][cury].whatside = NOBODY;
  curx = newx;
  cury = newy;
  sq[newx][newy].whatmonster = curmon;
  sq[newx][newy].whatside = curpla;
}

}  // namespace

int adjust(const uint8_t* newx, const uint8_t* newy) {
  // Read as signed, so that a step left from column 0, which arrives as 255, counts as -1 and lies
  // off the board.
  const int x = int8_t(*newx), y = int8_t(*newy);
  return on_board_in_table(x, y) ? 0 : 1;
}

void drawsparks(int x, int y) {
  if (!sparks) return;
  const int px = view_px(x, curx), py = view_px(y, cury);
  // One byte a pixel, 32 to a row: byte 70 goes to column 6 of row 2. The value 255 is left
  // undrawn and lets the board show through.
  for (int i = 0; i < PICTURE_BYTES; ++i)
    if (sparks[i] != 255) putpixel(px + i % 32, py + i / 32, sparks[i]);
}

void orbattacked(int ox, int oy) {
  drawsparks(ox, oy);
  const int owner = on_board_in_table(ox, oy) ? sq[ox][oy].whose : NOBODY;
  const bool has_entry = owner < PLAYER_SLOTS;  // only players' orbs have a colour of their own
  for (int n = 0; n < 10; ++n) {
    // Changing the palette entry recolours what is already on the screen, so the flash needs no
    // redrawing between its steps.
    if (has_entry) setrgbpalette(ORB_COLOUR + owner, 0, 0, 0);
    delay(10);
    const int green = random(120);
    const int red = random(120);
    if (has_entry) setrgbpalette(ORB_COLOUR + owner, red, green, 0);
    delay(15);
  }
  drawtile(int8_t(ox), int8_t(oy), int8_t(curx), int8_t(cury));
  cycleballs();
}

uint8_t fight(monster attacker, monster defender) {
  const int x = defender.x, y = defender.y;
  const bool on_orb = on_board_in_table(x, y) && sq[x][y].land == LAND_ORB;
  // Counted in int: a byte could wrap a strong defence round to a weak one.
  const int defence = defender.defend + (on_orb ? ORB_DEFENCE : 0);

  if (defender.status == STATUS_SHADE) {
    s->fecho(attacker, defender, BLOW_ALREADY_SHADE);
    moves = 0;
    lowbip(4);
    return STATUS_SHADE;
  }

  const bool may_harm_undead = attacker.status == STATUS_UNDEAD || attacker.id >= UNDEAD_BIT;  // wizards too
  if (!may_harm_undead && (defender.status == STATUS_UNDEAD || undead_kind(defender.id))) {
    s->fecho(attacker, defender, BLOW_UNDEAD_DEFENDER);
    moves = 0;
    lowbip(4);
    // Its status as it was: an illusion the blow could not touch must stay an illusion.
    return defender.status;
  }

  uint8_t result = defender.status;
  if (decide(attacker.attack, defence)) {
    s->fecho(attacker, defender, BLOW_SLAIN);
    risingbip(5);
    result = defender.status == STATUS_REAL ? STATUS_SHADE : STATUS_GONE;
    if (curpla < PLAYER_SLOTS) kills[curpla] = int8_t(kills[curpla] + 1);
  } else {
    s->fecho(attacker, defender, BLOW_WITHSTOOD);
    lowbip(2);
  }

  if (on_orb) {
    orbattacked(x, y);
  } else if (on_board_in_table(x, y) && sq[x][y].whatside < PLAYER_SLOTS &&
             sq[x][y].whatmonster < CREATURE_SLOTS) {
    // The defender flickers between its shade and its living look; the caller stores the
    // real outcome afterwards.
    uint8_t& status = mon[sq[x][y].whatside][sq[x][y].whatmonster].status;
    for (unsigned i = 0; i < 10; ++i) {
      status = STATUS_SHADE;
      drawtile(int8_t(x), int8_t(y), int8_t(curx), int8_t(cury));
      delay(i * 15);
      status = STATUS_REAL;
      drawtile(int8_t(x), int8_t(y), int8_t(curx), int8_t(cury));
      delay(i * 15);
    }
  }
  moves = 0;
  return result;
}

bool in_the_way(const square& q) {
  return (q.land == LAND_TREES && q.whose != curpla) || q.land == LAND_MIRKWOODS;
}

bool chop(const monster& mover, square& q) {
  const bool trees = q.land == LAND_TREES;
  // An attack of 3 against trees becomes 4 in decide(): a roll of 1 to 5 must exceed 1, and then
  // two in three succeed. Against mirkwoods the roll is 1 to 6 and must exceed 2.
  const bool felled = decide(mover.attack, trees ? 1 : 2);
  s->trecho(mover, felled ? 1 : 0);
  if (felled) {
    risingbip(3);
    if (trees) {
      q.land = LAND_STUMP;
      q.whose = OWNER_NATURE;
    } else {
      q.land = LAND_GROUND;
    }
  } else {
    lowbip(2);
  }
  moves = 0;
  return felled;
}

int sento(uint8_t newx, uint8_t newy) {
  monster& mover = mon[curpla][curmon];

  if (adjust(&newx, &newy)) {
    lowbip(3);
    moves = uint8_t(moves - 1);
    return 0;
  }
  square& q = sq[newx][newy];

  if (fire_land(q.land)) return 0;

  if (q.land == LAND_ORB) {
    if (curmon == 0 && q.whose == curpla) {
      // The wizard goes home; anyone standing there is dealt with below instead, so that
      // nobody is ever overwritten.
      if (q.whatside == NOBODY) {
        moves = 0;
        move_to(mover, newx, newy);
        drawmap(int8_t(curx), int8_t(cury));
        return 0;
      }
    } else if (q.whose == curpla) {
      return 0;
    } else if (q.whatside == NOBODY) {
      if (random(6) != 0) {
        risingbip(7);
        q.whose = curpla;
      }
      return 0;
    }
  }

  if (in_the_way(q)) {
    chop(mover, q);
    return 0;
  }

  if (q.whatside != NOBODY && q.whatside != curpla) {
    if (q.whatside < PLAYER_SLOTS && q.whatmonster < CREATURE_SLOTS) {
      monster& defender = mon[q.whatside][q.whatmonster];
      defender.status = fight(mover, defender);
      if (defender.status == STATUS_GONE) {
        q.whatmonster = 0;
        q.whatside = NOBODY;
      }
    }
    drawmap(int8_t(curx), int8_t(cury));
    moves = 0;
    return 0;
  }

  if (q.land == LAND_WALL) return 0;
  if (q.whatside == curpla) return 0;

  if (q.land == LAND_GRASS) {
    if (moves <= 1) return 0;
    moves = uint8_t(moves - 1);
  }

  drawjustland(int8_t(curx), int8_t(cury), int8_t(curx), int8_t(cury));
  spritepath(224, 224, view_px(newx, curx), view_px(newy, cury), picture_of(mover));
  move_to(mover, newx, newy);
  drawmap(int8_t(curx), int8_t(cury));
  moves = uint8_t(moves - 1);
  return 0;
}

}  // namespace vonde
