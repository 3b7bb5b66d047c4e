// What each spell does once the casting framework (spells/casting.cpp) has chosen its target.
//
// Implemented in:
//   spells/summoning.cpp        Mirror, the single-creature summons, Call minions, Summon and
//                               Summon a nema (spells 30..58)
//   spells/creature_spells.cpp  the enchantments, Raise dead, Charm, Reincarnate, Clone,
//                               Polymorph self, Gift, Teleport, the nema's tea and True Sight
//                               (5, 6, 7, 12..17, 21, 24, 26, 27, 98, 99)
//   spells/terrain_spells.cpp   the missiles, Chaos, the planting spells, Create forest, Blast,
//                               Curse, Bless, Swarm, Mana storm, Shockwave and Earthquake
//                               (1..4, 8..11, 18..20, 22, 23, 25, 28, 29)
//
// What every effect may rely on:
// - The caster is mon[curpla][curmon]; its square is its record's x, y.
// - The prompt of the spell is already on the panel, in the spell's colour, and the drawing
//   colour is still that colour; an effect sets its own colour before any text of its own.
// - A target (tgx, tgy) chosen freely or by aiming is on the board; one chosen by the keypad
//   (summons, Mirror) may be one square off it. An effect that places a creature refuses a
//   square off the board or taken itself (the spell is lost).
// - The view is centred on the caster unless a function says otherwise. An effect that shows
//   its target moves the view with centre_view() (spells/casting.h); it need not bring it back:
//   the framework puts curx, cury back on the caster (wherever it stands then) after every
//   effect.
// - `real` is nonzero for a cast with the left button; `st` is the status a summoned creature
//   asks for: 1 for real, 2 for an illusion.
#pragma once

#include <cstdint>

namespace vonde {

// --- summoning (spells/summoning.cpp)

// 30: a second wizard record for the caster's player, always an illusion, on (tgx, tgy).
void mirrorspell(int8_t tgx, int8_t tgy);
// 31..41, 45..58: the success test (left button only), then one creature of the spell's kind
// on (tgx, tgy) with its texts at 400 and 410 (50: 410 and 420). The "On what side?" prompt
// is at 400 in the spell's prompt colour.
void summoncreature(int which, int real, int st, int8_t tgx, int8_t tgy);
// The prompt colour of summons `which` (31..41, 45..58); 7 for any other number.
int summons_colour(int which);
// What the book shows of a single-creature summons: the kind it calls, its difficulty (the
// digit beside the name) and its side (-1 evil, 0 none, 1 good); false for any other spell.
// A summons that never fails has difficulty 0.
bool summonsfacts(int which, uint8_t& kind, int& difficulty, int& side);
// 42: five wandering attempts around the caster; never fails. Writes its own opening line.
void callminions(int st);
// 43: two or four wandering attempts (a sidhe in the table); never fails. Writes its own lines.
void summonspell(int st);
// 44: the nema on a random square of the board. Writes its own lines.
void summonnema(int st);

// --- creature spells (spells/creature_spells.cpp)

// The simple enchantments: a free target, prompt at 400 in colour 12. Each writes the
// creature's name and its result line, or its refusal line, and sounds.
void strengthspell(int8_t tgx, int8_t tgy);   // 5
void heroismspell(int8_t tgx, int8_t tgy);    // 6
void raisedeadspell(int8_t tgx, int8_t tgy);  // 7
void weaknessspell(int8_t tgx, int8_t tgy);   // 14
void hastespell(int8_t tgx, int8_t tgy);      // 15
void flyspell(int8_t tgx, int8_t tgy);        // 16
void shieldspell(int8_t tgx, int8_t tgy);     // 17

// 12: the square passed the sight test from the caster. From "You charm yourself." on:
// the view is centred on the target here, not before.
void charmspell(int8_t tgx, int8_t tgy);
// 13: no target; writes "The ritual starts..." and the rest itself.
void reincarnatespell();
// 21: a free target; prompt "Clone whom?" at 370.
void clonespell(int8_t tgx, int8_t tgy);
// 24: no target; writes "Change!" and the rest itself.
void polymorphspell();
// 26: `given` is the book entry the caster picked from its list (never 26 itself: the
// framework refuses that one), (tgx, tgy) the free target after "...for whom?". A book that
// holds 28 entries already refuses the gift.
void giftspell(uint8_t given, int8_t tgx, int8_t tgy);
// 27, first half: after "Teleport whom?" and a free target. Writes the refusal and gives 0
// when there is nothing there to move or it is another player's wizard; else gives 1 and the
// framework asks "To where?".
int teleportwhom(int8_t tgx, int8_t tgy);
// 27, second half: moves the creature on (tgx, tgy) to (lox, loy), with its lines; centres
// the view on the destination for its effect. (lox, loy) is on the board; it may be taken.
void teleportspell(int8_t tgx, int8_t tgy, int8_t lox, int8_t loy);
// 98: (tgx, tgy) is the nema's own square or a neighbour; "Aim the tea spell." is at 390.
void teaspell(int8_t tgx, int8_t tgy);
// 99: after "Gaze at what?" at 360; the view is already centred on (tgx, tgy).
void truesightspell(int8_t tgx, int8_t tgy);

// --- terrain, destruction and chaos (spells/terrain_spells.cpp)

// 1, 3, 4: one ranged attack through the shooting rules, which choose the target themselves.
void missilespell(int which);
// 2: no target; writes "CHAOS..." and the rest itself.
void chaosspell();
// 8: after "Put forest where?" at 370 and a free target; the view is already centred on it.
void createforest(int8_t tgx, int8_t tgy);
// 9, 10, 23, 25, one of the six plantings: (tgx, tgy) passed the aimed test. Gives 1 when the
// square was planted (the next choice starts from the caster), 0 when it was an orb square and
// the planting is lost (the next choice starts from this square).
int plantspell(int which, int8_t tgx, int8_t tgy);
// 9, 10, 23, 25, after the six plantings: the alignment rule, the closing line, the beep.
void plantdone(int which);
// 11: after "Aim the blast!" at 370 and a free target. A miss drifts the target with drift().
void blastspell(int8_t tgx, int8_t tgy);
// 28, 29: after "Aim the curse!" / "Bless what?" at 370 and a free target. A bad aim drifts
// the target with drift().
void cursespell(int8_t tgx, int8_t tgy);
void blessspell(int8_t tgx, int8_t tgy);
// 18: no target; writes "You invoke a swarm" and the rest itself.
void swarmspell();
// 19: no target; writes "MANA STORM!!" and the rest itself; ends the caster's turn.
void manastormspell();
// 20: (tgx, tgy) is at most 8 squares from the caster (it may be the caster's own square).
void shockwavespell(int8_t tgx, int8_t tgy);
// The shockwave's path: every square on the line after (ax, ay) up to (bx, by) becomes a
// crater and loses its creature, wizards and orbs excepted.
void crawler(int ax, int ay, int bx, int by);
// 22: (tgx, tgy) is at most 4 squares from the caster; the view is already centred on it.
void earthquakespell(int8_t tgx, int8_t tgy);

}  // namespace vonde
