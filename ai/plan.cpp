/*
 * Builds the whole input script for one decided action before any of it is sent. plan_of starts
 * with the command key and then answers the prompts that follow. For a cast, target_of sorts the
 * spell by how its target is picked, which settles the end of the script, and clicks_to supplies
 * the pointer part wherever a square is chosen. Each step names the prompt it answers, and the
 * computer sends it only while that prompt is showing, so the order here must match the order in
 * which the game asks.
 */
#include "ai/plan.h"

#include <algorithm>

#include "spells/spell_book.h"
#include "spells/spell_effects.h"
#include "spells/spell_list.h"
#include "spells/spell_numbers.h"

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

Target target_of(int spell) {
  uint8_t kind;
  int difficulty, side;
  // Summons are recognised by this call, so the switch need not list them; the three values it
  // fills in are not used here.
  if (summonsfacts(spell, kind, difficulty, side)) return Target::ADJACENT;
  switch (spell) {
    case SPELL_FIREBALL:
    case SPELL_MAGIC_ARROW:
    case SPELL_PSIONIC_RAY: return Target::AIM;
    case SPELL_STRENGTH:
    case SPELL_HEROISM:
    case SPELL_RAISE_DEAD:
    case SPELL_CREATE_FOREST:
    case SPELL_BLAST:
    case SPELL_CHARM:
    case SPELL_WEAKNESS:
    case SPELL_HASTE:
    case SPELL_FLY:
    case SPELL_SHIELD:
    case SPELL_SHOCKWAVE:
    case SPELL_CLONE:
    case SPELL_EARTHQUAKE:
    case SPELL_CURSE:
    case SPELL_BLESS:
    case SPELL_TRUE_SIGHT: return Target::SQUARE;
    case SPELL_CREATE_TREES:
    case SPELL_CREATE_WALLS:
    case SPELL_CREATE_GRASS:
    case SPELL_CREATE_MIRKWOOD: return Target::SIX_SQUARES;
    case SPELL_TELEPORT: return Target::TWO_SQUARES;
    case SPELL_GIFT: return Target::ROW_AND_SQUARE;
    // A spell missing from the lists above gets no target steps: its plan ends with the click in
    // the book.
    default: return Target::NONE;
  }
}

void clicks_to(std::vector<Step>& out, Prompt expect, int cx, int cy, int tx, int ty) {
  // Each click moves the centre, so the next offset counts from there: a target 17 squares to the
  // right takes clicks of 7, 7 and 3. A target already at the centre adds no click, and the
  // caller's key alone chooses it.
  while (cx != tx || cy != ty) {
    const int dx = std::clamp(tx - cx, -VIEW_REACH, VIEW_REACH);
    const int dy = std::clamp(ty - cy, -VIEW_REACH, VIEW_REACH);
    Step s;
    s.kind = Step::CLICK;
    s.expect = expect;
    // Squares are 32 pixels wide and 16 reaches the middle of one: dx of -7, 0 and 7 give x = 16,
    // 240 and 464.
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
      // Half a row is added to point at the row's middle. Rows count from 0, and the list's top
      // depends on the book's size.
      move.y = list_top(v.book_size) + ROW * a.row + ROW / 2;
      out.push_back(move);
      Step press = move;
      press.kind = a.real ? Step::CLICK : Step::RCLICK;
      out.push_back(press);
      // A square chosen with clicks that count from (fx, fy), then a key.
      auto square = [&out](int fx, int fy, int tx, int ty) {
        clicks_to(out, Prompt::SQUARE, fx, fy, tx, ty);
        out.push_back(key(Prompt::SQUARE, ' '));
      };
      switch (target_of(a.spell)) {
        case Target::ADJACENT: out.push_back(key(Prompt::ADJACENT, a.dir)); break;
        case Target::AIM:
          clicks_to(out, Prompt::AIM, me.x, me.y, a.x, a.y);
          out.push_back(key(Prompt::AIM, ' '));
          break;
        case Target::SQUARE: square(me.x, me.y, a.x, a.y); break;
        case Target::SIX_SQUARES:
          // Each choice after a planting starts from the caster again.
          for (size_t i = 0; i < a.px.size(); ++i) square(me.x, me.y, a.px[i], a.py[i]);
          break;
        case Target::TWO_SQUARES:
          // "To where?" counts from the creature chosen first.
          square(me.x, me.y, a.x, a.y);
          square(a.x, a.y, a.x2, a.y2);
          break;
        case Target::ROW_AND_SQUARE: {
          Step row = move;
          // The default given of -1 would point above the first row, so a Gift must set it. The
          // copied step keeps the book's column and prompt.
          row.y = list_top(v.book_size) + ROW * a.given + ROW / 2;
          out.push_back(row);
          // This is a left click whatever a.real says, because the gift's list does not read the
          // right button.
          row.kind = Step::CLICK;
          out.push_back(row);
          square(me.x, me.y, a.x, a.y);
          break;
        }
        case Target::NONE: break;
      }
      break;
    }
  }
  return out;
}

}  // namespace vonde::ai
