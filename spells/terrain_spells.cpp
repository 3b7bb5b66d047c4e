// The spells that shoot, reshape the land or wreck what stands on it, and Chaos.
#include <algorithm>

#include "core/game_state.h"
#include "core/random.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "play/combat.h"
#include "play/line_walk.h"
#include "play/shooting.h"
#include "screen/board_view.h"
#include "screen/panel.h"
#include "sound/beeps.h"
#include "spells/casting.h"
#include "screen/animations.h"
#include "spells/spell_effects.h"
#include "spells/spell_numbers.h"
#include "spells/spell_support.h"

namespace vonde {

namespace {

// A square wrecked by a destruction spell: a crater that belongs to nobody.
void crater(int x, int y) {
  // Only the land and its owner change. Whoever stands here stays on the square, so a caller that
  // means to kill has to call vanish() as well.
  sq[x][y].land = LAND_CRATER;
  sq[x][y].whose = NOBODY;
}

// The roar that goes with a blast, a curse or a blessing.
void roar() {
  // Steps through 47 pitches, 50 down to 4, at 5 ms each. The last note is left sounding, so the
  // caller has to end with nosound().
  if (!noisy) return;
  for (int hz = 50; hz >= 4; --hz) {
    sound(unsigned(hz));
    delay(5);
  }
}

// A blast, a curse or a blessing that strikes home: the square becomes a crater and whoever
// stood there is gone, with the roar and the explosion.
void strike_square(int8_t x, int8_t y) {
  // Both callers turn wizards away first, so whoever is found here is an ordinary creature. The
  // kill is credited to the current player, whoever owned the victim.
  crater(x, y);
  if (occupant(x, y)) {
    vanish(x, y);
    ++kills[curpla];
  }
  roar();
  boof(x, y);
  foom(x, y);
  nosound();
  setcolor(4);
}

// The rumble that lasts through an earthquake.
void rumble() {
  if (noisy) sound(6);
}

}  // namespace

void missilespell(int which) {
  setcolor(which == SPELL_MAGIC_ARROW ? 7 : 12);
  // Off before the panel is redrawn: the block kept under the pointer still shows the list.
  if (m) m->bitmapoff();
  if (s) {
    s->logo();
    s->boxes();
  }
  // The shot's kind is 3 for a fireball, 1 for a magic arrow and 2 for whatever other spell is
  // sent here.
  const uint8_t kind = which == SPELL_FIREBALL ? 3 : which == SPELL_MAGIC_ARROW ? 1 : 2;
  fire(1, kind);
}

// Works in stages: noise, the land, the caster's own body, a sprinkling of creatures, and last
// three explosions that are only for show.
void chaosspell() {
  setcolor(15);
  spelltext(400, "CHAOS...");
  if (noisy) {
    for (int f = 1000; f < 2000; f += 20) {
      sound(unsigned(random(f)));
      delay(5);
      nosound();
      delay(5);
    }
  }
  spelltext(410, "...alters the vonde!");
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (random(10) == 0) sq[x][y].land = uint8_t(random(8));
  drawmap(int8_t(curx), int8_t(cury));
  delay(500);
  setcolor(15);
  spelltext(420, "...twists your body!");
  moof(caster().x, caster().y);
  caster().attack = uint8_t(random(6));
  caster().defend = uint8_t(random(6));
  caster().mmoves = uint8_t(random(4));
  delay(500);
  setcolor(15);
  spelltext(430, "...and more...");
  // Wizards are never touched.
  for (int i = 1; i < maxmon && i < CREATURE_SLOTS; ++i) {
    // One player is drawn for each slot number, so at most one creature per slot is touched. Of
    // the six lots, 0 makes it undead, 1 gives spells to a creature that has none, 2 mutates it on
    // a further coin toss, and 3 to 5 do nothing.
    const int p = random(players);
    const int r = random(6);
    monster& c = mon[p][i];
    if (c.status == STATUS_GONE) continue;
    if (r == 0) {
      c.status = STATUS_UNDEAD;
    } else if (r == 1) {
      if (c.spellnum == 0) {
        c.spellnum = 2;
        c.spells[1] = uint8_t(random(9));
      }
    } else if (r == 2 && random(2) == 1) {
      c.graphic = 22;  // the mutant's picture
      c.attack = uint8_t(random(5));
      c.defend = uint8_t(random(5));
    }
  }
  for (int k = 0; k < 3; ++k) {
    // Offsets of 0 to 14 less 7 scatter the blasts from -7 to +7 squares around the view's centre,
    // which is the whole 15 by 15 view.
    const int dy = random(15);
    const int dx = random(15);
    boof(curx + dx - 7, cury + dy - 7);
  }
}

// Tries the 7 by 7 squares round the target and plants about a third of them in the current
// player's name. Codes from LAND_ORB up are orb squares and are spared; other land is replaced by
// trees.
void createforest(int8_t tgx, int8_t tgy) {
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j) {
      const int x = tgx + i, y = tgy + j;
      if (!on_board(x, y)) continue;
      if (random(3) == 0 && sq[x][y].land < LAND_ORB) {
        sq[x][y].land = LAND_TREES;
        sq[x][y].whose = curpla;
        foom(x, y);
      }
    }
  setcolor(2);
  spelltext(380, "Eco-spell finished.");
  bip(10);
  // The gain of 40 stops at 300: 259 becomes 299, while 280 becomes 300.
  if (alignment[curpla] < 260)
    alignment[curpla] = int16_t(alignment[curpla] + 40);
  else
    alignment[curpla] = 300;
}

