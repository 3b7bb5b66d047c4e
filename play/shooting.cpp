/*
 * Tests whether one square can be seen from another, and carries a shot through from aim to
 * result. While the player aims, fire() moves the shared curx and cury to the aimed square, so the
 * view and the drawing are centred on the target. It settles the outcome on the board first, then
 * has showfire() play the projectile, and sets curx and cury back to the shooter before it returns
 * the shots left. The moving pictures rely on XOR drawing, where the same line drawn twice
 * disappears.
 */
#include "core/seats.h"
#include "play/shooting.h"

#include <cmath>

#include "core/game_state.h"
#include "core/random.h"
#include "core/shared.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "play/combat.h"
#include "play/line_walk.h"
#include "play/selection.h"
#include "play/walking.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"
#include "sound/beeps.h"
#include "screen/animations.h"

namespace vonde {

namespace {

constexpr uint8_t FIRE = 3;      // the kind of shot that burns
constexpr int IMMUNE_BONUS = 10;  // a target that resists the kind of the shot
constexpr int ORB_BONUS = 10;     // a target on an orb's centre

// A boxed notice on the board view, one line of text every ten pixels.
void notice(int left, int top, int right, int bottom, const char* const* lines, int count) {
  setfillstyle(SOLID_FILL, 0);
  bar(left, top, right, bottom);
  setcolor(7);
  rectangle(left, top, right, bottom);
  // The text position does not follow the box: lines start at 262, 272 and 282, so a box must
  // surround x 190 and reach below its last line. The bottoms of 292 used here hold three lines.
  for (int i = 0; i < count; ++i) outtextxy(190, 262 + 10 * i, lines[i]);
}

// Strikes out the aimed square at the view's centre. fire() calls it when a key confirms a square
// that is off the board, out of range or out of sight.
void cross() {
  setcolor(0);
  line(224, 224, 256, 256);
  line(256, 224, 224, 256);
  lowbip(4);
}

// Trees and mirkwoods burn down to a stump that belongs to nobody.
void burn_wood(square& q) {
  q.land = LAND_STUMP;
  q.whose = NOBODY;
}

void arrows(int fx, int fy, int tx, int ty) {
  setcolor(13);
  int aimx = tx, aimy = ty;
  for (int n = 0; n < 3; ++n) {
    // The scatter adds up from arrow to arrow, up to 3 pixels a time on both axes, so the third
    // may be 9 off the target.
    aimx += random(7) - 3;
    aimy += random(7) - 3;
    const float dx_all = float(aimx - fx), dy_all = float(aimy - fy);
    const float longer = std::max(std::fabs(dx_all), std::fabs(dy_all));
    if (longer == 0) continue;
    // Scaled so that the longer axis moves 2 pixels a step. A flight of 96 by 48 gives dx 2, dy 1
    // and 96 / 2 - 1 = 47 steps, ending just short of the aim.
    const float dx = 2 * dx_all / longer, dy = 2 * dy_all / longer;
    const int count = int(longer) / 2 - 1;
    float x = float(fx), y = float(fy);
    for (int i = 0; i < count; ++i) {
      x += dx;
      y += dy;
      const int rx = round_half_up(x), ry = round_half_up(y);
      const int ex = rx + int(10 * dx), ey = ry + int(10 * dy);
      line(rx, ry, ex, ey);
      delay(5);
      // The second XOR drawing wipes the arrow and brings back the picture beneath it.
      line(rx, ry, ex, ey);
    }
  }
}

void ray(int fx, int fy, int tx, int ty) {
  static const int ends[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2},
                                 {-1, 0}, {0, -1}, {-2, 0}, {0, -2}};
  for (int colour = 4; colour <= 11; ++colour) {
    setcolor(colour);
    for (int pass = 0; pass < 40; ++pass) {
      if (noisy) {
        sound(unsigned(700 + pass + random(20)));
        delay(3);
        sound(unsigned(random(4 * colour)));
      } else {
        delay(5);
      }
      // The passes alternately draw and wipe the nine lines. Their number, 40, is even, so the
      // beam is gone before the next colour starts; an odd number would leave it on the board.
      for (const auto& e : ends) line(fx, fy, tx + e[0], ty + e[1]);
    }
  }
  nosound();
}

void flame_glyph(int x, int y) {
  rectangle(x - 3, y - 3, x + 3, y + 3);
  moveto(x, y - 5);
  linerel(0, 5);
  linerel(-4, -2);
  moveto(x, y + 5);
  linerel(0, -5);
  linerel(-4, 2);
  moveto(x + 4, y + 2);
  linerel(-4, -2);
  linerel(4, -2);
}

void flames(int fx, int fy, int tx, int ty) {
  const float dx_all = float(tx - fx), dy_all = float(ty - fy);
  const float longer = std::max(std::fabs(dx_all), std::fabs(dy_all));
  const int count = int(longer);
  // With no distance to cover, count is 0: the division is avoided and the loop below does not
  // run.
  const float dx = count ? dx_all / longer : 0, dy = count ? dy_all / longer : 0;
  float x = float(fx), y = float(fy);
  for (int i = 0; i < count; ++i) {
    x += dx;
    y += dy;
    const int rx = round_half_up(x), ry = round_half_up(y);
    const int yx = rx + random(15) - 7;
    const int yy = ry + random(15) - 7;
    const int redx = rx + random(7) - 3;
    const int redy = ry + random(7) - 3;
    // Both glyphs are drawn twice at the same random spots, which must therefore be chosen before
    // this loop, or the second drawing would not wipe the first.
    for (int twice = 0; twice < 2; ++twice) {
      setcolor(14);
      flame_glyph(yx, yy);
      setcolor(12);
      flame_glyph(redx, redy);
      if (twice == 0) delay(6);
    }
    if (noisy) {
      sound(unsigned(random(200)));
      sound(uint16_t(100 - i));  // past 100 steps the tone wraps round out of hearing
    }
  }
  setwritemode(COPY_PUT);
  if (noisy) sound(20);
  // curx and cury are still the target here, and fire() has already changed its land, so the test
  // sees the square as the shot left it.
  if (on_board_in_table(curx, cury) && sq[curx][cury].land < LAND_ORB) foom(curx, cury);
  nosound();
}

}  // namespace

