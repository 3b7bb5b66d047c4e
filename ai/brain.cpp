#include "ai/brain.h"

#include "ai/plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/shared.h"
#include "creatures/catalogue.h"
#include "play/line_walk.h"
#include "screen/panel.h"
#include "spells/spell_book.h"
#include "spells/spell_effects.h"

namespace vonde::ai {

namespace {

// The eight neighbours, paired by index, row by row from the smallest y. The scans compare
// strictly, so among equal squares the one earlier in this order wins; reordering the tables
// changes the computer's play.
constexpr int DX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int DY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
// Added to a piece's defence before the odds are worked out: the first against blows in an orb,
// the second against shots in an orb, the third when the target's immunity matches the kind of
// shot.
constexpr int ORB_DEFENCE = 26, ORB_SHOT_DEFENCE = 10, IMMUNE_BONUS = 10;
// Marks a square the search has not reached and starts the searches for a minimum, so it must stay
// above any real distance on the board.
constexpr int FAR = 1 << 20;
constexpr double WIZARD_WORTH = 200;
// From this round on a wizard with no summons left goes out to fight: games end.
constexpr int LATE_ROUND = 60;

// Distance in king's moves, where a diagonal counts as one: from (0,0) to (3,1) it is 3. Walking
// is measured with this, flying and shooting with range().
int steps(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

// A creature's strength rating as its values show it.
double power_of(const Piece& p) {
  // Attack 4, defence 4 and 2 moves give 16, and 31 after the constant below; a flyer of the same
  // values gets 36. The constant keeps a creature without moves from being worth nothing.
  double pow = double(p.attack + p.defend) * p.moves;
  if (p.shots) pow += p.range / 3 + 5;
  if (p.fly) pow += 5;
  return pow + 15;
}

// Goes by looks, not by slot, so anything that looks like a wizard is rated as one.
double worth(const Piece& p) { return p.looks_wizard ? WIZARD_WORTH : power_of(p); }

struct Mind {
  const View& v;
  Seat strength;
  const Memory& memory;
  Dice& dice;
  const Piece& me;

  bool enemy(const Piece& p) const { return p.alive && p.side != v.me; }

  // An undead target can be hurt only if the striker is undead too or the view's own_undead is
  // set.
  bool can_harm(const Piece& t) const { return !t.undead || me.undead || v.own_undead; }

  int melee_defence(const Piece& t) const {
    return t.defend + (v.land[t.x][t.y] == LAND_ORB ? ORB_DEFENCE : 0);
  }
  // Zero for a piece that is dead, on the own side or out of reach of this attacker's kind, so
  // callers can multiply by it without checking first.
  double melee_odds(const Piece& t) const {
    return enemy(t) && can_harm(t) ? blow_odds(me.attack, melee_defence(t)) : 0;
  }
  // Kind 3 strikes with attack 6. Against defence 4 that gives 9/13 x 2/3, about 0.46; if the
  // target is immune to kind 3 its defence becomes 14 and the odds fall to about 0.11.
  double shot_odds(int kind, const Piece& t) const {
    if (!enemy(t) || kind < 1 || kind > 3) return 0;
    if (v.land[t.x][t.y] == LAND_TREES) return 0;  // the tree takes the shot
    int d = t.defend + (t.immunities == kind ? IMMUNE_BONUS : 0) +
            (v.land[t.x][t.y] == LAND_ORB ? ORB_SHOT_DEFENCE : 0);
    return blow_odds(2 * kind, d);
  }

  bool is_wizard_slot() const { return v.slot == 0; }
  bool novice_seat() const { return strength == Seat::NOVICE; }

  // Looks at all sides, the own one included. A creature that can neither move nor shoot does not
  // count, since it cannot carry the fight on.
  bool only_wizards_left() const {
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p])
        if (t.alive && !t.looks_wizard && (t.moves || t.shots)) return false;
    return true;
  }

  bool summons_left() const {
    uint8_t kind;
    int difficulty, side;
    for (int i = 0; i < v.book_size; ++i)
      if (summonsfacts(v.book[i], kind, difficulty, side) || v.book[i] == SPELL_CALL_MINIONS ||
          v.book[i] == SPELL_SUMMON)
        return true;
    return false;
  }

