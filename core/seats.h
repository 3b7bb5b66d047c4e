// Who plays each seat: a person at the PC, or the computer at one of its strengths. What the
// game waits for at this moment, as the screen shows it, so that a computer knows which keys
// and clicks make sense there.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_state.h"

namespace vonde {

enum class Seat : uint8_t { PERSON, NOVICE, ADEPT, MASTER, RANDOM };

// Every seat a person unless the command line or the set-up screen says otherwise.
extern Seat seats[PLAYER_SLOTS];

const char* seat_name(Seat s);  // "Person", "Novice", "Adept", "Master", "random"
std::string seat_word(Seat s);   // the same in lower case, as command lines and messages write it
// Parses "novice", "adept", "master" (and "random" when `random_ok`), any case.
bool parse_seat(const std::string& word, bool random_ok, Seat& out);

bool is_computer(int player);
// The game is past its set-up: the wizards stand on the board (reset_game_state clears it).
extern bool in_play;
// The seat (1..4) whose player the game takes input from now, or 0 for nobody (the computer
// plays, or the game goes on by itself). On the title and the set-up screen seat 1, between
// rounds and at the end the first seat a person plays. Every machine of an online game and its
// referee ask this at each idle step, before its input.
int listening_seat();
// The player the game waits for now is the computer's; between rounds and at the end, when no
// person takes part at all.
bool computer_concerned();

enum class Prompt : uint8_t {
  NONE,       // animations, the title, the set-up screen
  COMMAND,    // a creature's turn: keys and looks at squares
  SPELL_ROW,  // the open book or the gift's list: a row, left or right button
  SQUARE,     // clicks move the view, a key takes its centre
  AIM,        // the same, for a shot
  ADJACENT,   // a keypad direction
  PAUSE,      // any key goes on
};
extern Prompt prompt;

// Sets the prompt for the life of a wait and gives back the one before.
class Asking {
 public:
  explicit Asking(Prompt p) : saved_(prompt) { prompt = p; }
  ~Asking() { prompt = saved_; }
  Asking(const Asking&) = delete;
  Asking& operator=(const Asking&) = delete;

 private:
  Prompt saved_;
};

}  // namespace vonde
