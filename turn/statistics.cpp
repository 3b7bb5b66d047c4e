#include "turn/statistics.h"

#include <algorithm>

#include "core/game_state.h"

namespace vonde {

void getstrengths() {
  int col = history_column();
  if (col < 0) return;
  for (int p = 0; p < std::min<int>(players, PLAYER_SLOTS); ++p) {
    int16_t sum = 0;
    int slots = std::clamp<int>(moncounter[p], 0, CREATURE_SLOTS);
    for (int i = 0; i < slots; ++i) sum = int16_t(sum + mon[p][i].power());
    strength_history[p][col] = sum;
  }
  // The column is still 0 here: each round gets a fresh one.
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const square& q = sq[x][y];
      // Trees left to nobody by a change of terrain count for nobody.
      if (q.land == LAND_TREES && q.whose < PLAYER_SLOTS)
        tree_history[q.whose][col] = int16_t(tree_history[q.whose][col] + 5);
    }
}

}  // namespace vonde
