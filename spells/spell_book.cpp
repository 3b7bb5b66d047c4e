#include "core/seats.h"
#include "spells/spell_book.h"

#include <cmath>
#include <utility>

#include "core/game_state.h"
#include "core/random.h"
#include "frontend/quitting.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "play/selection.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"
#include "screen/yinyang.h"
#include "sound/beeps.h"
#include "spells/casting.h"
#include "spells/spell_list.h"

namespace vonde {

namespace {

std::function<void(int)> cast_watcher;

struct SpellName {
  const char* text;
  uint8_t colour;
};

// Names 1..58 are 16 characters of name and two of targeting marks: "L" the caster must see
// the square, "R" it must be in range, "S" the spell works around the caster; the summons show
// their difficulty instead.
constexpr SpellName names[] = {
    {"...", SPELL_USED_COLOUR},
    {"Fireball        LR", SPELL_YELLOW},
    {"Chaos           --", SPELL_YELLOW},
    {"Magic arrow     LR", SPELL_YELLOW},
    {"Psionic ray     LR", SPELL_YELLOW},
    {"Strength        --", SPELL_GREEN},
    {"Heroism         --", SPELL_GREEN},
    {"Raise dead      --", SPELL_GREEN},
    {"Create forest   --", SPELL_GREEN},
    {"Create trees    LR", SPELL_GREEN},
    {"Create walls    LR", SPELL_GREEN},
    {"Blast           --", SPELL_YELLOW},
    {"Charm           L-", SPELL_GREEN},
    {"Reincarnate     --", SPELL_GREEN},
    {"Weakness        --", SPELL_YELLOW},
    {"Haste           --", SPELL_GREEN},
    {"Fly             --", SPELL_GREEN},
    {"Shield          --", SPELL_GREEN},
    {"Swarm           -S", SPELL_YELLOW},
    {"Mana storm      -S", SPELL_YELLOW},
    {"Shockwave       -R", SPELL_YELLOW},
    {"Clone           --", SPELL_GREEN},
    {"Earthquake      -R", SPELL_YELLOW},
    {"Create grass    LR", SPELL_GREEN},
    {"Polymorph self  -S", SPELL_GREEN},
    {"Create mirkwood LR", SPELL_YELLOW},
    {"Gift            --", SPELL_GREEN},
    {"Teleport        L-", SPELL_GREEN},
    {"Curse           --", 4},
    {"Bless           --", 15},
    {"Mirror           0", 11},
    {"Call a beholder  4", SPELL_EVIL},
    {"Call a retainer  0", SPELL_GOOD},
    {"Call a skeleton  2", SPELL_EVIL},
    {"Call a bat       2", SPELL_EVIL},
    {"Call an archer   0", SPELL_GOOD},
    {"Call a goblin    1", SPELL_EVIL},
    {"Call red dragon  6", SPELL_EVIL},
    {"Call a spectre   3", SPELL_EVIL},
    {"Call a lich      6", SPELL_EVIL},
    {"Call a ghost     3", SPELL_EVIL},
    {"Call gold dragon 7", SPELL_GOOD},
    {"Call minions     0", SPELL_GOOD},
    {"Summon           0", SPELL_GREEN},
    {"Summon a nema    0", SPELL_GOOD},
    {"Call a lion      4", SPELL_GOOD},
    {"Call a brownie   1", SPELL_GOOD},
    {"Call a sidhe     3", SPELL_GOOD},
    {"Call a hound     0", SPELL_GOOD},
    {"Call a wolf      3", SPELL_EVIL},
    {"Call something   3", SPELL_GREEN},
    {"Call a gryphon   6", SPELL_GOOD},
    {"Call a manticore 5", SPELL_EVIL},
    {"Call a centaur   5", SPELL_GOOD},
    {"Call an eagle    4", SPELL_GOOD},
    {"Call a giant     4", SPELL_GOOD},
    {"Call salamander  5", SPELL_GOOD},
    {"Call a zombie    1", SPELL_EVIL},
    {"Call a hydra     4", SPELL_EVIL},
};
static_assert(std::size(names) == SPELL_KINDS);

constexpr SpellName tea = {"The nema spell!\t\t", 56};
constexpr SpellName true_sight = {"True Sight      \t\t", 78};

// The spell panel's own colours.
constexpr int PANEL_BACKGROUND = 20;
constexpr int PLAYER_NAME = 30;

// Every key waiting after the click is thrown away; "!" among them leaves at once.
void drop_waiting_keys() {
  while (kbhit())
    if (getch() == '!') boss_key_at_once();
}

// A right click here chooses the highlighted spell; anywhere else it closes the book.
bool on_list(int x, int y, int entries) {
  return x >= 481 && y >= LIST_TOP && y < LIST_TOP + ROW * entries;
}

// The panel and the view as they were before the book opened, with the usual pointer.
void close_book(const monster& caster) {
  // Off before the panel is cleared: the block kept under the pointer still shows the list.
  m->bitmapoff();
  setfillstyle(SOLID_FILL, 0);
  bar(482, 0, 639, 479);
  s->logo();
  s->boxes();
  drawmap(int8_t(caster.x), int8_t(caster.y));
  m->wheremouse();
  m->bitmapoff();
  m->bitmapon(POINTER_NORMAL, pcol[curpla]);
}

}  // namespace

const char* screenmsgs::spellname(int spell, uint8_t* spellcol) {
  const SpellName* n = nullptr;
  if (spell >= 0 && spell < SPELL_KINDS) n = &names[spell];
  else if (spell == SPELL_TEA) n = &tea;
  else if (spell == SPELL_TRUE_SIGHT) n = &true_sight;
  if (!n) return "*shrug*";
  if (spellcol) *spellcol = n->colour;
  return n->text;
}

void screenmsgs::spells(monster thismonster) {
  setfillstyle(SOLID_FILL, PANEL_BACKGROUND);
  bar(482, 0, 640, 480);
  bigtile(500, -20, logsp, 2, 0);
  setcolor(0);
  setfillstyle(SOLID_FILL, 0);
  fillellipse(600, 30, 29, 29);
  yinyang(600, 30, 25, curpla < PLAYER_SLOTS ? alignment[curpla] : 0);
  settextstyle(0, 0, 1);
  setcolor(PLAYER_NAME);
  if (curpla < PLAYER_SLOTS) outtextxy(482, 70, pname[curpla]);
  const int entries = thismonster.spellnum <= BOOK_ENTRIES ? thismonster.spellnum : BOOK_ENTRIES;
  for (int i = 0; i < entries; ++i) {
    uint8_t colour = uint8_t(getcolor());
    const char* name = spellname(thismonster.spells[i], &colour);
    setcolor(colour);
    outtextxy(482, list_top(entries) + ROW * i, name);
  }
}

int spells() {
  monster& caster = mon[curpla][curmon];
  const int entries = caster.spellnum <= BOOK_ENTRIES ? caster.spellnum : BOOK_ENTRIES;

  m->wheremouse();  // a click from before the book opened chooses nothing
  m->right();       // nor does a right click from any time before
  m->unsetbounds();
  m->bitmapoff();
  cursor = POINTER_SPELL;
  s->spells(caster);
  setwritemode(XOR_PUT);
  setcolor(SPELL_HIGHLIGHT);

  int highlighted = -1, row = 0, real = 1;
  bool closed = false;
  Asking asking(Prompt::SPELL_ROW);
  for (;;) {
    if (m->wheremouse() == tf::yes) {
      real = 1;
      break;
    }
    cycleballs();
    if (m->right() == tf::yes) {
      real = 0;
      closed = !on_list(m->x, m->y, entries);
      break;
    }
    row = spellrow(m->y, entries);
    if (kbhit()) {
      if (getch() == KEY_ESCAPE) {
        closed = true;
        break;
      }
      setwritemode(COPY_PUT);
      s->spellhelp(caster.spells[row]);
      // The help page redraws the view, which confines the pointer to the board again: the
      // list must stay within its reach.
      m->unsetbounds();
      m->bitmapoff();
      setwritemode(XOR_PUT);
      setcolor(SPELL_HIGHLIGHT);
    }
    if (row != highlighted) {
      if (highlighted >= 0) spellrowbox(highlighted, entries);
      spellrowbox(row, entries);
      highlighted = row;
    }
    idle_step();
  }

  m->setbounds(curx, cury);
  setwritemode(COPY_PUT);
  drop_waiting_keys();
  if (closed) {
    close_book(caster);
    return 1;
  }
  const uint8_t cast = caster.spells[row];
  bip(cast);
  m->bitmapon(POINTER_SPELL, pcol[curpla]);
  if (cast_watcher) cast_watcher(cast);
  castspell(cast, real);

  s->usespace();
  mygetch();
  close_book(caster);

  // The entry is used whether the spell worked or not. A spell that gave the caster a new book
  // (a change of shape) has taken the entry with the old one.
  if (caster.spells[row] == cast && cast != SPELL_TRUE_SIGHT) caster.spells[row] = SPELL_USED;
  bool all_used = true;
  for (int i = 0; i < caster.spellnum && i < BOOK_ENTRIES; ++i)
    if (caster.spells[i] != SPELL_USED) all_used = false;
  if (all_used) caster.spellnum = 0;
  return 0;
}

void watch_casts(std::function<void(int spell)> watcher) { cast_watcher = std::move(watcher); }

void nospells() {
  setcolor(7);
  setfillstyle(SOLID_FILL, 0);
  m->bitmapoff();
  bar(180, 260, 340, 292);
  rectangle(180, 260, 340, 292);
  settextstyle(0, 0, 1);
  outtextxy(190, 262, "No spells are");
  outtextxy(190, 272, "available now.");
  outtextxy(190, 282, "Press something...");
  mygetch();
  drawmap(int8_t(curx), int8_t(cury));
}

int calcspell(int difficulty, int align) {
  const int16_t product = int16_t(align * (curpla < PLAYER_SLOTS ? alignment[curpla] : 0));
  const double floaty = product / 300.0;
  const int probability = int((8 - difficulty) / 8.0 * std::pow(2.0, floaty) * 1000);
  const int r = random(1000);
  if (curpla <= NATURE) luck_history[curpla] += r < 500 ? 1 : -1;
  return r >= probability ? 1 : 0;
}

}  // namespace vonde
