// The summons: a mirror image of the wizard, one creature of a fixed kind beside the caster,
// the band of retainers, a few random creatures and the nema.
#include <algorithm>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "platform/graphics.h"
#include "screen/board_view.h"
#include "sound/beeps.h"
#include "spells/casting.h"
#include "screen/animations.h"
#include "spells/spell_book.h"
#include "spells/spell_effects.h"
#include "spells/spell_numbers.h"
#include "spells/spell_support.h"

namespace vonde {

namespace {

// How a single-creature summons may fail when cast for real.
enum Test : uint8_t {
  ROLL,    // calcspell(difficulty, align)
  // Makes no roll, so the player's luck is not moved.
  NEVER,
  HOUND,   // too many kills
  MUTANT,  // three times in eight
};

// One row of the summons table: what is called, how it may fail and what the panel says.
// summoncreature() does the work for every row, so a new creature of this sort needs a row and no
// code of its own.
struct Summons {
  uint8_t spell;
  uint8_t colour;
  uint8_t kind;
  Test test;
  // Only ROLL passes these two to calcspell(). For MUTANT the difficulty is merely what
  // summonsfacts() reports.
  int8_t difficulty, align;
  // Rows with the test NEVER leave both lines null, which holds only as long as fails() gives
  // false for them.
  const char* fail[2];  // a null second line: the failure is one line
  const char* win[2];
};

// The sign multiplies the player's alignment in calcspell(), so a matching side raises the chance
// and an opposed one lowers it. At alignment 0 the side makes no difference: difficulty 4 then
// works 500 times in 1000.
constexpr int EVIL = -1, GOOD = 1;

// Rows are found by their spell number, so their order is free. The lines of win must both be
// present, since both are written without a test.
constexpr Summons summonses[] = {
    {SPELL_CALL_BEHOLDER, 7, KIND_BEHOLDER, ROLL, 4, EVIL, {"No beholder will", "come to you."},
     {"You feel someone", "is watching you :)"}},
    {SPELL_CALL_RETAINER, 7, KIND_LOYAL_RETAINER, NEVER, 0, GOOD,
     {nullptr, nullptr},
     {"A staunch ally", "appears beside you."}},
    {SPELL_CALL_SKELETON, 7, KIND_SKELETON, ROLL, 2, EVIL,
     {"No bones rise", "from the hard earth."},
     {"The earth bubbles.", "Up leap some bones!"}},
    {SPELL_CALL_BAT, 7, KIND_LITTLE_BAT, ROLL, 2, EVIL, {"Even the bats", "laugh at you!."},
     {"Fat lot of good", "that'll do you."}},
    {SPELL_CALL_ARCHER, 7, KIND_ARCHER, NEVER, 0, GOOD,
     {nullptr, nullptr},
     {"A trusty marksman", "appears beside you."}},
    {SPELL_CALL_GOBLIN, 7, KIND_GOBLIN, ROLL, 1, EVIL, {"No goblins like", "you enough."},
     {"You summon a filthy", "goblin."}},
    {SPELL_CALL_RED_DRAGON, 12, KIND_RED_DRAGON, ROLL, 6, EVIL,
     {"You are too puny", "to call a dragon."},
     {"With searing heat", "a dragon appears!"}},
    {SPELL_CALL_SPECTRE, 7, KIND_SPECTRE, ROLL, 3, EVIL,
     {"No shape appears", "in the mutable air."},
     {"A ghastly figure", "takes shape..."}},
    {SPELL_CALL_LICH, 7, KIND_LICH, ROLL, 6, EVIL, {"You hear hollow", "laughter underground."},
     {"You have called", "an undead wizard!"}},
    {SPELL_CALL_GHOST, 7, KIND_GHOST, ROLL, 3, EVIL, {"You fail.", "No ghost replies."},
     {"A cowled figure", "rises beside you."}},
    {SPELL_CALL_GOLD_DRAGON, 14, KIND_GOLD_DRAGON, ROLL, 7, GOOD,
     {"Pathetic! No", "dragon appears."},
     {"You gasp as a gold", "dragon appears!"}},
    {SPELL_CALL_LION, 14, KIND_LION, ROLL, 4, GOOD, {"The king of beasts", "ignores you."},
     {"A majestic lion", "comes to your aid."}},
    {SPELL_CALL_BROWNIE, 13, KIND_BROWNIE, ROLL, 1, GOOD, {"Nobody hears.", "You are ashamed."},
     {"A footling brownie", "saunters along."}},
    {SPELL_CALL_SIDHE, 2, KIND_LEPRECHAUN, ROLL, 3, GOOD, {"All the sidhe", "ignore you, bedad!"},
     {"A sidhe leaps from", "behind a stone."}},
    {SPELL_CALL_HOUND, 7, KIND_BIG_DOG, HOUND, 0, GOOD, {"You are too brutal", "to own a dog!"},
     {"Your trusty dog", "comes to your aid."}},
    {SPELL_CALL_WOLF, 7, KIND_GREY_WOLF, ROLL, 3, EVIL, {"You fail, and", "sigh dismally."},
     {"A ravening wolf", "glares all around."}},
    {SPELL_CALL_SOMETHING, 13, KIND_UNKNOWN_BEAST, MUTANT, 3, 0,
     {"Your complex spell", "fails utterly."},
     {"A strange mutant", "gibbers and raves."}},
    {SPELL_CALL_GRYPHON, 14, KIND_GRYPHON, ROLL, 6, GOOD, {"The gryphons", "ignore you."},
     {"A huge gryphon", "answers your call."}},
    {SPELL_CALL_MANTICORE, 14, KIND_MANTICORE, ROLL, 5, EVIL,
     {"You hear a horrid", "double laugh."},
     {"A malicious", "manticore comes."}},
    {SPELL_CALL_CENTAUR, 14, KIND_CENTAUR, ROLL, 5, GOOD, {"No centaur", "will help you."},
     {"An armed centaur,", "gallops up."}},
    {SPELL_CALL_EAGLE, 14, KIND_BALD_EAGLE, ROLL, 4, GOOD, {"High above, the", "eagles mock you"},
     {"A noble eagle", "comes to your aid."}},
    {SPELL_CALL_GIANT, 14, KIND_MIGHTY_GIANT, ROLL, 4, GOOD,
     {"The giants are", "wholly disdainful."},
     {"Clumsily, a giant", "takes up its post."}},
    {SPELL_CALL_SALAMANDER, 14, KIND_SALAMANDER, ROLL, 5, GOOD, {"You feel a chill.", nullptr},
     {"Boiling and hissing,", "a salamander comes."}},
    {SPELL_CALL_ZOMBIE, 14, KIND_ZOMBIE, ROLL, 1, EVIL, {"No rotting flesh", "rises for you."},
     {"A stinking zombie", "staggers up to you."}},
    {SPELL_CALL_HYDRA, 14, KIND_HYDRA, ROLL, 4, EVIL, {"Hissing laughter", "mocks your call."},
     {"In a cloud of venom", "a hydra appears!"}},
};

const Summons* findsummons(int which) {
  for (const Summons& e : summonses)
    if (e.spell == which) return &e;
  return nullptr;
}

// Gives true when the summons fails. A ROLL entry moves the player's luck each time it is asked,
// so this should be called once per cast.
bool fails(const Summons& e) {
  switch (e.test) {
    case ROLL:
      return calcspell(e.difficulty, e.align) != 0;
    case NEVER:
      return false;
    case HOUND:
      // Up to two kills are forgiven; from the third on the hound refuses every time, with no
      // chance involved.
      return kills[curpla] > 2;
    case MUTANT:
      // 0, 1 and 2 out of 0..7 are failures. The player's alignment and luck play no part.
      return random(8) < 3;
  }
  return false;
}

// Why no creature can come to (x, y): the square is off the board or taken, or the caster's
// table is full. Null when it can come.
using Refusal = void (*)(int y);
// Gives the function that writes the refusal, and the caller picks the row to call it with. The
// edge is tested first because occupant() gives null off the board as well, which would make such
// a square look free. Nothing is changed here: room is asked for, but no slot is taken.
Refusal refusal(int x, int y) {
  if (!on_board(x, y)) return sayoffboard;
  if (occupant(x, y)) return sayoccupied;
  if (!roomfor(curpla)) return saynoroom;
  return nullptr;
}

// The wandering summons may place a creature on a square of the board that is free and no
// wall, while the table has room.
bool canwanderto(int x, int y) {
  // on_board() must come first, since it guards the indexing of sq further along the chain.
  return on_board(x, y) && !occupant(x, y) && sq[x][y].land != LAND_WALL && roomfor(curpla);
}

}  // namespace

bool summonsfacts(int which, uint8_t& kind, int& difficulty, int& side) {
  const Summons* e = findsummons(which);
  // The three results are left untouched when the spell is not in the table.
  if (!e) return false;
  kind = e->kind;
  // Only the two tests that go by chance show their digit; NEVER and HOUND show 0.
  difficulty = e->test == ROLL || e->test == MUTANT ? e->difficulty : 0;
  side = e->align;
  return true;
}

void mirrorspell(int8_t tgx, int8_t tgy) {
  setcolor(7);
  // With a refusal ruled out, the table is known to have room, so the slot passed to create()
  // below is a valid one.
  if (Refusal no = refusal(tgx, tgy)) {
    no(380);
    lowbip(2);
    return;
  }
  create(int8_t(curpla), takeslot(curpla), WIZARD, STATUS_ILLUSION, tgx, tgy);
  foom(tgx, tgy);
  // Set again, as the animation may have left another colour behind.
  setcolor(7);
  spelllines(380, "You are no longer", "unique!");
  tripbip(10);
}

int summons_colour(int which) {
  const Summons* e = findsummons(which);
  return e ? e->colour : 7;
}

void summoncreature(int which, int real, int st, int8_t tgx, int8_t tgy) {
  const Summons* e = findsummons(which);
  if (!e) return;
  setcolor(e->colour);
  // Tested before the success roll, so a blocked square costs the spell but does not move the
  // player's luck.
  if (Refusal no = refusal(tgx, tgy)) {
    eraseband(400, 410);
    no(400);
    lowbip(2);
    return;
  }
  const int row = which == SPELL_CALL_SOMETHING ? 410 : 400;  // the mutant's lines sit lower
  // An illusion skips the test altogether: it cannot fail, and calcspell() is not called, so luck
  // stays as it was.
  if (real && fails(*e)) {
    if (which != SPELL_CALL_SOMETHING) eraseband(400, 410);
    spelltext(row, e->fail[0]);
    if (e->fail[1]) spelltext(row + 10, e->fail[1]);
    lowbip(2);
    return;
  }
  // The slot is taken last, once nothing can fail any more, because a slot taken and left unfilled
  // would break the rule of takeslot().
  create(int8_t(curpla), takeslot(curpla), e->kind, int8_t(st), tgx, tgy);
  foom(tgx, tgy);
  eraseband(400, 410);
  setcolor(e->colour);
  spelllines(row, e->win[0], e->win[1]);
  tripbip(10);
}

void callminions(int st) {
  setcolor(9);
  spelltext(400, "You call for aid!");
  // The walk starts at the caster and each step goes on from the last, so creatures can end up as
  // far as five squares away. Steps of +1, 0, +1, +1, 0 from x = 10 end at 13. Plain ints let it
  // stray over the edge and come back.
  int x = mon[curpla][curmon].x, y = mon[curpla][curmon].y;
  for (int attempt = 0; attempt < 5; ++attempt) {
    x += random(3) - 1;
    y += random(3) - 1;
    const int r = random(3);
    // An attempt on a bad square is lost, not repeated, but its step still counts for the next
    // one. A first step of (0, 0) always fails, as the caster stands there.
    if (!canwanderto(x, y)) continue;
    // r is 0 one time in three, so kind 2 comes twice as often as kind 5. canwanderto() has just
    // confirmed the room that takeslot() needs.
    create(int8_t(curpla), takeslot(curpla), r ? 2 : 5, int8_t(st), int8_t(x), int8_t(y));
    foom(x, y);
    // Kept within the bounds that creating a creature keeps.
    alignment[curpla] = int16_t(std::max(alignment[curpla] - 20, -299));
  }
  drawmap(int8_t(curx), int8_t(cury));
  eraseband(400, 410);
  setcolor(9);
  spelllines(410, "Your men are ready!", "You feel proud.");
  tripbip(10);
}

void summonspell(int st) {
  int attempts = 2;
  // The scan covers the slots used so far, and the second bound keeps it inside the table whatever
  // the counter says. Several sidhes bring no more than one does.
  for (int i = 0; i < moncounter[curpla] && i < CREATURE_SLOTS; ++i)
    if (mon[curpla][i].id == KIND_LEPRECHAUN) attempts = 4;  // a sidhe brings luck, alive or not
  if (attempts == 4) {
    setcolor(11);
    spelltext(390, "Your sidhe smiles...");
  }
  setcolor(9);
  spelltext(400, "You summon...");
  int x = mon[curpla][curmon].x, y = mon[curpla][curmon].y;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    x += random(3) - 1;
    y += random(3) - 1;
    // Gives 1 to 10, each equally likely. It is drawn before the square is tested, so a lost
    // attempt uses the same three random numbers as one that goes on to create().
    const int kind = random(10) + 1;
    // A red dragon is not replaced by another draw; the attempt is simply lost. Both attempts can
    // go this way, and the closing lines are written all the same.
    if (kind == KIND_RED_DRAGON || !canwanderto(x, y)) continue;  // never a red dragon
    create(int8_t(curpla), takeslot(curpla), uint8_t(kind), int8_t(st), int8_t(x), int8_t(y));
    foom(x, y);
  }
  drawmap(int8_t(curx), int8_t(cury));
  eraseband(400, 410);
  setcolor(9);
  spelllines(410, "..and trust to", "luck.");
  tripbip(10);
}

void summonnema(int st) {
  setcolor(14);
  spelltext(400, "Ooh! A nema!");
  // The draws stay within 0..width - 1 and 0..height - 1, so no test of the edge is needed.
  const int8_t x = int8_t(random(width));
  const int8_t y = int8_t(random(height));
  // There is one draw only: a taken square loses the spell, and no second place is tried.
  if (occupant(x, y)) {
    spelllines(410, "The nema finds her", "spot taken. Huff!");
    lowbip(2);
    return;
  }
  if (!roomfor(curpla)) {
    saynoroom(410);
    lowbip(2);
    return;
  }
  // Unlike the other summons, no animation or change of view follows, and the message does not
  // tell the square.
  create(int8_t(curpla), takeslot(curpla), KIND_NEMA, int8_t(st), x, y);
  spelllines(410, "A nema has arrived", "somewhere nearby...");
  tripbip(12);
}

}  // namespace vonde