int check(int x, int y) {
  if (!on_board_in_table(x, y)) return 1;
  const square& q = sq[x][y];
  // Land is tested before the occupant, so a shade of the current player standing among trees
  // still blocks sight.
  if (q.land == LAND_TREES || q.land == LAND_WALL || q.land == LAND_MIRKWOODS ||
      q.land == LAND_ORB)
    return 1;
  if (q.whatside == NOBODY) return 0;
  // The slot is checked before it indexes mon; an own creature with a slot outside the table
  // blocks like any other.
  if (q.whatside == curpla && q.whatmonster < CREATURE_SLOTS &&
      mon[q.whatside][q.whatmonster].status == STATUS_SHADE)
    return 0;
  return 1;
}

int linesight(int ax, int ay, int bx, int by) {
  if (ax == bx && ay == by) return 1;
  LineWalk walk(ax, ay, bx, by);
  // Both end squares are left out: the walk steps before it tests and stops one step early. From
  // (2, 2) to (6, 4) there are 4 steps with y rising by 0.5, and (3, 2), (4, 3) and (5, 3) are
  // tested. Neighbouring squares have one step, hence no test, and see each other.
  for (int i = 0; i < walk.steps - 1; ++i) {
    walk.step();
    if (check(walk.square_x(), walk.square_y())) return 0;
  }
  return 1;
}

int rangesight(int ax, int ay, int bx, int by, int mrange) {
  return linesight(ax, ay, bx, by) && mrange >= range(ax, ay, bx, by) ? 1 : 0;
}

void showfire(int fx, int fy, int tx, int ty, int kind) {
  setwritemode(XOR_PUT);
  switch (kind) {
    case 1:
      arrows(fx, fy, tx, ty);
      break;
    case 2:
      ray(fx, fy, tx, ty);
      break;
    case 3:
      flames(fx, fy, tx, ty);
      break;
    default:
      break;
  }
  setwritemode(COPY_PUT);
}

