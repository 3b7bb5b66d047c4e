// Casting one spell: the target is chosen the spell's way, its prompt goes on the panel, the
// spell's effect runs (spells/spell_effects.h) and the view comes back to the caster.
#pragma once

#include <cstdint>

namespace vonde {

// Casts spell `which` for mon[curpla][curmon]; `real` is nonzero for the left button, 0 for the
// right one (an illusion, for the summons). Always gives 0; curx, cury are the caster's square
// again afterwards, wherever the spell left it.
int castspell(int which, int real);

// Centres the view on (x, y): curx, cury become that square and the view is drawn around it.
void centre_view(int8_t x, int8_t y);

// An inaccurate spell's target slips: x by random(3) - 1, then y the same way. A slip that would
// leave the board is not taken on that axis, so the target stays on the board.
void drift(int8_t& tgx, int8_t& tgy);

// Every spell message starts at this x on the panel, one line per 10 pixels.
constexpr int SPELL_TEXT_X = 485;
// The panel's background, which erases a message band.
constexpr int SPELL_PANEL_COLOUR = 20;

// Writes `text` at (485, y) in the current colour.
void spelltext(int y, const char* text);
// Erases the band (485, y1)-(640, y2) with the panel's background.
void eraseband(int y1, int y2);

}  // namespace vonde
