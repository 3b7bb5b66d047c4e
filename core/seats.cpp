/*
 * Answers whose input counts now from the seat table and the turn index curpla. listening_seat
 * relies on computer_concerned, and that on is_computer, so the three agree. While curpla is a
 * slot index, that one seat decides; beyond the slots, the seats of those taking part are looked
 * at together, and one person among them is enough to listen to.
 */
#include "core/seats.h"

#include <cctype>

namespace vonde {

Seat seats[PLAYER_SLOTS] = {Seat::PERSON, Seat::PERSON, Seat::PERSON, Seat::PERSON};
Prompt prompt = Prompt::NONE;
bool in_play = false;

const char* seat_name(Seat s) {
  switch (s) {
    case Seat::PERSON: return "Person";
    case Seat::NOVICE: return "Novice";
    case Seat::ADEPT: return "Adept";
    case Seat::MASTER: return "Master";
    case Seat::RANDOM: return "random";
  }
  return "?";
}

std::string seat_word(Seat s) {
  std::string w = seat_name(s);
  for (char& c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
  return w;
}

bool parse_seat(const std::string& word, bool random_ok, Seat& out) {
  std::string w;
  for (char c : word) w += char(std::tolower(static_cast<unsigned char>(c)));
  if (w == "novice") out = Seat::NOVICE;
  else if (w == "adept") out = Seat::ADEPT;
  else if (w == "master") out = Seat::MASTER;
  else if (w == "random" && random_ok) out = Seat::RANDOM;
  else return false;
  return true;
}

bool is_computer(int p) { return p >= 0 && p < PLAYER_SLOTS && seats[p] != Seat::PERSON; }

bool computer_concerned() {
  if (curpla < PLAYER_SLOTS) return is_computer(curpla);
  for (int p = 0; p < players && p < PLAYER_SLOTS; ++p)
    if (!is_computer(p)) return false;
  // With no players the loop meets no person, so the count stops an empty table passing as all
  // computers.
  return players > 0;
}

int listening_seat() {
  if (!in_play) return 1;
  if (computer_concerned()) return 0;
  if (curpla < players && curpla < PLAYER_SLOTS) return curpla + 1;
  for (int p = 0; p < players && p < PLAYER_SLOTS; ++p)
    if (!is_computer(p)) return p + 1;
  return 0;
}

}  // namespace vonde