// Plants one square and returns 0 only when an orb square made the attempt fail; the alignment is
// left to plantdone(). Trees and mirkwoods also set the owner, while walls and grass keep the old
// one.
int plantspell(int which, int8_t tgx, int8_t tgy) {
  square& q = sq[tgx][tgy];
  if (q.land >= LAND_ORB) {  // an orb square: this planting is lost
    if (noisy) downbip(3);
    return 0;
  }
  drawmap(int8_t(curx), int8_t(cury));
  switch (which) {
    case SPELL_CREATE_TREES:
      q.land = LAND_TREES;
      q.whose = curpla;
      break;
    case SPELL_CREATE_WALLS:
      q.land = LAND_WALL;
      break;
    case SPELL_CREATE_GRASS:
      q.land = LAND_GRASS;
      break;
    case SPELL_CREATE_MIRKWOOD:
      q.land = LAND_MIRKWOODS;
      q.whose = OWNER_NEW_MIRKWOODS;  // it starts to devour only from the next round
      break;
    default:
      return 1;
  }
  if (noisy) sound(20);
  foom(tgx, tgy);
  nosound();
  return 1;
}

// Ends a planting spell with its message and its change of alignment. Near the end of the scale
// the change is skipped, not capped: 269 becomes 299 but 270 stays, and mirkwoods mirror this
// below zero. An unknown spell has to return early, because closing is not set for it.
void plantdone(int which) {
  const char* closing;
  int colour = 2;
  switch (which) {
    case SPELL_CREATE_TREES:
      if (alignment[curpla] < 270) alignment[curpla] = int16_t(alignment[curpla] + 30);
      closing = "Trees all planted.";
      break;
    case SPELL_CREATE_WALLS:
      closing = "Walls all built.";
      break;
    case SPELL_CREATE_GRASS:
      colour = 6;
      closing = "Grass all planted.";
      break;
    case SPELL_CREATE_MIRKWOOD:
      if (alignment[curpla] > -270) alignment[curpla] = int16_t(alignment[curpla] - 30);
      colour = 8;
      closing = "Mirkwoods finished.";
      break;
    default:
      return;
  }
  setcolor(colour);
  spelltext(380, closing);
  bip(10);
}

void blastspell(int8_t tgx, int8_t tgy) {
  setcolor(4);
  // Empty ground puts up no defence at all.
  const monster* c = occupant(tgx, tgy);
  // A miss does not end the spell. After drift() the checks below look up tgx and tgy afresh, and
  // c is not used again.
  if (!decide(7, c ? c->defend : 0)) {
    spelltext(380, "Your blast misses!");
    downbip(0);
    drift(tgx, tgy);
  }
  if (wizardon(tgx, tgy) || sq[tgx][tgy].land > LAND_ORB) {
    restate(380, "Nope.");
    downbip(5);
    return;
  }
  centre_view(tgx, tgy);
  strike_square(tgx, tgy);
  restate(380, "Hee hee hee.");
}

namespace {

// Curse and Bless strike the whole square they land on: its land and whoever stands there.
struct Judgement {
  bool good;  // Bless
  const char* miss;
  const char* nothing;
  const char* orb;
  const char* done;
};

// About one cast in four goes astray, yet it is still judged. It then finds nothing to strike,
// meets a wizard or orb that resists, or strikes home. Only resistance returns early, so a cast
// without a target still moves the alignment.
void judge(const Judgement& how, int8_t tgx, int8_t tgy) {
  setcolor(4);
  if (random(4) == 0) {
    spelltext(380, how.miss);
    downbip(0);
    drift(tgx, tgy);
  }
  centre_view(tgx, tgy);
  setcolor(4);
  // Looked up only after drift(), so that q and c describe the square that is judged.
  const square& q = sq[tgx][tgy];
  const monster* c = occupant(tgx, tgy);
  const bool target = how.good ? q.land == LAND_MIRKWOODS || (c && c->alignment == -1)
                               : q.land == LAND_TREES || (c && c->alignment == 1);
  if (!target) {
    moof(tgx, tgy);
    setcolor(4);
    spelltext(390, how.nothing);
  } else if (wizardon(tgx, tgy) || q.land > LAND_ORB) {
    restate(380, wizardon(tgx, tgy) ? "The wiz resists!" : how.orb);
    downbip(5);
    return;  // nothing changes, the alignment neither
  } else {
    strike_square(tgx, tgy);
    spelltext(390, how.done);
  }
  int16_t& a = alignment[curpla];
  // Steps of 10 stop short of 300: 289 becomes 299 and 290 stays. For a curse, -289 becomes -299.
  if (how.good && a < 290) a = int16_t(a + 10);
  if (!how.good && a > -290) a = int16_t(a - 10);
}

}  // namespace