  // Unlike only_wizards_left, this counts creatures that cannot move or shoot, and leaves out the
  // own side.
  bool enemy_creatures() const {
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p])
        if (enemy(t) && !t.looks_wizard) return true;
    return false;
  }

  // Beside mirkwoods, which devour between rounds (trees and an orb's centre are safe), or
  // beside raging fires, which throw sparks.
  bool hazard(int x, int y) const {
    const uint8_t here = v.land[x][y];
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        if (!v.on_board(x + dx, y + dy)) continue;
        const uint8_t land = v.land[x + dx][y + dy];
        if (land == LAND_MIRKWOODS && here != LAND_TREES && here != LAND_ORB) return true;
        if (land == LAND_FIRES && here < LAND_ORB) return true;
      }
    return false;
  }

  bool in_wood(const Piece& t) const {
    const uint8_t land = v.land[t.x][t.y];
    return (land == LAND_TREES && v.whose[t.x][t.y] != v.me) || land == LAND_MIRKWOODS;
  }

  bool creature_near(int reach) const {
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p])
        if (enemy(t) && !t.looks_wizard && range(t.x, t.y, me.x, me.y) <= reach) return true;
    return false;
  }

  // An own orb's centre, where the wizard is hard to hurt.
  bool own_orb(int& ox, int& oy) const {
    for (int x = 0; x < v.width; ++x)
      for (int y = 0; y < v.height; ++y)
        if (v.land[x][y] == LAND_ORB && v.whose[x][y] == v.me) {
          ox = x, oy = y;
          return true;
        }
    return false;
  }

  // What a step of the walker onto (x, y) does: 0 nothing, 1 a move, 2 an attack. `later`:
  // as it would be with the moves of a whole turn (tall grass wants two).
  int step_kind(int x, int y, bool later = false) const {
    if (!v.on_board(x, y)) return 0;
    const uint8_t land = v.land[x][y];
    if (fire_land(land) || land == LAND_WALL || land == LAND_MIRKWOODS) return 0;
    const Piece* o = v.at(x, y);
    if (land == LAND_ORB) {
      if (is_wizard_slot() && v.whose[x][y] == v.me && !o) return 1;
      if (v.whose[x][y] == v.me || !o) return 0;
    }
    if (land == LAND_TREES && v.whose[x][y] != v.me) return 0;
    if (o) return o->side != v.me ? 2 : 0;
    if (land == LAND_GRASS && v.moves <= 1 && !later) return 0;
    return 1;
  }

  // Squares a walker could pass, counted from the goal outwards.
  void distances(int gx, int gy, std::array<int, MAX_BOARD * MAX_BOARD>& d) const {
    d.fill(FAR);
    std::array<int, MAX_BOARD * MAX_BOARD> queue;
    int head = 0, tail = 0;
    d[gx * MAX_BOARD + gy] = 0;
    queue[tail++] = gx * MAX_BOARD + gy;
    while (head < tail) {
      const int c = queue[head++], cx = c / MAX_BOARD, cy = c % MAX_BOARD;
      for (int k = 0; k < 8; ++k) {
        const int nx = cx + DX[k], ny = cy + DY[k];
        if (!v.on_board(nx, ny) || d[nx * MAX_BOARD + ny] != FAR) continue;
        const bool start = nx == me.x && ny == me.y;
        if (!start && step_kind(nx, ny, true) != 1) continue;
        d[nx * MAX_BOARD + ny] = d[c] + 1;
        queue[tail++] = nx * MAX_BOARD + ny;
      }
    }
  }

  // One step toward (gx, gy): an attack when it is next to the walker, else along free squares.
  bool step_toward(int gx, int gy, Action& a) const {
    if (steps(me.x, me.y, gx, gy) == 1 && step_kind(gx, gy) != 0) {
      a = walk(gx - me.x, gy - me.y);
      return true;
    }
    std::array<int, MAX_BOARD * MAX_BOARD> d;
    distances(gx, gy, d);
    int best = d[me.x * MAX_BOARD + me.y], bk = -1;
    // A wizard keeps out of the mirkwoods' and the fires' reach, until it must go and fight.
    const bool careful = is_wizard_slot() && !hazard(me.x, me.y) && v.round < LATE_ROUND &&
                         !only_wizards_left();
    for (int k = 0; k < 8; ++k) {
      const int nx = me.x + DX[k], ny = me.y + DY[k];
      if (!v.on_board(nx, ny) || step_kind(nx, ny) != 1) continue;
      if (careful && hazard(nx, ny)) continue;
      const int dn = d[nx * MAX_BOARD + ny];
      if (dn < best) best = dn, bk = k;
    }
    if (bk < 0 && best == FAR) {
      // No way round: the nearest free square by distance, if it comes closer at all.
      int now = range(me.x, me.y, gx, gy);
      for (int k = 0; k < 8; ++k) {
        const int nx = me.x + DX[k], ny = me.y + DY[k];
        if (step_kind(nx, ny) != 1) continue;
        const int r = range(nx, ny, gx, gy);
        if (r < now) now = r, bk = k;
      }
    }
    if (bk < 0) return false;
    a = walk(DX[bk], DY[bk]);
    return true;
  }

  static Action walk(int dx, int dy) {
    Action a;
    a.kind = Action::WALK;
    a.key = digit_of(dx, dy);
    return a;
  }

  // Where a flyer may land: on the board, in reach, no wall, fire, wood or orb.
  bool may_land(int x, int y) const {
    if (!v.on_board(x, y) || range(x, y, me.x, me.y) > v.moves) return false;
    const uint8_t land = v.land[x][y];
    if (fire_land(land) || land == LAND_WALL || land == LAND_MIRKWOODS || land == LAND_ORB)
      return false;
    if (land == LAND_TREES && v.whose[x][y] != v.me) return false;
    return !v.at(x, y);
  }

  Action fly(int x, int y) const {
    Action a;
    a.kind = Action::FLY;
    a.x = x, a.y = y;
    return a;
  }

  // A flight onto `t` to strike it, or toward it as far as the moves reach.
  bool fly_toward(const Piece& t, Action& a) const {
    if (!me.fly || v.moves == 0) return false;
    // The target's square is not put through may_land, which refuses occupied squares: flying onto
    // the target is the attack. A target in a wood is only approached.
    if (range(t.x, t.y, me.x, me.y) <= v.moves && v.land[t.x][t.y] != LAND_TREES &&
        v.land[t.x][t.y] != LAND_MIRKWOODS) {
      a = fly(t.x, t.y);
      return true;
    }
    // Starting from the present distance means that a flight is made only if it ends closer to the
    // target.
    int best = range(me.x, me.y, t.x, t.y), bx = -1, by = -1;
    for (int x = me.x - v.moves; x <= me.x + v.moves; ++x)
      for (int y = me.y - v.moves; y <= me.y + v.moves; ++y) {
        if (!may_land(x, y)) continue;
        const int r = range(x, y, t.x, t.y);
        if (r < best) best = r, bx = x, by = y;
      }
    if (bx < 0) return false;
    a = fly(bx, by);
    return true;
  }

  // The target of a shot from (sx, sy) with range `reach` that is worth the most.
  const Piece* best_shot(int sx, int sy, int reach, int kind, double& value) const {
    const Piece* best = nullptr;
    value = 0;
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p]) {
        if (!enemy(t) || (t.x == sx && t.y == sy)) continue;
        // Shots and bolts reach seven squares at most, whatever range the shooter has. The cheap
        // distance test comes before the walk along the line.
        if (range(t.x, t.y, sx, sy) > std::min(reach, 7) || !in_sight(v, t.x, t.y, sx, sy)) continue;
        // Odds of zero never beat the starting value, so a null result means that no shot has any
        // chance, even with enemies in view.
        const double w = shot_odds(kind, t) * worth(t);
        if (w > value) value = w, best = &t;
      }
    return best;
  }

  const Piece* nearest_enemy() const {
    const Piece* best = nullptr;
    int bd = FAR;
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p]) {
        if (!enemy(t)) continue;
        const int d = range(me.x, me.y, t.x, t.y);
        if (d < bd) bd = d, best = &t;
      }
    return best;
  }

  // How likely the enemies that can reach (x, y) next turn are to strike down a piece with
  // defence `defend` standing there.
  double danger(int x, int y, int defend) const {
    const int d = defend + (v.land[x][y] == LAND_ORB ? ORB_DEFENCE : 0);
    // Multiplies the chances of surviving each attacker. Two enemies with odds of 0.4 each leave
    // 0.6 x 0.6 = 0.36, a danger of 0.64. Terrain and lines of sight on the way are not looked at.
    double safe = 1;
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p]) {
        if (!enemy(t)) continue;
        const int reach = t.fly ? range(t.x, t.y, x, y) : steps(t.x, t.y, x, y);
        // One square more than its moves, because an enemy that ends beside the square threatens
        // it. A piece that also shoots is counted a second time below.
        if (reach <= t.moves + 1) safe *= 1 - blow_odds(t.attack, d);
        if (t.shots && range(t.x, t.y, x, y) <= t.range)
          safe *= 1 - blow_odds(2 * t.fire, defend + (v.land[x][y] == LAND_ORB ? ORB_SHOT_DEFENCE : 0));
      }
    return 1 - safe;
  }

  // --- spells

  struct Choice {
    double value = 0;
    Action action;
  };

  // A free square beside the caster for a new creature, nearest to (gx, gy).
  int summons_digit(int gx, int gy) const {
    int best = FAR, digit = 0;
    for (int k = 0; k < 8; ++k) {
      const int x = me.x + DX[k], y = me.y + DY[k];
      if (!v.on_board(x, y) || v.at(x, y)) continue;
      const uint8_t land = v.land[x][y];
      if (land == LAND_WALL || fire_land(land) || land == LAND_MIRKWOODS) continue;
      const int r = range(x, y, gx, gy);
      if (r < best) best = r, digit = digit_of(DX[k], DY[k]);
    }
    return digit;
  }

  // Fills in what all spells share. The caller adds the target square or the direction.
  Action cast(int row, int spell, bool real) const {
    Action a;
    a.kind = Action::CAST;
    a.row = row;
    a.spell = spell;
    a.real = real;
    return a;
  }

  // --- the Master's book: terrain, removals, charms, teleports, area spells

  const Piece& home() const { return v.pieces[v.me][0]; }

  // What taking a creature off the board is worth to the player: an enemy's gain, an own loss.
  // The real enemy wizard (the first one) counts as a wizard, a mirror image as a small thing.
  double signed_worth(const Piece& t, bool wizards_too) const {
    if (!t.alive) return 0;
    double w;
    if (t.slot == 0) {
      if (!wizards_too) return 0;
      w = WIZARD_WORTH;
    } else {
      w = t.looks_wizard ? 30 : power_of(t);
    }
    return t.side == v.me ? -w : w;
  }

  // Sight as the aimed spells test it, with the squares already picked for a planting counted
  // as the wood or wall they will be by then.
  bool sight_past(int ax, int ay, int bx, int by, const Action& a, int picked) const {
    if (!in_sight(v, ax, ay, bx, by)) return false;
    if (picked == 0 || (ax == bx && ay == by)) return true;
    LineWalk walk(ax, ay, bx, by);
    for (int i = 0; i < walk.steps - 1; ++i) {
      walk.step();
      for (int k = 0; k < picked; ++k)
        if (walk.square_x() == a.px[k] && walk.square_y() == a.py[k]) return false;
    }
    return true;
  }

  // The worth of moving the alignment by `delta`: the summons left in the book get likelier.
  double alignment_worth(int delta) const {
    double gain = 0;
    const int to = std::clamp(v.alignment + delta, -300, 300);
    for (int i = 0; i < v.book_size; ++i) {
      uint8_t kind;
      int difficulty, side;
      if (!summonsfacts(v.book[i], kind, difficulty, side) || side == 0) continue;
      const monster m = kindvalues(kind);
      Piece k;
      k.attack = m.attack, k.defend = m.defend, k.moves = m.mmoves ? m.mmoves : 2;
      gain += power_of(k) * (summons_odds(difficulty, side, to) - summons_odds(difficulty, side, v.alignment));
    }
    return gain * 0.5;
  }

  // A strike that may slip to a neighbouring square: the hit with odds p, else one of the
  // nine squares around the target.
  double slipping_strike(int x, int y, double p, bool (Mind::*hit)(const Piece&) const) const {
    double near = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (const Piece* o = v.at(x + dx, y + dy); o && (this->*hit)(*o)) near += signed_worth(*o, false);
    const Piece* t = v.at(x, y);
    return p * (t && (this->*hit)(*t) ? signed_worth(*t, false) : 0) + (1 - p) * near / 9;
  }
  bool any_creature(const Piece& t) const { return t.alive && v.land[t.x][t.y] < LAND_ORB; }
  bool good_one(const Piece& t) const { return any_creature(t) && t.alignment == 1; }
  bool evil_one(const Piece& t) const { return any_creature(t) && t.alignment == -1; }

  // Spell s cast at the square of the piece it is worth the most at (`value` 0: not there).
  template <class Value>
  Choice best_at(int row, int s, Value value) const {
    Choice best;
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p])
        if (const double w = value(t); w > best.value) {
          best.value = w;
          best.action = cast(row, s, true);
          best.action.x = t.x, best.action.y = t.y;
        }
    return best;
  }

  // Blast, Curse or Bless at the enemy creature where it is worth the most.
  Choice removal(int row, int s) const {
    Choice best = best_at(row, s, [&](const Piece& t) {
      if (!enemy(t) || t.slot == 0) return 0.0;
      if (s == SPELL_BLAST) return slipping_strike(t.x, t.y, blow_odds(7, t.defend), &Mind::any_creature);
      return slipping_strike(t.x, t.y, 0.75, s == SPELL_CURSE ? &Mind::good_one : &Mind::evil_one);
    });
    if (best.value > 0 && s != SPELL_BLAST) best.value += alignment_worth(s == SPELL_CURSE ? -10 : 10);
    return best;
  }

  // Charm: the strongest enemy creature in sight changes sides four times in five.
  Choice charm(int row) const {
    return best_at(row, SPELL_CHARM, [&](const Piece& t) {
      // Retainers and archers are too loyal to be charmed.
      if (!enemy(t) || t.slot == 0 || t.id == KIND_LOYAL_RETAINER || t.id == KIND_ARCHER) return 0.0;
      return in_sight(v, me.x, me.y, t.x, t.y) ? 0.8 * 2 * signed_worth(t, false) : 0.0;
    });
  }

  // Clone: a copy of the strongest creature on the board, three times in four.
  Choice clone(int row) const {
    return best_at(row, SPELL_CLONE, [&](const Piece& t) {
      if (!t.alive || t.slot == 0 || t.looks_wizard) return 0.0;
      for (int dx = -2; dx <= 2; ++dx)  // the copy needs a free square near it
        for (int dy = -2; dy <= 2; ++dy)
          if (v.on_board(t.x + dx, t.y + dy) && !v.at(t.x + dx, t.y + dy)) return 0.75 * power_of(t) * 0.8;
      return 0.0;
    });
  }

  // Raise dead: an own shade stands up again.
  Choice raise(int row) const {
    return best_at(row, SPELL_RAISE_DEAD,
                   [&](const Piece& t) { return t.shade && t.side == v.me ? power_of(t) * 0.8 : 0.0; });
  }

  // A square a teleported creature may go to.
  bool free_ground(int x, int y) const {
    if (!v.on_board(x, y) || v.at(x, y)) return false;
    const uint8_t land = v.land[x][y];
    if (fire_land(land) || land == LAND_WALL || land == LAND_MIRKWOODS) return false;
    if (land == LAND_TREES && v.whose[x][y] != v.me) return false;
    return land != LAND_ORB || v.whose[x][y] == v.me;
  }

  // Teleport: the wizard away from danger, or a strong creature beside the enemy wizard to
  // strike it this very turn.
  Choice teleport(int row, const Piece* focus) const {
    Choice best;
    if (!is_wizard_slot()) return best;
    auto take = [&](double value, const Piece& who, int x, int y) {
      if (value <= best.value) return;
      best.value = value;
      best.action = cast(row, SPELL_TELEPORT, true);
      best.action.x = who.x, best.action.y = who.y;
      best.action.x2 = x, best.action.y2 = y;
    };
    const double now = danger(me.x, me.y, me.defend);
    if (now > 0.25) {
      for (int x = 0; x < v.width; ++x)
        for (int y = 0; y < v.height; ++y)
          if (free_ground(x, y)) take((now - danger(x, y, me.defend)) * WIZARD_WORTH * 0.8, me, x, y);
    }
    if (focus && focus->alive && focus->slot == 0)
      for (const Piece& c : v.pieces[v.me]) {
        if (!c.alive || c.slot <= v.slot || c.looks_wizard || c.attack < 4) continue;
        if (steps(c.x, c.y, focus->x, focus->y) <= c.moves) continue;  // it gets there anyway
        const double odds = blow_odds(c.attack, focus->defend + (v.land[focus->x][focus->y] == LAND_ORB ? ORB_DEFENCE : 0));
        for (int k = 0; k < 8; ++k) {
          const int x = focus->x + DX[k], y = focus->y + DY[k];
          if (free_ground(x, y) && v.land[x][y] != LAND_ORB) take(odds * WIZARD_WORTH * 0.6, c, x, y);
        }
      }
    return best;
  }

  // The enemy walkers that could come at the wizard soon, and how likely they are to kill it.
  double walkers_threat() const {
    const Piece& h = home();
    const int d = h.defend + (v.land[h.x][h.y] == LAND_ORB ? ORB_DEFENCE : 0);
    double safe = 1;
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p])
        if (enemy(t) && !t.fly && t.moves && steps(t.x, t.y, h.x, h.y) <= t.moves + 3)
          safe *= 1 - blow_odds(t.attack, d);
    return 1 - safe;
  }

  // Walls or trees on the free squares round the wizard, those toward the enemies first.
  Choice block(int row, int s) const {
    Choice best;
    if (!is_wizard_slot()) return best;
    const double threat = walkers_threat();
    if (threat < 0.1) return best;
    Action a = cast(row, s, true);
    struct Spot { int x, y, d; };
    Spot spots[8];
    int n = 0, open = 0;
    for (int k = 0; k < 8; ++k) {
      const int x = me.x + DX[k], y = me.y + DY[k];
      if (!v.on_board(x, y)) continue;
      const uint8_t land = v.land[x][y];
      if (land == LAND_WALL || land == LAND_MIRKWOODS || fire_land(land)) continue;
      ++open;
      if (land >= LAND_ORB || v.at(x, y)) continue;  // an orb refuses plantings
      const Piece* t = nearest_enemy();
      spots[n++] = {x, y, t ? (x - t->x) * (x - t->x) + (y - t->y) * (y - t->y) : 0};
    }
    // Walls leave the wizard two ways out, so that it is never shut in for good.
    if (s == SPELL_CREATE_WALLS) n = std::min(n, open - 2);
    if (n <= 0) return best;
    for (int i = 1; i < n; ++i)  // nearest the enemy first
      for (int j = i; j > 0 && spots[j].d < spots[j - 1].d; --j) std::swap(spots[j], spots[j - 1]);
    for (int i = 0; i < 6; ++i) a.px[i] = int8_t(spots[std::min(i, n - 1)].x), a.py[i] = int8_t(spots[std::min(i, n - 1)].y);
    const double shut = double(std::min(n, 6)) / open;
    best.value = threat * shut * WIZARD_WORTH * (s == SPELL_CREATE_WALLS ? 0.5 : 0.25);
    if (s == SPELL_CREATE_TREES) best.value += alignment_worth(30);
    best.action = a;
    return best;
  }

  // Mirkwood where enemies stand and around them: it devours them from the next round on.
  Choice mirkwood(int row) const {
    Choice best;
    Action a = cast(row, SPELL_CREATE_MIRKWOOD, true);
    double total = 0;
    int picked = 0;
    while (picked < 6) {
      double bv = 0;
      int bx = -1, by = -1;
      for (int x = std::max(0, me.x - 6); x <= std::min(v.width - 1, me.x + 6); ++x)
        for (int y = std::max(0, me.y - 6); y <= std::min(v.height - 1, me.y + 6); ++y) {
          const uint8_t land = v.land[x][y];
          if (land >= LAND_ORB || land == LAND_MIRKWOODS || land == LAND_WALL) continue;
          if (range(x, y, me.x, me.y) > 6) continue;
          bool taken = false;
          for (int k = 0; k < picked; ++k) taken |= a.px[k] == x && a.py[k] == y;
          if (taken) continue;
          double value = 0;
          for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
              const Piece* o = v.at(x + dx, y + dy);
              if (!o || !o->alive || v.land[o->x][o->y] == LAND_TREES || v.land[o->x][o->y] == LAND_ORB) continue;
              // A wizard keeps its place; a creature most likely walks on.
              value += signed_worth(*o, true) * blow_odds(3, o->defend) * (o->slot == 0 ? 0.5 : 0.15);
            }
          if (value > bv && sight_past(x, y, me.x, me.y, a, picked)) bv = value, bx = x, by = y;
        }
      if (bx < 0) break;
      a.px[picked] = int8_t(bx), a.py[picked] = int8_t(by);
      total += bv;
      ++picked;
    }
    if (picked == 0) return best;
    for (int i = picked; i < 6; ++i) a.px[i] = a.px[picked - 1], a.py[i] = a.py[picked - 1];
    best.value = total + alignment_worth(-30);
    best.action = a;
    return best;
  }

  // Create forest round the wizard: cover from shots, and a better side for good summons.
  Choice forest(int row) const {
    Choice best;
    if (!is_wizard_slot()) return best;
    best.value = alignment_worth(40) + 10 * danger(me.x, me.y, me.defend);
    best.action = cast(row, SPELL_CREATE_FOREST, true);
    best.action.x = me.x, best.action.y = me.y;
    return best;
  }

  // Swarm (round the caster, wizards too), Mana storm (wider, wizards spared), Earthquake
  // (round a square within four, one in two) and Shockwave (a line of eight).
  Choice area(int row, int s) const {
    Choice best;
    auto sum = [&](int x0, int y0, int r, double p, bool wizards) {
      double value = 0;
      for (int x = x0 - r; x <= x0 + r; ++x)
        for (int y = y0 - r; y <= y0 + r; ++y) {
          if (x == me.x && y == me.y) continue;
          if (const Piece* o = v.at(x, y); o && o->alive)
            value += signed_worth(*o, wizards) * (p < 0 ? blow_odds(6, o->defend) : p) *
                     (s == SPELL_EARTHQUAKE && v.land[x][y] >= LAND_ORB ? 0 : 1);
        }
      return value;
    };
    Action a = cast(row, s, true);
    if (s == SPELL_SWARM) best.value = sum(me.x, me.y, 1, -1, true);
    if (s == SPELL_MANA_STORM) best.value = sum(me.x, me.y, 3, -1, false);
    if (s == SPELL_SWARM || s == SPELL_MANA_STORM) {
      best.action = a;
      return best;
    }
    for (int x = std::max(0, me.x - 8); x <= std::min(v.width - 1, me.x + 8); ++x)
      for (int y = std::max(0, me.y - 8); y <= std::min(v.height - 1, me.y + 8); ++y) {
        if (x == me.x && y == me.y) continue;
        double value = 0;
        if (s == SPELL_EARTHQUAKE) {
          if (range(x, y, me.x, me.y) > 4) continue;
          value = sum(x, y, 2, 0.5, false);
        } else {
          if (range(x, y, me.x, me.y) > 8) continue;
          LineWalk walk(me.x, me.y, x, y);
          for (int i = 0; i < walk.steps; ++i) {
            walk.step();
            const int wx = walk.square_x(), wy = walk.square_y();
            if (!v.on_board(wx, wy) || v.land[wx][wy] >= LAND_ORB) continue;
            if (const Piece* o = v.at(wx, wy)) value += signed_worth(*o, false);
          }
        }
        if (value > best.value) {
          best.value = value;
          best.action = a;
          best.action.x = x, best.action.y = y;
        }
      }
    return best;
  }

  // A fireball at empty tall grass beside enemies: it catches fire, rages from the round's end
  // and throws sparks at whoever stands beside it then, spreading through the grass.
  Choice burn(int row) const {
    Choice best;
    const int reach = std::min<int>(me.range, 7);
    for (int x = std::max(0, me.x - reach); x <= std::min(v.width - 1, me.x + reach); ++x)
      for (int y = std::max(0, me.y - reach); y <= std::min(v.height - 1, me.y + reach); ++y) {
        if (v.land[x][y] != LAND_GRASS || v.at(x, y) || range(x, y, me.x, me.y) > reach) continue;
        if (!in_sight(v, x, y, me.x, me.y)) continue;
        double value = 0;
        for (int dx = -2; dx <= 2; ++dx)
          for (int dy = -2; dy <= 2; ++dy) {
            const Piece* o = v.at(x + dx, y + dy);
            if (!o || !o->alive || v.land[o->x][o->y] >= LAND_ORB || o->immunities == 3) continue;
            const double w = signed_worth(*o, true) * blow_odds(3, o->defend);
            // Beside the fire: it may still be there at the round's end; further off, the
            // fire may spread to it (a risk counted for the own side only).
            if (std::abs(dx) <= 1 && std::abs(dy) <= 1) value += w * (o->slot == 0 ? 0.5 : 0.25);
            else if (o->side == v.me) value += w * 0.2;
          }
        if (value > best.value) {
          best.value = value;
          best.action = cast(row, SPELL_FIREBALL, true);
          best.action.x = x, best.action.y = y;
        }
      }
    return best;
  }

  // Spells a creature can use as well as the wizard, wherever it stands.
  static bool gift_fits(int s) {
    uint8_t kind;
    int difficulty, side;
    return summonsfacts(s, kind, difficulty, side) || s == SPELL_CALL_MINIONS || s == SPELL_SUMMON ||
           s == SPELL_BLAST || s == SPELL_CURSE || s == SPELL_BLESS || s == SPELL_CHARM ||
           s == SPELL_CLONE;
  }

  // Gift: the best other spell of the book copied into an own creature's, to be cast again.
  Choice gift(int row, double best_other, int best_row) const {
    Choice best;
    if (best_row < 0 || best_other <= 0) return best;
    for (const Piece& c : v.pieces[v.me]) {
      if (!c.alive || c.slot == 0 || c.looks_wizard || c.slot <= v.slot) continue;
      best.value = best_other * 0.5;
      best.action = cast(row, SPELL_GIFT, true);
      best.action.x = c.x, best.action.y = c.y;
      best.action.given = best_row;
      break;
    }
    return best;
  }

  // The Master's choice for a spell no other strength casts; nothing for the rest.
  Choice master_spell(int row, int s, const Piece* focus) const {
    switch (s) {
      case SPELL_BLAST:
      case SPELL_CURSE:
      case SPELL_BLESS: return removal(row, s);
      case SPELL_CHARM: return charm(row);
      case SPELL_CLONE: return clone(row);
      case SPELL_RAISE_DEAD: return raise(row);
      case SPELL_TELEPORT: return teleport(row, focus);
      case SPELL_CREATE_WALLS:
      case SPELL_CREATE_TREES: return block(row, s);
      case SPELL_CREATE_MIRKWOOD: return mirkwood(row);
      case SPELL_CREATE_FOREST: return forest(row);
      case SPELL_SWARM:
      case SPELL_MANA_STORM:
      case SPELL_EARTHQUAKE:
      case SPELL_SHOCKWAVE: return area(row, s);
      default: return {};
    }
  }


  // The most suspicious enemy creature in view of the caster, and what unmasking it is worth.
  const Piece* suspect(double& value) const {
    const Piece* best = nullptr;
    value = 0;
    const Piece& home = v.pieces[v.me][0];
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p]) {
        // Wizards and creatures that a gaze has already shown to be real are not worth another
        // one.
        if (!enemy(t) || t.looks_wizard || t.slot == 0 || memory.real[p][t.slot]) continue;
        if (range(t.x, t.y, me.x, me.y) > 7) continue;
        // A strong creature is dear to call for real, so more often false.
        const double strong = std::min(1.0, power_of(t) / 60.0);
        // With nothing seen yet false_odds is 1/3. A creature of power 60 gets 1/3 x 1.5 = 0.5,
        // and four steps from the home wizard it scores 0.5 x 60 x (0.5 + 0.5) = 30.
        const double odds = std::min(0.95, memory.false_odds(p) * (0.5 + strong));
        const double near = 1.0 / (1 + steps(t.x, t.y, home.x, home.y) / 4.0);
        const double w = odds * power_of(t) * (0.5 + near);
        if (w > value) value = w, best = &t;
      }
    return best;
  }

  Choice best_spell(const Piece* focus) const {
    Choice best;
    if (!v.may_cast) return best;
    const bool novice = strength == Seat::NOVICE;
    const int gx = focus ? focus->x : me.x, gy = focus ? focus->y : me.y;
    const double threat = danger(me.x, me.y, me.defend);
    int gift_row = -1;
    for (int row = 0; row < v.book_size; ++row) {
      const int s = v.book[row];
      Choice c;
      uint8_t kind;
      int difficulty, side;
      if (summonsfacts(s, kind, difficulty, side)) {
        const int digit = summons_digit(gx, gy);
        if (!digit) continue;
        Piece k;
        const monster m = kindvalues(kind);
        k.attack = m.attack, k.defend = m.defend, k.moves = m.mmoves ? m.mmoves : 2;
        k.shots = m.mshots, k.range = m.range, k.fly = m.fly;
        const double p = summons_odds(difficulty, side, v.alignment);
        const double pw = power_of(k);
        bool real = true;
        double value = pw * p;
        if (!novice && pw * (strength == Seat::MASTER ? 0.7 : 0.8) > value) {
          real = false;
          value = pw * (strength == Seat::MASTER ? 0.7 : 0.8);
        }
        c.value = value;
        c.action = cast(row, s, real);
        c.action.dir = digit;
      } else if (s == SPELL_FIREBALL || s == SPELL_MAGIC_ARROW || s == SPELL_PSIONIC_RAY) {
        const int kind = s == SPELL_FIREBALL ? 3 : s == SPELL_MAGIC_ARROW ? 1 : 2;  // of the shot
        double value;
        const Piece* t = best_shot(me.x, me.y, me.range, kind, value);
        if (t) {
          c.value = value;
          c.action = cast(row, s, true);
          c.action.x = t->x, c.action.y = t->y;
        }
        if (strength == Seat::MASTER && s == SPELL_FIREBALL)
          if (Choice b = burn(row); b.value > c.value) c = b;
        if (c.value <= 0) continue;
      } else if (s == SPELL_CALL_MINIONS || s == SPELL_SUMMON) {
        c.value = s == SPELL_CALL_MINIONS ? 45 : 30;
        c.action = cast(row, s, true);
      } else if (!novice && (s == SPELL_SHIELD || s == SPELL_STRENGTH || s == SPELL_HEROISM) &&
                 is_wizard_slot()) {
        c.value = 8 + threat * (s == SPELL_HEROISM ? 90 : 60);
        c.action = cast(row, s, true);
        c.action.x = me.x, c.action.y = me.y;
      } else if (!novice && s == SPELL_WEAKNESS && focus &&
                 range(focus->x, focus->y, me.x, me.y) <= 14) {
        c.value = focus->looks_wizard ? 25 : power_of(*focus) * 0.3;
        c.action = cast(row, s, true);
        c.action.x = focus->x, c.action.y = focus->y;
      } else if (strength == Seat::MASTER && s == SPELL_TRUE_SIGHT) {
        double value;
        const Piece* t = suspect(value);
        if (!t) continue;
        c.value = value;
        c.action = cast(row, s, true);
        c.action.x = t->x, c.action.y = t->y;
      } else if (strength == Seat::MASTER && s == SPELL_GIFT) {
        gift_row = row;
        continue;
      } else if (strength == Seat::MASTER) {
        c = master_spell(row, s, focus);
      } else {
        continue;
      }
      // The novice takes the first spell it can use, the others the one worth the most.
      if (novice && c.value > 0) return c;
      if (c.value > best.value) best = c;
    }
    // A gift of the best spell to a creature yet to move: it casts the copy this turn and the
    // book keeps the spell for another.
    if (gift_row >= 0 && best.value > 20 && gift_fits(best.action.spell)) {
      const Choice g = gift(gift_row, best.value, best.action.row);
      if (g.value > 0) best = g;
    }
    return best;
  }

  // --- whole actions

  // The enemy wizard the Master's creatures all go for: the easiest to strike near its own.
  const Piece* focus_wizard() const {
    const Piece* best = nullptr;
    double bv = -1;
    int ox = me.x, oy = me.y;
    const Piece& home = v.pieces[v.me][0];
    // Measured from the home wizard, so that all the Master's creatures agree on one target. Only
    // when that wizard is dead does each creature measure from itself.
    if (home.alive) ox = home.x, oy = home.y;
    for (int p = 0; p < v.players; ++p) {
      const Piece& w = v.pieces[p][0];
      if (!enemy(w)) continue;
      // In the open at range 8 a wizard scores 1/2, in an orb at the same range 0.1, so a
      // sheltered wizard is chosen only if the open ones are very far away.
      const double exposed = v.land[w.x][w.y] == LAND_ORB ? 0.2 : 1.0;
      const double value = exposed / (1 + range(ox, oy, w.x, w.y) / 8.0);
      if (value > bv) bv = value, best = &w;
    }
    return best;
  }

  // The target worth going for: its worth times the odds, less for the distance.
  const Piece* best_target() const {
    const Piece* best = nullptr;
    double bv = 0;
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p]) {
        if (!enemy(t) || !can_harm(t)) continue;
        // The floor of 0.02 keeps a hopeless attacker from having no target at all. A wizard at
        // odds 0.1 and nine steps scores 200 x 0.1 / 10 = 2, a creature worth 30 at odds 0.4 and
        // one step scores 6 and goes first.
        const double value = worth(t) * std::max(melee_odds(t), 0.02) /
                             (1 + steps(me.x, me.y, t.x, t.y));
        if (value > bv) bv = value, best = &t;
      }
    return best ? best : nearest_enemy();
  }

  // The Master's creatures first deal with what comes near their wizard, then go for the
  // enemy wizard that is easiest to strike, taking on only what stands in the way.
  const Piece* master_target(const Piece* focus) const {
    const Piece& home = v.pieces[v.me][0];
    const Piece* best = nullptr;
    double bv = 0;
    for (int p = 0; p < v.players; ++p)
      for (const Piece& t : v.pieces[p]) {
        if (!enemy(t) || !can_harm(t) || t.looks_wizard || !home.alive) continue;
        const int near_home = steps(t.x, t.y, home.x, home.y);
        // Only enemies that could be at the wizard within about a turn count as a threat to it.
        if (near_home > t.moves + 2) continue;
        const double value = worth(t) * std::max(melee_odds(t), 0.05) / (1 + near_home) /
                             (1 + steps(me.x, me.y, t.x, t.y));
        if (value > bv) bv = value, best = &t;
      }
    if (best) return best;
    // A wizard in an orb is left alone while enemy creatures remain; until then the creatures are
    // the better use of the turn.
    if (focus && can_harm(*focus) && (v.land[focus->x][focus->y] != LAND_ORB || !enemy_creatures()))
      return focus;
    return best_target();
  }

  Action end() const { return Action{}; }

  Action novice() {
    if (Choice c = best_spell(nearest_enemy()); c.value > 0) return c.action;
    const Piece* t = nearest_enemy();
    if (!t) return end();
    if (v.shots) {
      if (range(t->x, t->y, me.x, me.y) <= me.range && in_sight(v, t->x, t->y, me.x, me.y) &&
          range(t->x, t->y, me.x, me.y) <= 7) {
        Action a;
        a.kind = Action::SHOOT;
        a.x = t->x, a.y = t->y;
        return a;
      }
    }
    // An enemy beside it is struck, or the wood it stands in hacked at.
    for (int k = 0; k < 8; ++k) {
      const Piece* o = v.at(me.x + DX[k], me.y + DY[k]);
      if (o && enemy(*o) && (step_kind(o->x, o->y) == 2 || in_wood(*o))) return walk(DX[k], DY[k]);
    }
    // The wizard stays where it stands, now and then wandering out toward the enemy;
    // everything else goes for the nearest enemy.
    if (is_wizard_slot() && dice.below(8) != 0) return end();
    Action a;
    if (fly_toward(*t, a)) return a;
    if (step_toward(t->x, t->y, a)) return a;
    return end();
  }

  // The wizard keeps to its orb, strikes only what it can beat, and otherwise keeps away.
  Action wizard_turn() {
    double best = 0;
    Action a = end();
    for (int k = 0; k < 8; ++k) {
      const Piece* o = v.at(me.x + DX[k], me.y + DY[k]);
      if (!o || !enemy(*o)) continue;
      double value;
      if (step_kind(o->x, o->y) == 2)
        value = melee_odds(*o) * worth(*o);
      else if (in_wood(*o) && can_harm(*o))  // the wood it hides in is hacked at first
        value = blow_odds(me.attack, v.land[o->x][o->y] == LAND_TREES ? 1 : 2) * worth(*o) / 4;
      else
        continue;
      if (value > best) best = value, a = walk(DX[k], DY[k]);
    }
    if (best > 8) return a;
    // With no enemy creature left, only wizards stand: the wizard goes for the nearest one.
    if (!novice_seat() && !summons_left() && (only_wizards_left() || v.round >= LATE_ROUND)) {
      const Piece* t = nearest_enemy();
      if (t && step_toward(t->x, t->y, a)) return a;
      // No step brings it nearer now (tall grass wants two moves): it waits rather than
      // turning back home, or it would walk to and fro for ever.
      if (t) return end();
    }
    if (v.land[me.x][me.y] == LAND_ORB) return end();
    int ox, oy;
    if (own_orb(ox, oy) && !v.at(ox, oy) && step_toward(ox, oy, a)) return a;
    double now = danger(me.x, me.y, me.defend);
    int bk = -1;
    for (int k = 0; k < 8; ++k) {
      const int x = me.x + DX[k], y = me.y + DY[k];
      if (step_kind(x, y) != 1) continue;
      const double d = danger(x, y, me.defend);
      if (d + 0.02 < now) now = d, bk = k;
    }
    return bk >= 0 ? walk(DX[bk], DY[bk]) : end();
  }

  Action shoot_at(const Piece& t) const {
    Action a;
    a.kind = Action::SHOOT;
    a.x = t.x, a.y = t.y;
    return a;
  }

  Action creature_turn(const Piece* focus) {
    const bool master = strength == Seat::MASTER;
    // Shots first: they cost a move, not the turn.
    if (v.shots && me.fire) {
      double value;
      if (const Piece* t = best_shot(me.x, me.y, me.range, me.fire, value); t && value > 3)
        return shoot_at(*t);
    }
    // Protect the wizard: an enemy next to it is struck first.
    const Piece& home = v.pieces[v.me][0];
    Action a;
    double best = 0;
    for (int k = 0; k < 8; ++k) {
      const Piece* o = v.at(me.x + DX[k], me.y + DY[k]);
      if (!o || !enemy(*o) || step_kind(o->x, o->y) != 2) continue;
      double value = melee_odds(*o) * worth(*o);
      if (master && home.alive && steps(o->x, o->y, home.x, home.y) <= 2) value *= 2;
      if (master && focus && o == focus) value *= 2;
      if (value > best) best = value, a = walk(DX[k], DY[k]);
    }
    // An enemy in a wood is reached by felling the wood first.
    for (int k = 0; k < 8 && best <= 1.0; ++k) {
      const int x = me.x + DX[k], y = me.y + DY[k];
      const Piece* o = v.at(x, y);
      if (!o || !enemy(*o) || !can_harm(*o)) continue;
      if (!in_wood(*o)) continue;
      const double value = blow_odds(me.attack, v.land[x][y] == LAND_TREES ? 1 : 2) * worth(*o) / 2;
      if (value > best) best = value, a = walk(DX[k], DY[k]);
    }
    if (best > (master ? 2.0 : 1.0)) return a;
    if (master) {
      // An enemy orb nobody guards is taken.
      for (int k = 0; k < 8; ++k) {
        const int x = me.x + DX[k], y = me.y + DY[k];
        if (v.on_board(x, y) && v.land[x][y] == LAND_ORB && v.whose[x][y] != v.me &&
            v.whose[x][y] < PLAYER_SLOTS && !v.at(x, y))
          return walk(DX[k], DY[k]);
      }
    }
    const Piece* t = master ? master_target(focus) : best_target();
    if (!t) return end();
    if (fly_toward(*t, a)) return a;
    if (step_toward(t->x, t->y, a)) return a;
    return end();
  }

  // The dead piece is turned away first, and the spell is tried before the test for moves, so a
  // caster that cannot move may still cast.
  Action decide() {
    if (!me.alive) return end();
    if (strength == Seat::NOVICE) return novice();
    const Piece* focus = strength == Seat::MASTER ? focus_wizard() : best_target();
    if (Choice c = best_spell(focus); c.value > 0) return c.action;
    if (v.moves == 0 && v.shots == 0) return end();
    return is_wizard_slot() ? wizard_turn() : creature_turn(focus);
  }
};

}  // namespace

