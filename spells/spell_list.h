// The spell list on the panel, as the book and the gift show it: where its rows are.
#pragma once

namespace vonde {

// The list's first row and the height of a row.
constexpr int LIST_TOP = 95;
constexpr int ROW = 10;
constexpr int FIRST_PROMPT = 360;  // the spells' prompts start on this row

// The first row of a list of `entries` rows: a book too long for the panel starts higher,
// so that its last row stays above the prompts.
int list_top(int entries);

// The row of the spell list under the pointer's y, within 0..entries-1.
int spellrow(int pointer_y, int entries);

// The outline of row `row` of a list of `entries` rows, drawn in the current write mode and
// colour.
void spellrowbox(int row, int entries);

}  // namespace vonde
