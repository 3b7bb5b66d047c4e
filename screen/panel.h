// The message panel on the right of the board view, and the game's other fixed text screens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "screen/pictures.h"

namespace vonde {

// The colour groups of the spell names; the summons of `evil` and `good` roll with their side.
constexpr int SPELL_EVIL = 64;
constexpr int SPELL_YELLOW = 68;
constexpr int SPELL_GREEN = 72;
constexpr int SPELL_GOOD = 76;
constexpr int SPELL_USED_COLOUR = 80;

// What a melee blow did (fecho).
enum : int {
  BLOW_SLAIN = 0,
  BLOW_WITHSTOOD = 1,
  BLOW_ALREADY_SHADE = 2,
  BLOW_UNDEAD_DEFENDER = 3,
};

// What the mode line under the player's name says (modecho).
enum : int {
  MODE_MOVES = 1,
  MODE_FLIGHT = 2,
  MODE_NEXT_PIECE = 3,
  MODE_AIMING = 4,
  MODE_NEW_TURN = 5,
};

// What a shot did (shecho).
enum : int {
  SHOT_HIT_TREE = 0,
  SHOT_DODGED = 1,
  SHOT_KILLED = 2,
};

class screenmsgs {
 public:
  screenmsgs();
  screenmsgs(const screenmsgs&) = delete;
  screenmsgs& operator=(const screenmsgs&) = delete;

  void logo();
  void boxes();
  void plecho(int player);
  void modecho(int mode);  // MODE_*; any other number leaves the line clear
  // Under the mode box at a pause: what it waits for. boxes() takes it away.
  void press_a_key();
  void mecho(int player, int creature);
  // "NAME's turn" in the player's colour, on the creature's first line.
  void turn_of(int player);
  // F2's answer in the combat box: whether the sound is now on or off.
  void sound_notice();
  void fecho(monster attacker, monster defender, int outcome);
  void shecho(monster attacker, monster defender, int outcome, int kind);
  void trecho(monster attacker, int chopped);
  void recho(int8_t sqx, int8_t sqy);
  void usespace();
  // A line of advice in the combat box, broken at spaces into lines of the box's width.
  void hintecho(const std::string& advice);
  void usekeys();
  void help();

  // The spell book (spells/spell_book.cpp, spells/spell_help.cpp): the name text of a spell,
  // with its colour stored in *spellcol (left alone for a number that is no spell); the spell
  // panel listing a creature's book; the help page of one spell.
  static const char* spellname(int spell, uint8_t* spellcol);
  void spells(monster thismonster);
  void spellhelp(int which);

  // The end of a wizard and of the game (turn/endings.cpp): the death window of `player`'s
  // wizard; a framed window with the reaper rising out of its top edge; one line chart of a
  // history; one bar chart of a value per player.
  void decho(int player);
  void deathwindow(int ax, int ay, int bx, int by, int size);
  void graph(const int16_t (*history)[HISTORY_ROUNDS], const char* label, const char* label2);
  void bargraph(const int16_t* numbers, const char* label, const char* label2);

  Block logsp;  // the spell book's picture
  Block loga;   // the two halves of the panel logo
  Block logb;

 private:
  bool keys_notice = false;  // the keypad notice is on the view
};

// The one panel, made right after the pointer and gone before it.
extern std::optional<screenmsgs> s;

}  // namespace vonde
