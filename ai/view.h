// What a person at the screen knows of the game when a creature of theirs has its turn: the
// board, every creature's shown kind and values, their own creature's book, their own
// alignment, the round. The computer decides from this alone, so it never learns whether an
// enemy creature is an illusion, what other players' books hold or what the generator draws.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace vonde::ai {

struct Piece {
  bool alive = false;  // on the board and not a shade
  bool shade = false;
  bool undead = false;  // as the panel marks it
  bool looks_wizard = false;  // a wizard's picture: the wizard or a mirror image of it
  uint8_t side = 0, slot = 0, id = 0, x = 0, y = 0;
  uint8_t moves = 0, attack = 0, defend = 0, shots = 0, fire = 0, range = 0, fly = 0;
  uint8_t immunities = 0;
  int8_t alignment = 0;  // its kind's side, as the book shows it: -1 evil, 1 good
};

struct View {
  int width = 0, height = 0, players = 0, round = 0;
  int me = 0, slot = 0;  // the player and the creature whose turn it is
  int moves = 0, shots = 0;
  bool may_cast = false;  // a book with spells left, not yet opened this turn
  int alignment = 0;      // the player's own
  bool own_undead = false;  // the creature's own status, which its player knows
  bool alive_player[PLAYER_SLOTS] = {};
  uint8_t land[MAX_BOARD][MAX_BOARD] = {};
  uint8_t whose[MAX_BOARD][MAX_BOARD] = {};
  uint8_t side[MAX_BOARD][MAX_BOARD] = {};  // NOBODY when empty
  uint8_t slot_at[MAX_BOARD][MAX_BOARD] = {};
  Piece pieces[PLAYER_SLOTS][CREATURE_SLOTS];
  int book_size = 0;
  uint8_t book[BOOK_ENTRIES] = {};

  bool on_board(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  const Piece& self() const { return pieces[me][slot]; }
  const Piece* at(int x, int y) const {
    if (!on_board(x, y) || side[x][y] >= PLAYER_SLOTS || slot_at[x][y] >= CREATURE_SLOTS)
      return nullptr;
    return &pieces[side[x][y]][slot_at[x][y]];
  }
};

// The view of the player `curpla` for creature `curmon`, from the game's state.
void look(View& v);

}  // namespace vonde::ai