void cursespell(int8_t tgx, int8_t tgy) {
  judge({false, "Your curse misses!", "Nothing cursable!", "The Orb resists!", "Har har har!"},
        tgx, tgy);
}

void blessspell(int8_t tgx, int8_t tgy) {
  judge({true, "You bless badly.", "Nothing evil!", "The orb resists!", "How regrettable."},
        tgx, tgy);
}

void swarmspell() {
  setcolor(4);
  spelltext(400, "You invoke a swarm");
  const int cx = caster().x, cy = caster().y;
  // Nobody around is spared, wizards and the caster's own creatures included.
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      const int x = cx + i, y = cy + j;
      if ((i == 0 && j == 0) || !on_board(x, y)) continue;
      const monster* c = occupant(x, y);
      if (c && decide(6, c->defend)) {
        strikedown(x, y);
        ++kills[curpla];
      }
    }
  swarm(curx - 1, cury - 1, curx + 2, cury + 2, 200);
}

void manastormspell() {
  setcolor(4);
  spelltext(400, "MANA STORM!!");
  const int cx = caster().x, cy = caster().y;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j) {
      const int x = cx + i, y = cy + j;
      // Unlike the swarm, the storm reaches three squares and passes over wizards; the current
      // player's own creatures still have to withstand it.
      if ((i == 0 && j == 0) || !on_board(x, y) || wizardon(x, y)) continue;
      const monster* c = occupant(x, y);
      if (c && decide(6, c->defend)) {
        strikedown(x, y);
        ++kills[curpla];
      }
    }
  moof(cx, cy);
  swarm(curx - 3, cury - 3, curx + 4, cury + 4, 100);
  moves = 0;
}

// Wrecks the squares on the line from a to b. The walk steps before it looks, so its starting
// position is passed over. Orb squares and squares off the board are skipped without ending the
// walk.
void crawler(int ax, int ay, int bx, int by) {
  LineWalk walk(ax, ay, bx, by);
  for (int i = 0; i < walk.steps; ++i) {
    walk.step();
    const int x = walk.square_x(), y = walk.square_y();
    if (!on_board(x, y)) continue;
    square& q = sq[x][y];
    if (q.land >= LAND_ORB) continue;
    q.land = LAND_CRATER;
    q.whose = NOBODY;
    // Slot 0 is the wizard, who is left standing on the new crater. For the others, the status and
    // the square are cleared together so that the creature table and the board agree.
    if (q.whatside < PLAYER_SLOTS && q.whatmonster != 0) {
      if (q.whatmonster < CREATURE_SLOTS) mon[q.whatside][q.whatmonster].status = STATUS_GONE;
      q.whatside = NOBODY;
      q.whatmonster = 0;
    }
    if (noisy)
      for (int hz = 80; hz >= 21; --hz) {
        sound(unsigned(hz));
        delay(3);
      }
    foom(x, y);
    nosound();
  }
}

void shockwavespell(int8_t tgx, int8_t tgy) {
  setcolor(4);
  const int cx = caster().x, cy = caster().y;
  if (tgx == cx && tgy == cy) {
    spelltext(380, "You idiot.");
    return;
  }
  centre_view(tgx, tgy);
  crawler(cx, cy, tgx, tgy);
  setcolor(4);
  spelllines(380, "You revel in the", "destruction!");
}

void earthquakespell(int8_t tgx, int8_t tgy) {
  rumble();
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) {
      const int x = tgx + i, y = tgy + j;
      if (!on_board(x, y)) continue;
      // A creature on an orb square stands firm, and so does a wizard.
      if (occupant(x, y) && !wizardon(x, y) && sq[x][y].land < LAND_ORB && random(2) == 1) {
        vanish(x, y);
        ++kills[curpla];
        foom(x, y);
        downbip(1);
        rumble();
      }
      if (sq[x][y].land != LAND_GROUND) {
        crater(x, y);
        foom(x, y);
        downbip(2);
        rumble();
      }
    }
  nosound();
  setcolor(6);
  restate(370, "The earth stops");
  spelltext(380, "trembling.");
}

}  // namespace vonde