uint8_t fire(uint8_t shots, uint8_t kind) {
  const monster& shooter = mon[curpla][curmon];
  // The move and the shot are paid before aiming, and a refused aim gives neither back. Both are
  // bytes, so a call with 0 of either would wrap it to 255.
  moves = uint8_t(moves - 1);
  shots = uint8_t(shots - 1);

  usemouse();
  m->wheremouse();  // a press made before the notice is not an aim
  m->bitmapoff();
  cursor = POINTER_AIM;
  m->bitmapon(POINTER_AIM, pcol[curpla]);

  Asking asking(Prompt::AIM);
  for (;;) {
    if (m->wheremouse() == tf::yes) {
      // A click left of column 0 wraps in the byte, -1 becoming 255. The int8_t casts below turn
      // it back into -1, which fails the board test.
      curx = uint8_t(curx + m->x / 32 - 7);
      cury = uint8_t(cury + m->y / 32 - 7);
      drawmap(int8_t(curx), int8_t(cury));
      m->putat(240, 240);
      s->recho(int8_t(curx), int8_t(cury));
      continue;
    }
    cycleballs();
    if (kbhit()) {
      getch();
      // Sight is walked from the aimed square back to the shooter. A square off the board is
      // never a target.
      if (on_board_in_table(int8_t(curx), int8_t(cury)) &&
          rangesight(curx, cury, shooter.x, shooter.y, shooter.range))
        break;
      cross();
    }
    idle_step();
  }

  square& q = sq[curx][cury];
  const bool occupied = q.whatside < PLAYER_SLOTS && q.whatmonster < CREATURE_SLOTS;
  // Null for an empty square and for an occupant outside the tables, so both are treated below as
  // a shot at bare land.
  monster* target = occupied ? &mon[q.whatside][q.whatmonster] : nullptr;
  int bonus = target && target->immunities == kind ? IMMUNE_BONUS : 0;

  drawmap(int8_t(curx), int8_t(cury));
  const int fx = view_px(shooter.x, curx) + 16, fy = view_px(shooter.y, cury) + 16;
  // Both at 240 mean that the shooter stands on the aimed square. The aiming loop lets this
  // through, because linesight() accepts two equal squares.
  if (fx == 240 && fy == 240) {
    lowbip(4);
    static const char* const lines[] = {"Suicide is not", "allowed here..."};
    notice(180, 260, 320, 292, lines, 2);
    return 1;
  }

  if (!target) {
    if (kind == FIRE) {
      if (q.land == LAND_TREES || q.land == LAND_MIRKWOODS) burn_wood(q);
      else if (q.land == LAND_GRASS) q.land = LAND_FLAMES;
    }
  } else if (q.land == LAND_TREES) {
    // Trees take the shot for the creature among them: there is no roll, though fire still burns
    // the trees away.
    s->shecho(shooter, *target, SHOT_HIT_TREE, shooter.fire);
    if (kind == FIRE) burn_wood(q);
  } else {
    if (q.land == LAND_ORB) bonus += ORB_BONUS;
    // The bonuses add up, so an immune target on an orb gains 20. Fire attacks with 2 * 3 = 6:
    // against defend 4 plus one bonus, 14, decide() raises the defence to 21, then 31, and a roll
    // of up to 37 must exceed 31.
    if (decide(2 * kind, target->defend + bonus)) {
      s->shecho(shooter, *target, SHOT_KILLED, shooter.fire);
      // A real creature hit by anything but fire stays on its square as a shade. Otherwise the
      // target is gone, and the square must be cleared with it.
      if (kind != FIRE && target->status == STATUS_REAL) {
        target->status = STATUS_SHADE;
      } else {
        target->status = STATUS_GONE;
        q.whatside = NOBODY;
        q.whatmonster = 0;
      }
      if (curpla < PLAYER_SLOTS) kills[curpla] = int8_t(kills[curpla] + 1);
    } else {
      s->shecho(shooter, *target, SHOT_DODGED, shooter.fire);
    }
  }

  // One fire shot in eight sets the land alight whether it hit, missed or found nobody.
  if (kind == FIRE && random(8) == 0 && q.land < LAND_ORB) q.land = LAND_FLAMES;

  m->bitmapoff();
  showfire(fx, fy, 240, 240, kind);
  if (q.land == LAND_ORB) orbattacked(curx, cury);

  m->bitmapon(POINTER_NORMAL, pcol[curpla]);
  cursor = POINTER_NORMAL;
  // These must name the shooter's square again: move_to() in walking and land() in flying empty
  // sq[curx][cury] as the place the creature leaves.
  curx = shooter.x;
  cury = shooter.y;
  drawmap(int8_t(curx), int8_t(cury));
  return shots;
}

namespace {

// A three-line refusal in the notice box, until a key; then the view as it was.
void refusal(const char* const (&lines)[3]) {
  m->bitmapoff();
  notice(180, 260, 340, 292, lines, 3);
  mygetch();
  drawmap(int8_t(curx), int8_t(cury));
}

}  // namespace

void noshots() {
  static const char* const lines[] = {"You can't fire", "just now.", "Press something..."};
  refusal(lines);
}

// "t" for a creature without wings gets the same kind of answer as "f" without shots.
void noflight() {
  static const char* const lines[] = {"This one can't", "fly.", "Press something..."};
  refusal(lines);
}

}  // namespace vonde
