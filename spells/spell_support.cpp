/*
 * Finds who stands on a square, removes creatures and hands out creature slots for the spells. The
 * square holds the owner and slot while the creature's record holds its status, so vanish changes
 * both, and occupant checks the square's values before they index mon. roomfor makes the same two
 * tests as takeslot, so a caller that asks it first can rely on getting a slot.
 */
#include "spells/spell_support.h"

#include <algorithm>

#include "spells/casting.h"

namespace vonde {

monster* occupant(int x, int y) {
  if (!on_board(x, y)) return nullptr;
  const square& q = sq[x][y];
  if (q.whatside == NOBODY || q.whatside >= PLAYER_SLOTS || q.whatmonster >= CREATURE_SLOTS)
    return nullptr;
  return &mon[q.whatside][q.whatmonster];
}

bool wizardon(int x, int y) { return occupant(x, y) && sq[x][y].whatmonster == 0; }

void vanish(int x, int y) {
  monster* c = occupant(x, y);
  if (!c) return;
  c->status = STATUS_GONE;
  sq[x][y].whatside = NOBODY;
  sq[x][y].whatmonster = 0;
}

void strikedown(int x, int y) {
  monster* c = occupant(x, y);
  if (!c) return;
  // A shade is no longer STATUS_REAL, so a second strike on it makes it vanish.
  if (c->status == STATUS_REAL)
    c->status = STATUS_SHADE;
  else
    vanish(x, y);
}

namespace {

// A slot from maxmon on would never get a turn nor be buried with its wizard.
int slotlimit() { return std::min<int>(maxmon, CREATURE_SLOTS); }

// Starts at 1, so a wizard's record in slot 0 is never handed out again, even when its status is
// STATUS_GONE.
int goneslot(uint8_t p) {
  for (int i = 1; i < slotlimit(); ++i)
    if (mon[p][i].status == STATUS_GONE) return i;
  return -1;
}

}  // namespace

bool roomfor(uint8_t p) {
  return (moncounter[p] >= 0 && moncounter[p] < slotlimit()) || goneslot(p) >= 0;
}

int8_t takeslot(uint8_t p) {
  if (moncounter[p] >= 0 && moncounter[p] < slotlimit()) return moncounter[p]++;
  const int i = goneslot(p);
  if (i < 0) return -1;
  mon[p][i] = monster{};
  return int8_t(i);
}

void restate(int y, const char* text) {
  eraseband(y, y + 9);
  spelltext(y, text);
}

void spelllines(int y, const char* first, const char* second) {
  spelltext(y, first);
  spelltext(y + 10, second);
}

void saynoroom(int y) { spelllines(y, "No room for more", "in your ranks."); }
void sayoffboard(int y) { spelllines(y, "Nothing can stand", "beyond the edge."); }
void sayoccupied(int y) { spelllines(y, "Somebody's already", "standing there!"); }

}  // namespace vonde
