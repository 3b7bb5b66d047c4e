#include "play/combat.h"

#include <cstdint>

#include "core/game_state.h"
#include "core/random.h"

namespace vonde {

namespace {

// The stronger side's edge: half as much again, the half cut off.
int half_again(int v) { return int(v * 1.5); }

// The roller's row: a player, or nature between rounds.
bool has_row(int p) { return p >= 0 && p <= NATURE; }

}  // namespace

int decide(int attack, int defend) {
  const int p = curpla;
  const int column = history_column();
  if (has_row(p) && column >= 0)
    attack_history[p][column] = int16_t(attack_history[p][column] + (attack + 5) * 3);

  if (defend == 0) return 1;
  if (attack == 0) return 0;

  if (attack < defend) {
    defend = half_again(defend);
    defend = half_again(defend);
  } else {
    attack = half_again(attack);
  }

  const int r = 1 + random(attack + defend);
  if (has_row(p)) {
    if (r > (attack + defend) / 2) luck_history[p] = int16_t(luck_history[p] + 2);
    luck_history[p] = int16_t(luck_history[p] - 1);
  }
  // A roll above the defence still fails one time in three.
  return r > defend && random(3) != 0 ? 1 : 0;
}

}  // namespace vonde