// Defence is tested first, so even attack 0 succeeds against defence 0. The stronger side gets the
// bonus, a defender twice and cut to whole numbers each time: 4 against 6 becomes 4 against 13,
// about 0.16, while 6 against 4 becomes 9 against 4, about 0.46. Against any positive defence the
// odds stay below 2/3.
double blow_odds(int attack, int defend) {
  if (defend <= 0) return 1;
  if (attack <= 0) return 0;
  if (attack < defend) {
    defend = int(defend * 1.5);
    defend = int(defend * 1.5);
  } else {
    attack = int(attack * 1.5);
  }
  return double(attack) / double(attack + defend) * 2.0 / 3.0;
}

// Difficulty 3 gives 5/8 when side or alignment is 0. With side 1 an alignment of 300 doubles that
// to 1.25, cut to 1, and with side -1 it halves it to about 0.31. From difficulty 8 on the result
// is 0.
double summons_odds(int difficulty, int side, int alignment) {
  if (difficulty <= 0) return 1;
  const double p = (8 - difficulty) / 8.0 * std::pow(2.0, side * alignment / 300.0);
  return std::clamp(p, 0.0, 1.0);
}

int digit_of(int dx, int dy) {
  // Indexed by dx first, then dy, with y growing downwards: (1,-1) gives 9. Steps outside -1..1
  // would read past the table.
  static const char keys[3][3] = {{'7', '4', '1'}, {'8', '5', '2'}, {'9', '6', '3'}};
  return keys[dx + 1][dy + 1];
}

