/*
 * Takes a snapshot of the game's globals for the player whose turn it is, so that decisions and
 * plans read one View. The board is copied before the creatures, because each creature is checked
 * against the square it claims to stand on.
 */
#include "ai/view.h"

#include <algorithm>

#include "spells/spell_book.h"

namespace vonde::ai {

void look(View& v) {
  v.width = std::clamp<int>(width, 0, MAX_BOARD);
  v.height = std::clamp<int>(height, 0, MAX_BOARD);
  v.players = std::clamp<int>(players, 0, PLAYER_SLOTS);
  v.round = thisturn;
  // An out-of-range player or slot falls back to 0, which keeps the lookups below inside their
  // arrays.
  v.me = curpla < PLAYER_SLOTS ? curpla : 0;
  v.slot = curmon < CREATURE_SLOTS ? curmon : 0;
  v.moves = moves;
  v.shots = shots;
  const monster& own = mon[v.me][v.slot];
  v.book_size = std::min<int>(own.spellnum, BOOK_ENTRIES);
  std::copy(own.spells, own.spells + v.book_size, v.book);
  v.may_cast = v.book_size > 0 && !spelt;
  v.alignment = alignment[v.me];
  v.own_undead = own.status == STATUS_UNDEAD;
  for (int p = 0; p < PLAYER_SLOTS; ++p) v.alive_player[p] = p < v.players && isalive[p];
  for (int x = 0; x < MAX_BOARD; ++x)
    for (int y = 0; y < MAX_BOARD; ++y) {
      const square& q = sq[x][y];
      v.land[x][y] = q.land;
      v.whose[x][y] = q.whose;
      v.side[x][y] = q.whatside;
      v.slot_at[x][y] = q.whatmonster;
    }
  const int slots = std::clamp<int>(maxmon, 1, CREATURE_SLOTS);
  for (int p = 0; p < PLAYER_SLOTS; ++p)
    for (int i = 0; i < CREATURE_SLOTS; ++i) {
      const monster& c = mon[p][i];
      Piece& k = v.pieces[p][i];
      // The View may be reused, so old contents are wiped first. A slot skipped below stays blank,
      // and the computer counts a creature last seen alive there as vanished.
      k = Piece{};
      k.side = uint8_t(p);
      k.slot = uint8_t(i);
      if (p >= v.players || i >= slots || c.status == STATUS_GONE) continue;
      // The bounds test must come first, as it guards the array reads. The square must also name
      // this creature in return.
      if (!v.on_board(c.x, c.y) || v.side[c.x][c.y] != p || v.slot_at[c.x][c.y] != i) continue;
      // Real, illusion and raised dead look the same; only a shade looks different.
      k.shade = c.status == STATUS_SHADE;
      k.alive = c.status != STATUS_SHADE && c.status < 4;
      k.undead = undead_kind(c.id);
      k.looks_wizard = c.id == WIZARD;
      k.id = c.id;
      k.x = c.x;
      k.y = c.y;
      k.moves = c.mmoves;
      k.attack = c.attack;
      k.defend = c.defend;
      k.shots = c.mshots;
      k.fire = c.fire;
      k.range = c.range;
      k.fly = c.fly;
      k.immunities = c.immunities;
      k.alignment = c.alignment;
    }
}

}  // namespace vonde::ai
