#include "core/seats.h"
#include "spells/casting.h"

#include <cstring>

#include "core/game_state.h"
#include "core/random.h"
#include "core/shared.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "play/selection.h"
#include "play/shooting.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "sound/beeps.h"
#include "spells/spell_effects.h"
#include "spells/spell_list.h"
#include "spells/spell_numbers.h"
#include "spells/spell_support.h"

namespace vonde {

namespace {

// Choosing a square draws on the screen in colours of its own; the spell's texts keep the
// spell's colour.
struct KeepColour {
  int colour = getcolor();
  ~KeepColour() { setcolor(colour); }
};

// Any square of the board: the hint box, then clicks move the view and a key takes its centre.
void freetarget(int8_t& tgx, int8_t& tgy) {
  KeepColour keep;
  usemouse();
  select(&tgx, &tgy, 2);
}

// A square the spell's test accepts: every choice is crossed out on the view (with a low beep
// unless `beep` is false) and the choice goes on until the test passes.
template <class Test>
void aimedtarget(int8_t& tgx, int8_t& tgy, bool beep, Test accepts) {
  KeepColour keep;
  usemouse();
  do {
    select(&tgx, &tgy, 2);
    setcolor(0);
    line(224, 224, 256, 256);
    line(256, 224, 224, 256);
    if (beep) lowbip(4);
  } while (!accepts(tgx, tgy));
}

// One keypad step from the caster; it may leave the board.
void adjacenttarget(int8_t& tgx, int8_t& tgy) {
  KeepColour keep;
  getadj(&tgx, &tgy);
}

// The summons of one creature next to the caster.
void summon_one(int which, int real, int st, int8_t tgx, int8_t tgy, const char* side) {
  setcolor(summons_colour(which));
  spelltext(400, which == SPELL_CALL_SIDHE ? "Where, begorrah?" : side);
  adjacenttarget(tgx, tgy);
  summoncreature(which, real, st, tgx, tgy);
}

void mirror(int8_t tgx, int8_t tgy) {
  setcolor(7);
  spelltext(370, "Reflect where?");
  {
    KeepColour keep;
    usemouse();
  }
  adjacenttarget(tgx, tgy);
  mirrorspell(tgx, tgy);
}

// Strength, Heroism, Raise dead, Weakness, Haste, Fly, Shield: any creature, chosen freely.
void enchantment(int which, int8_t tgx, int8_t tgy) {
  static const char* const prompts[] = {
      nullptr, nullptr, nullptr, nullptr, nullptr, "Strengthen whom?", "Find HERO material!",
      "But which corpse?", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Weaken whom?",
      "Hasten whom?", "Give whom wings?", "Protect whom?"};
  setcolor(12);
  spelltext(400, prompts[which]);
  freetarget(tgx, tgy);
  switch (which) {
    case SPELL_STRENGTH: strengthspell(tgx, tgy); break;
    case SPELL_HEROISM: heroismspell(tgx, tgy); break;
    case SPELL_RAISE_DEAD: raisedeadspell(tgx, tgy); break;
    case SPELL_WEAKNESS: weaknessspell(tgx, tgy); break;
    case SPELL_HASTE: hastespell(tgx, tgy); break;
    case SPELL_FLY: flyspell(tgx, tgy); break;
    case SPELL_SHIELD: shieldspell(tgx, tgy); break;
  }
}

// Create trees, walls, grass and mirkwood: six squares in sight and within six.
void planting(int which, int8_t tgx, int8_t tgy) {
  int colour = 2;
  const char* prompt = "Plant trees where?";
  if (which == SPELL_CREATE_WALLS) prompt = "Build walls where?";
  if (which == SPELL_CREATE_GRASS) colour = 6, prompt = "Plant grass where?";
  if (which == SPELL_CREATE_MIRKWOOD) colour = 8, prompt = "Afflict what places?";
  setcolor(colour);
  spelltext(370, prompt);
  if (which == SPELL_CREATE_GRASS || which == SPELL_CREATE_MIRKWOOD) drawmap(int8_t(curx), int8_t(cury));
  const int8_t cx = int8_t(caster().x), cy = int8_t(caster().y);
  for (int i = 0; i < 6; ++i) {
    aimedtarget(tgx, tgy, true,
                [&](int8_t x, int8_t y) { return rangesight(x, y, cx, cy, 6) == 1; });
    setcolor(colour);
    // An orb refuses the planting, and the next choice starts from it.
    if (plantspell(which, tgx, tgy)) tgx = cx, tgy = cy;
  }
  setcolor(colour);
  plantdone(which);
}

// Gift: a spell of the caster's own list, then the creature that learns it.
void gift(int8_t tgx, int8_t tgy) {
  monster& c = caster();
  const int entries = c.spellnum <= BOOK_ENTRIES ? c.spellnum : BOOK_ENTRIES;
  setcolor(5);
  spelltext(360, "Select a spell...");
  setwritemode(XOR_PUT);
  setcolor(16);
  m->bitmapoff();
  // The list is on the panel: the pointer may go there while it stays hidden.
  m->unsetbounds();
  int highlighted = -1, row = 0;
  Asking asking(Prompt::SPELL_ROW);
  for (;;) {
    const bool pressed = m->wheremouse() == tf::yes;
    row = spellrow(m->y, entries);
    if (row != highlighted) {
      if (highlighted >= 0) spellrowbox(highlighted, entries);
      spellrowbox(row, entries);
      highlighted = row;
    }
    if (pressed) break;
    cycleballs();
    idle_step();
  }
  m->setbounds(curx, cury);
  setwritemode(COPY_PUT);
  const uint8_t given = entries ? c.spells[row] : uint8_t(SPELL_USED);
  if (given == SPELL_GIFT) {
    setcolor(13);
    spelltext(370, "Hey! You're trying");
    spelltext(380, "to confuse me!");
    downbip(8);
    return;
  }
  m->bitmapon(POINTER_SPELL, pcol[curpla]);
  setcolor(5);
  spelltext(370, "...for whom?");
  freetarget(tgx, tgy);
  giftspell(given, tgx, tgy);
}

// Teleport: the creature, then where it goes.
void teleport(int8_t tgx, int8_t tgy) {
  setcolor(4);
  spelltext(360, "Teleport whom?");
  freetarget(tgx, tgy);
  if (!teleportwhom(tgx, tgy)) return;
  setcolor(4);
  spelltext(370, "To where?");
  bip(10);
  int8_t lox = tgx, loy = tgy;
  freetarget(lox, loy);
  teleportspell(tgx, tgy, lox, loy);
}

// The nema's tea: her own square or a neighbour.
void tea(int8_t tgx, int8_t tgy) {
  const int8_t cx = int8_t(caster().x), cy = int8_t(caster().y);
  spelltext(390, "Aim the tea spell.");
  const int colour = getcolor();
  for (;;) {
    select(&tgx, &tgy, 2);
    drawmap(int8_t(curx), int8_t(cury));
    if (range(tgx, tgy, cx, cy) <= 1) break;
    // The view is back on the nema: the next clicks count from her square.
    tgx = cx, tgy = cy;
  }
  setcolor(colour);
  teaspell(tgx, tgy);
}

void truesight(int8_t tgx, int8_t tgy) {
  setcolor(4);
  spelltext(360, "Gaze at what?");
  {
    KeepColour keep;
    select(&tgx, &tgy, 2);
  }
  centre_view(tgx, tgy);
  setcolor(4);
  truesightspell(tgx, tgy);
}

}  // namespace

void spelltext(int y, const char* text) { outtextxy(SPELL_TEXT_X, y, text); }

void eraseband(int y1, int y2) {
  setfillstyle(SOLID_FILL, SPELL_PANEL_COLOUR);
  bar(SPELL_TEXT_X, y1, 640, y2);
}

void centre_view(int8_t x, int8_t y) {
  curx = uint8_t(x);
  cury = uint8_t(y);
  drawmap(x, y);
}

void drift(int8_t& tgx, int8_t& tgy) {
  const int dx = random(3) - 1;
  if (on_board(tgx + dx, tgy)) tgx = int8_t(tgx + dx);
  const int dy = random(3) - 1;
  if (on_board(tgx, tgy + dy)) tgy = int8_t(tgy + dy);
}

int castspell(int which, int real) {
  const int st = real ? STATUS_REAL : STATUS_ILLUSION;
  int8_t tgx = int8_t(caster().x), tgy = int8_t(caster().y);
  char side[20];
  std::strcpy(side, "On what side?");
  settextstyle(0, 0, 1);
  const int8_t cx = tgx, cy = tgy;

  if (which >= SPELL_MIRROR) {
    m->bitmapoff();
    if (which <= SPELL_CALL_HYDRA) {
      if (which == SPELL_MIRROR) mirror(tgx, tgy);
      else if (which == SPELL_CALL_MINIONS) callminions(st);
      else if (which == SPELL_SUMMON) summonspell(st);
      else if (which == SPELL_SUMMON_NEMA) summonnema(st);
      else summon_one(which, real, st, tgx, tgy, side);
    } else {
      m->bitmapon(POINTER_SPELL, pcol[curpla]);
      if (which == SPELL_TEA) tea(tgx, tgy);
      if (which == SPELL_TRUE_SIGHT) truesight(tgx, tgy);
    }
  } else {
    switch (which) {
      case SPELL_USED:
        spelltext(400, "You do nowt.");
        downbip(2);
        break;
      case SPELL_FIREBALL:
      case SPELL_MAGIC_ARROW:
      case SPELL_PSIONIC_RAY: missilespell(which); break;
      case SPELL_CHAOS: chaosspell(); break;
      case SPELL_STRENGTH:
      case SPELL_HEROISM:
      case SPELL_RAISE_DEAD:
      case SPELL_WEAKNESS:
      case SPELL_HASTE:
      case SPELL_FLY:
      case SPELL_SHIELD:
        enchantment(which, tgx, tgy);
        break;
      case SPELL_CREATE_FOREST:
        setcolor(2);
        spelltext(370, "Put forest where?");
        freetarget(tgx, tgy);
        centre_view(tgx, tgy);
        setcolor(2);
        createforest(tgx, tgy);
        break;
      case SPELL_CREATE_TREES:
      case SPELL_CREATE_WALLS:
      case SPELL_CREATE_GRASS:
      case SPELL_CREATE_MIRKWOOD: planting(which, tgx, tgy); break;
      case SPELL_BLAST:
        setcolor(4);
        spelltext(370, "Aim the blast!");
        freetarget(tgx, tgy);
        blastspell(tgx, tgy);
        break;
      case SPELL_CHARM:
        setcolor(11);
        spelltext(360, "Where to beam your");
        spelltext(370, "charismatic smile?");
        aimedtarget(tgx, tgy, true,
                    [&](int8_t x, int8_t y) { return linesight(cx, cy, x, y) == 1; });
        charmspell(tgx, tgy);
        break;
      case SPELL_REINCARNATE: reincarnatespell(); break;
      case SPELL_SWARM: swarmspell(); break;
      case SPELL_MANA_STORM: manastormspell(); break;
      case SPELL_SHOCKWAVE:
        setcolor(4);
        spelltext(370, "Aim the shockwave.");
        aimedtarget(tgx, tgy, false, [&](int8_t x, int8_t y) { return range(x, y, cx, cy) <= 8; });
        shockwavespell(tgx, tgy);
        break;
      case SPELL_CLONE:
        setcolor(7);
        spelltext(370, "Clone whom?");
        freetarget(tgx, tgy);
        clonespell(tgx, tgy);
        break;
      case SPELL_EARTHQUAKE:
        setcolor(6);
        spelltext(370, "Quake? Where?");
        aimedtarget(tgx, tgy, true, [&](int8_t x, int8_t y) { return range(x, y, cx, cy) <= 4; });
        centre_view(tgx, tgy);
        setcolor(6);
        earthquakespell(tgx, tgy);
        break;
      case SPELL_POLYMORPH_SELF: polymorphspell(); break;
      case SPELL_GIFT: gift(tgx, tgy); break;
      case SPELL_TELEPORT: teleport(tgx, tgy); break;
      case SPELL_CURSE:
        setcolor(4);
        spelltext(370, "Aim the curse!");
        freetarget(tgx, tgy);
        cursespell(tgx, tgy);
        break;
      case SPELL_BLESS:
        setcolor(4);
        spelltext(370, "Bless what?");
        freetarget(tgx, tgy);
        blessspell(tgx, tgy);
        break;
      default: break;  // below 0: no spell
    }
  }

  // Wherever the spell looked, the view belongs to the caster again (it may have moved).
  curx = caster().x;
  cury = caster().y;
  return 0;
}

}  // namespace vonde
