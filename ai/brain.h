// The computer's decisions: pure functions from what its player sees to one action of the
// creature whose turn it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ai/view.h"
#include "core/seats.h"

namespace vonde::ai {

// The computer's own generator, seeded from the game's seed, so that its choices are the same
// in every replay and the game's draws never change because of them.
class Dice {
 public:
  explicit Dice(uint64_t seed = 0) : s_(seed ^ 0x9e3779b97f4a7c15ull) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  int below(int n) { return n > 0 ? int(next() % uint64_t(n)) : 0; }
  double unit() { return double(next() >> 11) / double(1ull << 53); }

 private:
  uint64_t s_;
};

// What a player has learnt by watching: whose creatures were seen to vanish as illusions do.
struct Memory {
  int vanished[PLAYER_SLOTS] = {};  // creatures gone without a shade, per player
  int shaded[PLAYER_SLOTS] = {};    // creatures struck down that left a shade: real ones
  bool real[PLAYER_SLOTS][CREATURE_SLOTS] = {};  // a gaze of True Sight found it real

  // How likely a creature of player p is false, from what was seen of p's creatures.
  double false_odds(int p) const { return (1.0 + vanished[p]) / (3.0 + vanished[p] + shaded[p]); }
};

struct Action {
  enum Kind : uint8_t { END, WALK, FLY, SHOOT, CAST } kind = END;
  int key = ' ';     // WALK: the keypad digit
  int x = 0, y = 0;  // FLY, SHOOT: the square; CAST: the spell's square or step target
  int spell = 0, row = 0;
  bool real = true;  // CAST: the left button
  int dir = 0;       // CAST of a summons: the keypad digit of the square beside the caster
  int x2 = 0, y2 = 0;  // CAST of Teleport: where the creature on (x, y) goes
  int given = -1;      // CAST of Gift: the book's row of the spell given to the creature on (x, y)
  std::array<int8_t, 6> px{}, py{};  // CAST of a planting: its six squares

  bool operator==(const Action&) const = default;
};

Action decide(const View& v, Seat strength, const Memory& memory, Dice& dice);

// What the hint line says of an action ("walk 9", "cast Magic arrow at Goblin").
std::string describe(const View& v, const Action& a);

// --- the game's rules as numbers, shared with the tests
double blow_odds(int attack, int defend);  // one blow, or one shot with attack 2 x kind
double summons_odds(int difficulty, int side, int alignment);
bool in_sight(const View& v, int ax, int ay, int bx, int by);  // as shots and spells see

// The keypad digit of a step by (dx, dy), each -1..1, not both 0.
int digit_of(int dx, int dy);

}  // namespace vonde::ai
