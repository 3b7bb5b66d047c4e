/*
 * Defines the globals that hold a whole game, which other code reads and writes directly. Start
 * values stand in two places, the definitions and reset_game_state, which clears most globals
 * through zero_all and sets the others itself; a changed or added start value belongs in both.
 */
#include "core/game_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/seats.h"

namespace vonde {

square sq[MAX_BOARD][MAX_BOARD];
monster mon[PLAYER_SLOTS][CREATURE_SLOTS];
monster mondata[28];
uint8_t mondata_read;

int8_t players;
int8_t width, height;
int8_t maxmon;
uint8_t noisy;
int8_t balls = 1;
int16_t SLIDE = 1;
int16_t UD_MONSTERS;
int8_t cheetR = NO_CHEAT;

uint8_t isalive[PLAYER_SLOTS];
uint8_t pcol[PLAYER_SLOTS] = {6, 12, 24, 19};
char pname[PLAYER_SLOTS][NAME_CHARS + 1];
int8_t pstartx[PLAYER_SLOTS], pstarty[PLAYER_SLOTS];
int8_t pgraph[PLAYER_SLOTS];
int8_t moncounter[PLAYER_SLOTS];
int8_t kills[PLAYER_SLOTS];
int16_t alignment[PLAYER_SLOTS];

uint8_t curpla;
uint8_t curmon;
uint8_t moves;
uint8_t curx = 30, cury = 30;  // outside any board until the first turn centres the view
int8_t cursor;
int16_t thisturn;
uint8_t shots;
uint8_t spelt;

int16_t strength_history[PLAYER_SLOTS][HISTORY_ROUNDS];
int16_t tree_history[PLAYER_SLOTS][HISTORY_ROUNDS];
int16_t attack_history[PLAYER_SLOTS + 1][HISTORY_ROUNDS];
int16_t luck_history[PLAYER_SLOTS + 1];

// Higher means rarer: with random(8) giving 0 to 7, a 2 is exceeded by six of the eight rolls, a 7
// by one and the 9 of entry 0 by none.
const uint8_t spellprob[SPELL_KINDS] = {
    9, 3, 7, 1, 2, 2, 4, 2, 3, 2,  // 0..9
    2, 5, 3, 5, 3, 5, 3, 2, 3, 5,  // 10..19
    5, 4, 6, 3, 5, 3, 3, 3, 3, 3,  // 20..29
    6, 2, 2, 2, 2, 2, 2, 3, 2, 2,  // 30..39
    2, 5, 4, 4, 7, 2, 2, 2, 2, 2,  // 40..49
    5, 3, 3, 3, 2, 2, 2, 2, 3,     // 50..58
};

// The bits 00110011 and 11001100 alternate, so each row's pairs fill the gaps of the row before.
const uint8_t pattern[8] = {0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC};

// Round 49 gives column 49, round 50 gives -1; callers must test for -1 before indexing.
int history_column() { return thisturn >= 0 && thisturn < HISTORY_ROUNDS ? thisturn : -1; }

namespace {

// Everything but the few globals with their own start value starts at zero.
void zero_all() {
  // Zero means player 0 in whatside and whose, not nobody (255), so an empty board needs those
  // fields written afterwards.
  std::memset(sq, 0, sizeof sq);
  std::memset(mon, 0, sizeof mon);
  std::memset(mondata, 0, sizeof mondata);
  mondata_read = 0;
  players = 0;
  // With both at zero, on_board refuses every square.
  width = height = 0;
  maxmon = 0;
  noisy = 0;
  std::memset(isalive, 0, sizeof isalive);
  std::memset(pname, 0, sizeof pname);
  std::memset(pstartx, 0, sizeof pstartx);
  std::memset(pstarty, 0, sizeof pstarty);
  std::memset(pgraph, 0, sizeof pgraph);
  std::memset(moncounter, 0, sizeof moncounter);
  std::memset(kills, 0, sizeof kills);
  std::memset(alignment, 0, sizeof alignment);
  curpla = curmon = moves = 0;
  cursor = 0;
  thisturn = 0;
  shots = spelt = 0;
  std::memset(strength_history, 0, sizeof strength_history);
  std::memset(tree_history, 0, sizeof tree_history);
  std::memset(attack_history, 0, sizeof attack_history);
  std::memset(luck_history, 0, sizeof luck_history);
}

}  // namespace

void reset_game_state() {
  zero_all();
  balls = 1;
  SLIDE = 1;
  UD_MONSTERS = 0;
  cheetR = NO_CHEAT;
  // Must match the initialiser of pcol above.
  const uint8_t start_colours[PLAYER_SLOTS] = {6, 12, 24, 19};
  std::copy(std::begin(start_colours), std::end(start_colours), pcol);
  curx = cury = 30;
  std::fill(std::begin(seats), std::end(seats), Seat::PERSON);
  prompt = Prompt::NONE;
  in_play = false;
}

}  // namespace vonde
