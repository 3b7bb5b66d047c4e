// The spells that work on one creature: enchantments, raising the dead, charm, rebirth,
// clones, polymorph, gifts, teleports, the nema's tea and the gaze that unmasks illusions.
#include <cstring>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "sound/beeps.h"
#include "spells/casting.h"
#include "screen/animations.h"
#include "spells/spell_effects.h"
#include "spells/spell_support.h"

namespace vonde {

namespace {

// The shape every simple enchantment shares: the creature's name and what became of it, or
// the refusal when nobody is there.
template <typename Change>
void enchant(int8_t tgx, int8_t tgy, const char* refusal, const char* result, Change change,
             void (*beep)(int), int beeps) {
  setcolor(12);
  // Whoever stands on the square is enchanted, whatever the status or side, so a shade or an enemy
  // takes the change too. Only an empty square or one off the board gives the refusal.
  monster* c = occupant(tgx, tgy);
  if (!c) {
    spelltext(370, refusal);
    lowbip(2);
    return;
  }
  change(*c);
  spelltext(370, c->name);
  spelltext(380, result);
  beep(beeps);
}

}  // namespace

void strengthspell(int8_t tgx, int8_t tgy) {
  enchant(tgx, tgy, "You wasted the spell.", "becomes stronger!", [](monster& c) {
    c.attack = uint8_t(c.attack + 2);
    c.defend = uint8_t(c.defend + 2);
  }, risingbip, 3);
}

void heroismspell(int8_t tgx, int8_t tgy) {
  enchant(tgx, tgy, "You wasted the spell.", "looks... HEROIC!!", [](monster& c) {
    c.attack = uint8_t(c.attack + 3);
    c.mmoves = uint8_t(c.mmoves + 1);
    c.defend = uint8_t(c.defend + 3);
  }, risingbip, 7);
}

void weaknessspell(int8_t tgx, int8_t tgy) {
  enchant(tgx, tgy, "Wasted the spell.", "shivers miserably.", [](monster& c) {
    // Integer division rounds down: an attack of 5 becomes 2, and 1 becomes 0. Repeated castings
    // go on halving.
    c.attack = uint8_t(c.attack / 2);
    c.defend = uint8_t(c.defend / 2);
  }, downbip, 2);
}

void hastespell(int8_t tgx, int8_t tgy) {
  enchant(tgx, tgy, "Nobody there.", "speeds up!",
          [](monster& c) { c.mmoves = uint8_t(c.mmoves * 2); }, risingbip, 5);
}

void flyspell(int8_t tgx, int8_t tgy) {
  enchant(tgx, tgy, "There's no target!", "can now fly.", [](monster& c) {
    // The flag is set, not counted, so a second casting adds only the extra move.
    c.fly = 1;
    c.mmoves = uint8_t(c.mmoves + 1);
  }, risingbip, 3);
}

void shieldspell(int8_t tgx, int8_t tgy) {
  enchant(tgx, tgy, "You wasted it.", "is protected.",
          [](monster& c) { c.defend = uint8_t(c.defend + 3); }, risingbip, 3);
}

void raisedeadspell(int8_t tgx, int8_t tgy) {
  setcolor(12);
  monster* c = occupant(tgx, tgy);
  if (!c || c->status != STATUS_SHADE) {
    spelltext(370, "Not a corpse.");
    lowbip(2);
    return;
  }
  // Nothing but the status changes. The shade kept its square and its record, so the creature
  // rises where it fell and for the side that already owned it, whoever casts the spell.
  c->status = STATUS_UNDEAD;
  spelltext(370, c->name);
  spelltext(380, "stirs in its sleep...");
  risingbip(3);
}

void charmspell(int8_t tgx, int8_t tgy) {
  setcolor(11);
  // Tested before the view moves and before the roll, so charming oneself costs no random number
  // and makes no beep.
  if (tgx == caster().x && tgy == caster().y) {
    spelltext(380, "You charm yourself.");
    return;
  }
  centre_view(tgx, tgy);
  // One cast in five fails on this roll. It is drawn before the square is looked at, so an empty
  // square uses up a random number as well.
  const int r = random(5);
  monster* c = occupant(tgx, tgy);
  setcolor(11);
  if (r == 0 || !c || wizardon(tgx, tgy)) {
    spelltext(380, "There is no effect.");
    lowbip(2);
    return;
  }
  if (c->id == KIND_LOYAL_RETAINER || c->id == KIND_ARCHER) {
    spelllines(380, "He is far too loyal", "to be charmed by you.");
    lowbip(2);
    return;
  }
  // The slot is taken only after the other refusals, because takeslot() may raise moncounter or
  // wipe an old record, and a slot it gives must be filled.
  const int8_t slot = takeslot(curpla);
  if (slot < 0) {
    saynoroom(380);
    lowbip(2);
    return;
  }
  monster& taken = mon[curpla][slot];
  // The whole record moves over with its book, strength, status and position, so only the side
  // needs changing. The copy has to come before the old record is marked gone, or the charmed
  // creature would arrive gone too.
  taken = *c;
  taken.whatside = curpla;
  c->status = STATUS_GONE;
  // The square is pointed at the new record by hand. vanish() would not do here, as it would empty
  // the square that the creature still stands on.
  sq[tgx][tgy].whatside = curpla;
  sq[tgx][tgy].whatmonster = uint8_t(slot);
  moof(tgx, tgy);
  setcolor(11);
  spelltext(380, "How charming!");
  risingbip(3);
}

void reincarnatespell() {
  setcolor(13);
  spelltext(400, "The ritual starts...");
  delay(500);
  // The scan stays within both the game's limit and the size of the table, whichever is smaller.
  const int limit = maxmon < CREATURE_SLOTS ? maxmon : CREATURE_SLOTS;
  for (int i = 0; i < limit; ++i) {
    monster& c = mon[curpla][i];
    // A creature that existed and is gone; it comes back only to a free square of its own.
    if (c.status != STATUS_GONE || c.id == 0 || !on_board(c.x, c.y) || occupant(c.x, c.y))
      continue;
    c.status = STATUS_REAL;
    c.attack = uint8_t(c.attack + 2);
    // The suffix needs three characters and the closing zero. In an array of 20 bytes a name of 16
    // characters would still get it and one of 17 would stay as it is. A creature brought back
    // twice gains the suffix twice.
    if (std::strlen(c.name) + 3 < sizeof c.name) std::strcat(c.name, " II");
    sq[c.x][c.y].whatside = curpla;
    sq[c.x][c.y].whatmonster = uint8_t(i);
    spelltext(410, "A reincarnation!");
    for (int k = 0; k < 3; ++k) bip(20);
    // One cast brings back one creature at most: the first in slot order that passes the test
    // above.
    break;
  }
  spelltext(420, "The ritual ends.");
  bip(10);
}

void clonespell(int8_t tgx, int8_t tgy) {
  setcolor(7);
  monster* c = occupant(tgx, tgy);
  if (!c) {
    spelltext(380, "Nobody there!");
    lowbip(2);
    return;
  }
  const bool unlucky = random(4) == 0;
  bool room = false;  // a free square of the board in the 5 x 5 block around the target
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (on_board(tgx + i - 2, tgy + j - 2) && !occupant(tgx + i - 2, tgy + j - 2)) room = true;
  // Without a free square the search below would never end, so the room test must stay ahead of
  // it.
  if (unlucky || wizardon(tgx, tgy) || !room) {
    spelltext(380, "Sadly, you fail.");
    lowbip(2);
    return;
  }
  // Only asks for room. The slot itself is taken once the clone's square is known, and by then
  // takeslot() cannot fail.
  if (!roomfor(curpla)) {
    saynoroom(380);
    lowbip(2);
    return;
  }
  drawmap(tgx, tgy);
  int x, y;
  // Draws offsets of -2 to 2 on each axis until a free square turns up, so each free square in the
  // block is equally likely. For tgx = 10, x falls within 8..12.
  do {
    const int i = random(5);
    const int j = random(5);
    x = tgx + i - 2;
    y = tgy + j - 2;
  } while (!on_board(x, y) || occupant(x, y));
  const int8_t slot = takeslot(curpla);
  monster& copy = mon[curpla][slot];
  // The clone takes everything from its model, including the status, so an illusion gives another
  // illusion. Side and position are then overwritten, and the clone serves the caster even when
  // its model is an enemy.
  copy = *c;
  copy.whatside = curpla;
  copy.x = uint8_t(x);
  copy.y = uint8_t(y);
  sq[x][y].whatside = curpla;
  sq[x][y].whatmonster = uint8_t(slot);
  setcolor(7);
  spelllines(380, "A clone begins to", "take form.");
  risingbip(5);
}

void polymorphspell() {
  setcolor(7);
  spelltext(400, "Change!");
  const int kind = random(24) + 1;
  const int8_t x = int8_t(caster().x), y = int8_t(caster().y);
  // The new creature is made in the caster's own slot and on its own square, so caster() and the
  // square still lead to the same record. spells() allows for the new book this may bring.
  create(int8_t(curpla), int8_t(curmon), uint8_t(kind), STATUS_REAL, x, y);
  moof(x, y);
  drawtile(x, y, int8_t(curx), int8_t(cury));
}

void giftspell(uint8_t given, int8_t tgx, int8_t tgy) {
  setcolor(5);
  monster* c = occupant(tgx, tgy);
  if (!c) {
    spelltext(380, "You waste it...");
    lowbip(2);
    return;
  }
  // Entries 0 to spellnum - 1 are in use, so spellnum is also the index of the next free one. A
  // full book must be refused here, or the gift would be written past its end.
  if (c->spellnum >= BOOK_ENTRIES) {
    spelllines(380, "Their book is full;", "the gift is lost.");
    lowbip(2);
    return;
  }
  c->spells[c->spellnum] = given;
  c->spellnum = uint8_t(c->spellnum + 1);
  setcolor(13);
  spelltext(380, "Spell given!");
  risingbip(5);
}

int teleportwhom(int8_t tgx, int8_t tgy) {
  setcolor(4);
  if (!occupant(tgx, tgy)) {
    spelltext(370, "Whom, not what!");
    lowbip(2);
    return 0;
  }
  // The player's own wizard may be moved; another player's may not. The square is read only after
  // occupant() has shown that it is on the board.
  if (wizardon(tgx, tgy) && sq[tgx][tgy].whatside != curpla) {
    spelltext(370, "Your plan fails!");
    return 0;
  }
  return 1;
}

void teleportspell(int8_t tgx, int8_t tgy, int8_t lox, int8_t loy) {
  setcolor(4);
  monster* c = occupant(tgx, tgy);
  if (!c) return;
  // A destination equal to the start skips the move. Otherwise the creature would be found on its
  // own target square and refused as being in its own way.
  if (lox != tgx || loy != tgy) {
    if (occupant(lox, loy)) {
      spelllines(380, "That spot is taken!", "Nothing moves.");
      lowbip(2);
      return;
    }
    // The new square is filled from the old one before the old one is emptied. Record and squares
    // must change together, since occupants are found through the square and the caster's place
    // through the record.
    sq[lox][loy].whatside = sq[tgx][tgy].whatside;
    sq[lox][loy].whatmonster = sq[tgx][tgy].whatmonster;
    c->x = uint8_t(lox);
    c->y = uint8_t(loy);
    sq[tgx][tgy].whatside = NOBODY;
    sq[tgx][tgy].whatmonster = 0;
  }
  spelllines(380, "There is a ", "sudden motion!");
  centre_view(lox, loy);
  moof(lox, loy);
  drawtile(lox, loy, int8_t(curx), int8_t(cury));
}

void teaspell(int8_t tgx, int8_t tgy) {
  const int8_t nx = int8_t(caster().x), ny = int8_t(caster().y);
  setcolor(5);
  if (monster* c = occupant(tgx, tgy)) {
    spelltext(300, "The nema makes a");
    spelltext(310, "lovely pot of tea,");
    spelltext(320, "pours some, and");
    spelltext(330, "skips away!");
    c->attack = uint8_t(c->attack + 2);
    c->mmoves = uint8_t(c->mmoves * 2);
    c->range = uint8_t(c->range * 2);
    c->defend = uint8_t(c->defend + 3);
    moof(nx, ny);
    moof(tgx, tgy);
  } else {
    spelltext(300, "Since there is");
    spelltext(310, "nobody to share her");
    spelltext(320, "tea with, the nema");
    spelltext(330, "grumps off back home.");
    moof(nx, ny);
  }
  // The nema leaves the game either way.
  caster().status = STATUS_GONE;
  sq[nx][ny].whatside = NOBODY;
  sq[nx][ny].whatmonster = 0;
  // The caster has just left the board, so no moves may remain for it.
  moves = 0;
}

void truesightspell(int8_t tgx, int8_t tgy) {
  setcolor(4);
  if (monster* c = occupant(tgx, tgy)) {
    if (c->status == STATUS_ILLUSION) {
      // The name follows "The false " on its row when it fits there, else it takes the next.
      const int name_x = SPELL_TEXT_X + 8 * 10;
      const int name_chars = int(strnlen(c->name, sizeof c->name));
      spelltext(370, "The false");
      // Letters are 8 pixels wide and the name starts at 565. On a screen 640 wide, nine letters
      // end at 637 and fit, while ten would reach 645 and go to the next row.
      if (name_x + 8 * name_chars <= SCREEN_W) {
        outtextxy(name_x, 370, c->name);
        spelltext(380, "writhes & vanishes.");
      } else {
        spelltext(380, c->name);
        spelltext(390, "writhes & vanishes.");
      }
      // Comes after the name is written, because the name is read from the record that this
      // removes.
      vanish(tgx, tgy);
      // The square report, frame and all, if a click drew one while the gaze was aimed.
      setfillstyle(SOLID_FILL, SPELL_PANEL_COLOUR);
      bar(482, 397, SCREEN_W - 1, SCREEN_H - 1);
    } else {
      spelllines(370, "The", "must be real!");
      outtextxy(520, 370, c->name);
    }
  }
  moof(tgx, tgy);
  drawtile(tgx, tgy, int8_t(curx), int8_t(cury));
}

}  // namespace vonde