bool in_sight(const View& v, int ax, int ay, int bx, int by) {
  if (ax == bx && ay == by) return true;
  LineWalk walk(ax, ay, bx, by);
  // Stops one step short, so that the piece on the far square does not block the view of itself.
  for (int i = 0; i < walk.steps - 1; ++i) {
    walk.step();
    const int x = walk.square_x(), y = walk.square_y();
    if (!v.on_board(x, y)) return false;
    const uint8_t land = v.land[x][y];
    if (land == LAND_TREES || land == LAND_WALL || land == LAND_MIRKWOODS || land == LAND_ORB)
      return false;
    const Piece* o = v.at(x, y);
    // Only a shade of the viewer's own side lets the line pass; any other piece blocks it.
    if (o && !(o->side == v.me && o->shade)) return false;
  }
  return true;
}

Action decide(const View& v, Seat strength, const Memory& memory, Dice& dice) {
  Mind mind{v, strength, memory, dice, v.self()};
  return mind.decide();
}

std::string describe(const View& v, const Action& a) {
  auto name_at = [&](int x, int y) -> std::string {
    const Piece* p = v.at(x, y);
    if (!p) return std::to_string(x) + "," + std::to_string(y);
    const monster& m = mon[p->side][p->slot];
    return std::string(m.name, strnlen(m.name, sizeof m.name));
  };
  switch (a.kind) {
    case Action::END: return "end the turn";
    case Action::WALK: return std::string("walk ") + char(a.key);
    case Action::FLY: return "fly to " + name_at(a.x, a.y);
    case Action::SHOOT: return "shoot " + name_at(a.x, a.y);
    case Action::CAST: {
      std::string name = screenmsgs::spellname(a.spell, nullptr);
      name = name.substr(0, 16);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      std::string text = "cast " + name;
      if (!a.real) text += " (illusion)";
      const Target how = target_of(a.spell);
      if (how == Target::TWO_SQUARES) text += " " + name_at(a.x, a.y) + " to " + name_at(a.x2, a.y2);
      else if (how == Target::AIM || how == Target::SQUARE || how == Target::ROW_AND_SQUARE)
        text += " at " + name_at(a.x, a.y);
      return text;
    }
  }
  return "";
}

}  // namespace vonde::ai
