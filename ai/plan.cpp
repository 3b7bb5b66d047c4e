#include "ai/plan.h"

#include <algorithm>

#include "spells/spell_book.h"
#include "spells/spell_effects.h"
#include "spells/spell_list.h"

namespace vonde::ai {

namespace {

constexpr int VIEW_REACH = 7;  // squares from the view's centre to its edge
constexpr int BOOK_X = 560;

Step key(Prompt expect, int k) {
  Step s;
  s.kind = Step::KEY;
  s.expect = expect;
  s.key = k;
  return s;
}

}  // namespace

void clicks_to(std::vector<Step>& out, Prompt expect, int cx, int cy, int tx, int ty) {
  while (cx != tx || cy != ty) {
    const int dx = std::clamp(tx - cx, -VIEW_REACH, VIEW_REACH);
    const int dy = std::clamp(ty - cy, -VIEW_REACH, VIEW_REACH);
    Step s;
    s.kind = Step::CLICK;
    s.expect = expect;
    s.x = (dx + VIEW_REACH) * 32 + 16;
    s.y = (dy + VIEW_REACH) * 32 + 16;
    out.push_back(s);
    cx += dx;
    cy += dy;
  }
}

std::vector<Step> plan_of(const View& v, const Action& a) {
  std::vector<Step> out;
  const Piece& me = v.self();
  switch (a.kind) {
    case Action::END:
      out.push_back(key(Prompt::COMMAND, ' '));
      break;
    case Action::WALK:
      out.push_back(key(Prompt::COMMAND, a.key));
      break;
    case Action::FLY:
      out.push_back(key(Prompt::COMMAND, 't'));
      clicks_to(out, Prompt::SQUARE, me.x, me.y, a.x, a.y);
      out.push_back(key(Prompt::SQUARE, ' '));
      break;
    case Action::SHOOT:
      out.push_back(key(Prompt::COMMAND, 'f'));
      clicks_to(out, Prompt::AIM, me.x, me.y, a.x, a.y);
      out.push_back(key(Prompt::AIM, ' '));
      break;
    case Action::CAST: {
      out.push_back(key(Prompt::COMMAND, 's'));
      // The row is read where the pointer was one pass before the press.
      Step move;
      move.kind = Step::MOVE;
      move.expect = Prompt::SPELL_ROW;
      move.x = BOOK_X;
      move.y = list_top(v.book_size) + ROW * a.row + ROW / 2;
      out.push_back(move);
      Step press = move;
      press.kind = a.real ? Step::CLICK : Step::RCLICK;
      out.push_back(press);
      uint8_t kind;
      int difficulty, side;
      if (summonsfacts(a.spell, kind, difficulty, side)) {
        out.push_back(key(Prompt::ADJACENT, a.dir));
      } else if (a.spell == SPELL_FIREBALL || a.spell == SPELL_MAGIC_ARROW ||
                 a.spell == SPELL_PSIONIC_RAY) {
        clicks_to(out, Prompt::AIM, me.x, me.y, a.x, a.y);
        out.push_back(key(Prompt::AIM, ' '));
      } else if (a.spell == SPELL_STRENGTH || a.spell == SPELL_HEROISM ||
                 a.spell == SPELL_WEAKNESS || a.spell == SPELL_SHIELD || a.spell == SPELL_TRUE_SIGHT) {
        clicks_to(out, Prompt::SQUARE, me.x, me.y, a.x, a.y);
        out.push_back(key(Prompt::SQUARE, ' '));
      }
      break;
    }
  }
  return out;
}

}  // namespace vonde::ai
