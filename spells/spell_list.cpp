#include "spells/spell_list.h"

#include "platform/graphics.h"

namespace vonde {

int spellrow(int pointer_y, int entries) {
  int row = (pointer_y - LIST_TOP) / ROW;  // C division: toward zero
  if (row < 0) row = 0;
  if (row > entries - 1) row = entries - 1;
  return row;
}

void spellrowbox(int row) { rectangle(481, 94 + ROW * row, 639, 104 + ROW * row); }

}  // namespace vonde
