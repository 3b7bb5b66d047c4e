// An action turned into the keys, pointer moves and clicks a person would give, each with the
// prompt the game shows when it takes it.
#pragma once

#include <vector>

#include "ai/brain.h"
#include "core/seats.h"

namespace vonde::ai {

struct Step {
  enum Kind : uint8_t { KEY, MOVE, CLICK, RCLICK } kind = KEY;
  Prompt expect = Prompt::COMMAND;
  int key = 0;
  int x = 0, y = 0;  // screen pixels
};

// How a spell's target is chosen once the book is clicked.
enum class Target : uint8_t {
  NONE,            // none: the spell works at once
  ADJACENT,        // a keypad direction beside the caster (the summons)
  AIM,             // aimed like a shot (the missiles)
  SQUARE,          // one square, chosen with clicks and a key
  SIX_SQUARES,     // six squares, each chosen from the caster (the plantings)
  TWO_SQUARES,     // a creature, then where it goes, chosen from it (Teleport)
  ROW_AND_SQUARE,  // a row of the book, then a creature (Gift)
};
Target target_of(int spell);

std::vector<Step> plan_of(const View& v, const Action& a);

// Clicks that bring the view from centre (cx, cy) to the square (tx, ty), seven squares at
// most at a time, as the view's edge allows.
void clicks_to(std::vector<Step>& out, Prompt expect, int cx, int cy, int tx, int ty);

}  // namespace vonde::ai
