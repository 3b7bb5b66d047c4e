/*
 * Turns a row number into a height on the panel and a pointer height back into a row, both from
 * list_top, so picking and outlining agree.
 */
#include "spells/spell_list.h"

#include <algorithm>

#include "platform/graphics.h"

namespace vonde {

// 26 entries still start at 95, since 360 - 260 is 100; 30 entries start at 360 - 300 = 60.
int list_top(int entries) { return std::min(LIST_TOP, FIRST_PROMPT - ROW * entries); }

int spellrow(int pointer_y, int entries) {
  int row = (pointer_y - list_top(entries)) / ROW;  // C division: toward zero
  if (row < 0) row = 0;
  if (row > entries - 1) row = entries - 1;
  return row;
}

void spellrowbox(int row, int entries) {
  const int top = list_top(entries) - 1 + ROW * row;
  rectangle(481, top, 639, top + ROW);
}

}  // namespace vonde
