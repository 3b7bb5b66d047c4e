// The whole state of a game: plain globals read and written directly by every subsystem.
// Widths are part of the rules: several values wrap or are compared as bytes, so every global has
// the width it is meant to have ("byte" = int8_t, "unsigned byte" = uint8_t, "int" = int16_t).
#pragma once

#include <cstdint>

namespace vonde {

constexpr int MAX_BOARD = 30;      // the board is at most 30 x 30 squares
constexpr int PLAYER_SLOTS = 4;    // players 0..3
constexpr int NATURE = 4;          // `curpla` while the terrain lives between rounds
constexpr int CREATURE_SLOTS = 30; // creatures per player; slot 0 is the wizard
constexpr int BOOK_ENTRIES = 28;   // entries of a creature's spell book
constexpr int HISTORY_ROUNDS = 50; // columns of the histories
constexpr int NAME_CHARS = 8;      // longest player name
constexpr int SPELL_KINDS = 59;    // drawable spell numbers are 1..58

// `land` codes.
enum : uint8_t {
  LAND_GROUND = 0,
  LAND_TREES = 1,
  LAND_WALL = 2,
  LAND_STUMP = 3,
  LAND_CRATER = 4,
  LAND_MIRKWOODS = 5,
  LAND_GRASS = 6,
  LAND_FIRES = 7,
  LAND_FLAMES = 8,
  LAND_UNUSED = 9,  // no terrain makes it; walking refuses it as it does the fires
  LAND_ORB = 10,  // the centre; 11..15 are the other five squares of an orb
};

// Raging fires, tall flames and the unused 9: no walker enters them.
constexpr bool fire_land(uint8_t land) { return land >= LAND_FIRES && land <= LAND_UNUSED; }

// `status` values of a creature.
enum : uint8_t {
  STATUS_GONE = 0,
  STATUS_REAL = 1,
  STATUS_ILLUSION = 2,
  STATUS_UNDEAD = 3,
  STATUS_SHADE = 17,
};

constexpr uint8_t NOBODY = 255;  // no creature on a square, no owner of terrain
constexpr uint8_t OWNER_NATURE = 4;  // `whose` of what nature leaves, such as a felled tree's stump
constexpr uint8_t OWNER_NEW_MIRKWOODS = 5;  // `whose` of mirkwoods planted this round
constexpr uint8_t WIZARD = 255;  // the wizard's kind
constexpr uint8_t UNDEAD_BIT = 128;  // set in `id` for a kind that is undead
// A kind that is undead by its `id`; the wizard's 255 is not one.
constexpr bool undead_kind(uint8_t id) { return (id & UNDEAD_BIT) != 0 && id != WIZARD; }
constexpr int8_t NO_CHEAT = 73;  // `cheetR` when no player has the hidden mode

// One board cell.
struct square {
  uint8_t land;
  uint8_t whatside;     // player whose creature stands here; 255 = none
  uint8_t whatmonster;  // its slot; 0 once the square is vacated
  uint8_t whose;        // owner of the terrain; 255 = nobody, 4 = chopped stump, 5 = new mirkwoods
};

// One creature, wizards included. The message fields hold the longest texts whole.
struct monster {
  uint8_t graphic;
  uint8_t whatside;
  uint8_t id;        // kind; undead kinds have the top bit set; 255 = wizard
  uint8_t status;
  uint8_t mshots;
  uint8_t fire;
  uint8_t mmoves;
  uint8_t attack;
  uint8_t defend;
  uint8_t spellnum;  // entries of `spells` in use
  uint8_t spells[BOOK_ENTRIES];
  uint8_t x, y;
  uint8_t fly;
  uint8_t range;
  uint8_t immunities;
  int8_t alignment;  // -1 evil, 0 neutral, 1 good
  char name[18];
  char atmes[22];
  char defmes[22];
  char diemes[22];
  char shotmes[22];

  // The strength rating (a 16-bit int, as the rules compute it).
  int16_t power() const;
};

// --- the board and the creatures
extern square sq[MAX_BOARD][MAX_BOARD];  // [x][y]
extern monster mon[PLAYER_SLOTS][CREATURE_SLOTS];
extern monster mondata[28];  // kinds 1..26 from the user-defined statistics file
extern uint8_t mondata_read; // nonzero once that file was read at start-up

// --- settings
extern int8_t players;
extern int8_t width, height;
extern int8_t maxmon;
extern uint8_t noisy;
extern int8_t balls;
extern int16_t SLIDE;
extern int16_t UD_MONSTERS;
extern int8_t cheetR;

// --- per player
extern uint8_t isalive[PLAYER_SLOTS];
extern uint8_t pcol[PLAYER_SLOTS];
extern char pname[PLAYER_SLOTS][NAME_CHARS + 1];
extern int8_t pstartx[PLAYER_SLOTS], pstarty[PLAYER_SLOTS];
extern int8_t pgraph[PLAYER_SLOTS];
extern int8_t moncounter[PLAYER_SLOTS];
extern int8_t kills[PLAYER_SLOTS];
extern int16_t alignment[PLAYER_SLOTS];

// --- turn state
extern uint8_t curpla;
extern uint8_t curmon;
extern uint8_t moves;
extern uint8_t curx, cury;
extern int8_t cursor;
extern int16_t thisturn;
// The main routine's own counters for the creature whose turn it is, kept here so that they
// can be shown in the state dump.
extern uint8_t shots;
extern uint8_t spelt;

// --- histories, [player][round]; row 4 of the attacks is nature's
extern int16_t strength_history[PLAYER_SLOTS][HISTORY_ROUNDS];
extern int16_t tree_history[PLAYER_SLOTS][HISTORY_ROUNDS];
extern int16_t attack_history[PLAYER_SLOTS + 1][HISTORY_ROUNDS];
extern int16_t luck_history[PLAYER_SLOTS + 1];

// The histories hold the first 50 rounds. Rounds from the 51st on are not recorded at all:
// every column keeps the meaning of one round (the attack and tree columns are sums over a
// round, so writing later rounds over the last column would mix rounds). Everything that
// writes a history asks here for the column, and the charts draw at most these 50 columns.
// Returns the column for round `thisturn`, or -1 once the tables are full.
int history_column();

// --- constant tables
extern const uint8_t spellprob[SPELL_KINDS];  // spell s is drawn when 1 + random(8) exceeds it
extern const uint8_t pattern[8];              // the checkered fill

// (x, y) is a square of this game's board.
inline bool on_board(int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; }

// The same, and also a square of the table `sq`: the guard where a width or height beyond the
// table must not lead to a read or write outside it.
inline bool on_board_in_table(int x, int y) {
  return on_board(x, y) && x < MAX_BOARD && y < MAX_BOARD;
}

// Puts every global above back to its start value, as when the program starts.
void reset_game_state();

}  // namespace vonde
