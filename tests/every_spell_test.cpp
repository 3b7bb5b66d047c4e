// One game in which every spell is cast once. Before the first turn the four wizards get books
// of our choosing; from then on a driver plays the game through its own keys and mouse, as a
// player would: "s" opens the book, the pointer picks the row, a left click casts for real and a
// right click as an illusion, and each spell's target is chosen its own way (clicks move the
// view, a key takes its centre; the keypad picks a neighbour). Every other wait of the game gets
// a space. After each cast the state dump (the JSON the headless runner writes) must show what
// the spell did, and at every wait each creature must stand on a square that names it.
// Set VONDE_SHOTS to a folder to keep the screenshots and dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "program/entry.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "core/shared.h"
#include "program/state_dump.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/picture_output.h"
#include "platform/processes.h"
#include "platform/system.h"
#include "play/shooting.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int PLAYERS = 4;
constexpr int BOARD = 20;
// A game in which every cast finds the target planned for it; the charm, the clone, the
// blast, the curse, the blessing and the storms work, the nema has company for her tea, and
// three real summons fail their roll.
constexpr uint32_t SEED = 171;
constexpr int ALL_CAST = 77;  // the driver's own way out once the last spell is cast
constexpr int SPELL_TEA_NUMBER = 98;

// One state dump, as the headless runner writes it.
struct Dump {
  json j;
  const json& c(int p, int i) const { return j.at("mon").at(p).at(i); }
  int cv(int p, int i, const char* field) const { return c(p, i).at(field).get<int>(); }
  int status(int p, int i) const { return cv(p, i, "status"); }
  std::string name(int p, int i) const { return c(p, i).at("name").get<std::string>(); }
  const json& q(int x, int y) const { return j.at("sq").at(x).at(y); }
  int land(int x, int y) const { return q(x, y).at("land").get<int>(); }
  int whose(int x, int y) const { return q(x, y).at("whose").get<int>(); }
  int side(int x, int y) const { return q(x, y).at("whatside").get<int>(); }
  bool empty(int x, int y) const { return side(x, y) == NOBODY; }
  bool names(int x, int y, int p, int i) const {
    return side(x, y) == p && q(x, y).at("whatmonster").get<int>() == i;
  }
  int of(const char* field, int p) const { return j.at(field).at(p).get<int>(); }
  int value(const char* field) const { return j.at(field).get<int>(); }
  int attacks(int p) const { return j.at("attack_history").at(p).at(value("thisturn")).get<int>(); }
};

Dump dump_now() { return Dump{json::parse(state_json())}; }

// What became of the cast in progress, for the log of the game. A note that starts with
// "instead" says the cast could not have the target planned for it.
std::string outcome;
void note(const std::string& what) { outcome += (outcome.empty() ? "" : ", ") + what; }

struct Who {
  int p = -1, i = -1;
  bool found() const { return p >= 0; }
};

// Slots of player p whose creature is there after the cast and was not before.
std::vector<int> arrivals(const Dump& b, const Dump& a, int p) {
  std::vector<int> v;
  for (int i = 0; i < CREATURE_SLOTS; ++i)
    if (b.status(p, i) == STATUS_GONE && a.status(p, i) != STATUS_GONE) v.push_back(i);
  return v;
}

// Squares whose land differs between the two dumps.
std::vector<std::pair<int, int>> reshaped(const Dump& b, const Dump& a) {
  std::vector<std::pair<int, int>> v;
  for (int x = 0; x < BOARD; ++x)
    for (int y = 0; y < BOARD; ++y)
      if (b.land(x, y) != a.land(x, y)) v.push_back({x, y});
  return v;
}

int chebyshev(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

// --- the events of one cast

struct Event {
  enum Kind { KEY, MOVE, CLICK, RCLICK, CALL } kind;
  int a = 0, b = 0;
  std::function<void()> call;
};

// Pixel of the square `d` squares from the view's centre, along one axis.
int pixel(int d) { return (7 + d) * 32 + 16; }

int digit(int dx, int dy) {
  static const char keys[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};
  return keys[dy + 1][dx + 1];
}

struct Script {
  std::deque<Event> ev;
  void key(int k) { ev.push_back({Event::KEY, k, 0, {}}); }
  void move(int x, int y) { ev.push_back({Event::MOVE, x, y, {}}); }
  void click(int x, int y) { ev.push_back({Event::CLICK, x, y, {}}); }
  void rclick(int x, int y) { ev.push_back({Event::RCLICK, x, y, {}}); }
  void call(std::function<void()> f) { ev.push_back({Event::CALL, 0, 0, std::move(f)}); }
  // Clicks that bring the view's centre from square (fx, fy) to (tx, ty), at most seven
  // squares a click, then a key that takes it.
  void pick(int fx, int fy, int tx, int ty) {
    while (fx != tx || fy != ty) {
      const int dx = std::clamp(tx - fx, -7, 7), dy = std::clamp(ty - fy, -7, 7);
      click(pixel(dx), pixel(dy));
      fx += dx;
      fy += dy;
    }
    key(' ');
  }
};

// --- the plan

struct Ctx;
using Aim = std::function<void(Ctx&)>;
using Check = std::function<void(const Ctx&, const Dump& before, const Dump& after)>;

struct Cast {
  int spell = 0;
  bool real = true;            // the left button; false: the right one
  Aim aim;                     // the events after the book's click
  Check check;                 // what the dump after the cast must show
  std::function<bool()> caster;  // null: the player's wizard
  const char* book_shot = nullptr;  // a screenshot of the open book, the row highlighted
};

// What one cast works out before it starts, for its events and its check.
struct Ctx {
  Cast cast;
  int p = 0, i = 0;       // the caster
  int cx = 0, cy = 0;     // its square as the cast starts
  int row = 0;            // the book's row chosen
  int tx = -1, ty = -1;   // the target square
  int ux = -1, uy = -1;   // a second square
  Who who;                // the creature aimed at
  std::vector<std::pair<int, int>> squares;
  int expect = -1;        // a slot the spell is expected to act on
  Script s;
  std::function<void(const std::string&)> shot;
  std::string fail;       // why no target could be chosen
};

// In an aim: the cast cannot go on without `cond`.
#define NEED(cond, why)  \
  do {                   \
    if (!(cond)) {       \
      x.fail = why;      \
      return;            \
    }                    \
  } while (0)

monster& creature(const Who& w) { return mon[w.p][w.i]; }

bool living(const monster& c) {
  return c.status == STATUS_REAL || c.status == STATUS_ILLUSION || c.status == STATUS_UNDEAD;
}

// The first creature (players in order, then slots) that `test` accepts.
Who find(const std::function<bool(int p, int i, const monster&)>& test) {
  for (int p = 0; p < players; ++p)
    for (int i = 0; i < maxmon; ++i)
      if (mon[p][i].status != STATUS_GONE && test(p, i, mon[p][i])) return {p, i};
  return {};
}

bool taken(int x, int y) { return sq[x][y].whatside != NOBODY; }

// An empty square next to (x, y), the row above first.
bool free_step(int x, int y, int& dx, int& dy) {
  static const int order[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {-1, 0},
                                  {1, 0},  {-1, 1},  {0, 1},  {1, 1}};
  for (const auto& d : order)
    if (on_board(x + d[0], y + d[1]) && !taken(x + d[0], y + d[1])) {
      dx = d[0];
      dy = d[1];
      return true;
    }
  return false;
}

// --- spells, one factory each family

// The single-creature summons: the kind that comes, and whether a real cast works with this
// seed (illusions never roll).
Cast summons(int spell, int kind, bool real, bool works = true) {
  Cast c;
  c.spell = spell;
  c.real = real;
  c.aim = [](Ctx& x) {
    // With every neighbour taken, the one above: the summons is refused.
    int dx = 0, dy = -1;
    free_step(x.cx, x.cy, dx, dy);
    x.tx = x.cx + dx;
    x.ty = x.cy + dy;
    x.s.call([&x] { x.shot("side"); });
    x.s.key(digit(dx, dy));
  };
  c.check = [spell, kind, real, works](const Ctx& x, const Dump& b, const Dump& a) {
    if (!b.empty(x.tx, x.ty)) {
      note("instead refused: the square is taken");
      EXPECT_TRUE(arrivals(b, a, x.p).empty()) << "nobody comes to a taken square";
      EXPECT_EQ(a.q(x.tx, x.ty), b.q(x.tx, x.ty));
      EXPECT_EQ(a.of("luck_history", x.p), b.of("luck_history", x.p)) << "and nothing is rolled";
      return;
    }
    const bool undead = kind == KIND_SKELETON || kind == KIND_SPECTRE || kind == KIND_LICH ||
                        kind == KIND_GHOST || kind == KIND_ZOMBIE;
    const bool rolls = real && spell != 32 && spell != 35 && spell != 48 && spell != 50;
    EXPECT_EQ(std::abs(a.of("luck_history", x.p) - b.of("luck_history", x.p)), rolls ? 1 : 0)
        << "only a real summons rolls, and the roll books one point of luck";
    const std::vector<int> come = arrivals(b, a, x.p);
    note(real ? "real" : "illusion");
    if (!works) {
      note("the roll fails");
      EXPECT_TRUE(come.empty());
      EXPECT_EQ(a.q(x.tx, x.ty), b.q(x.tx, x.ty));
      return;
    }
    ASSERT_EQ(come.size(), 1u);
    const int i = come[0];
    EXPECT_TRUE(a.names(x.tx, x.ty, x.p, i));
    EXPECT_EQ(a.cv(x.p, i, "x"), x.tx);
    EXPECT_EQ(a.cv(x.p, i, "y"), x.ty);
    EXPECT_EQ(a.cv(x.p, i, "id"), undead ? kind + UNDEAD_BIT : kind);
    if (!real) {
      EXPECT_EQ(a.status(x.p, i), STATUS_ILLUSION);
    } else if (kind == KIND_UNKNOWN_BEAST) {
      EXPECT_TRUE(a.status(x.p, i) >= 1 && a.status(x.p, i) <= 3) << "the mutant draws its own";
    } else {
      EXPECT_EQ(a.status(x.p, i), undead ? STATUS_UNDEAD : STATUS_REAL);
    }
    // Creating a creature moves its player towards the creature's side.
    const int side = a.cv(x.p, i, "alignment");
    const int moved = a.of("alignment", x.p) - b.of("alignment", x.p);
    if (side != 0 && std::abs(a.of("alignment", x.p)) < 299) {
      EXPECT_EQ(moved > 0, side > 0) << moved;
    }
  };
  return c;
}

// The enchantments of one creature: its record before and after.
using Change = std::function<void(const json& before, const json& after)>;
Cast enchantment(int spell, std::function<Who(const Ctx&)> choose, Change change) {
  Cast c;
  c.spell = spell;
  c.aim = [choose](Ctx& x) {
    x.who = choose(x);
    NEED(x.who.found(), "nobody to enchant");
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [change](const Ctx& x, const Dump& b, const Dump& a) {
    note("on " + b.name(x.who.p, x.who.i) + " of player " + std::to_string(x.who.p));
    change(b.c(x.who.p, x.who.i), a.c(x.who.p, x.who.i));
    EXPECT_TRUE(a.names(x.tx, x.ty, x.who.p, x.who.i));
  };
  return c;
}

int field(const json& c, const char* f) { return c.at(f).get<int>(); }

// Who is aimed at.
Who own_wizard(const Ctx& x) { return {x.p, 0}; }
// One of the caster's creatures, else anybody's, else the caster's wizard.
Who own_creature(const Ctx& x) {
  Who w = find([&](int p, int i, const monster& c) { return p == x.p && i > 0 && living(c); });
  if (w.found()) return w;
  note("instead: not one of its own");
  w = find([&](int, int i, const monster& c) { return i > 0 && living(c); });
  return w.found() ? w : Who{x.p, 0};
}
// Another player's creature, else another player's wizard.
Who enemy_creature(const Ctx& x) {
  Who w = find([&](int p, int i, const monster& c) { return p != x.p && i > 0 && living(c); });
  if (w.found()) return w;
  note("instead: a wizard");
  return find([&](int p, int, const monster& c) { return p != x.p && living(c); });
}

// Fireball, Magic arrow and Psionic ray: a shot of kind 3, 1 or 2 at a creature in range and
// in sight (the sight line walked from the target, as the shot walks it), another player's if
// there is one.
Cast missile(int spell) {
  Cast c;
  c.spell = spell;
  c.aim = [](Ctx& x) {
    auto in_reach = [&](int p, int i, const monster& m) {
      return !(p == x.p && i == 0) && rangesight(m.x, m.y, x.cx, x.cy, mon[x.p][x.i].range);
    };
    auto in_open = [&](int p, int i, const monster& m) {
      return in_reach(p, i, m) && living(m) && sq[m.x][m.y].land != LAND_TREES;
    };
    // Another player's creature out in the open, else the caster's own, else anything in reach.
    x.who = find([&](int p, int i, const monster& m) { return p != x.p && in_open(p, i, m); });
    if (!x.who.found()) x.who = find(in_open);
    if (!x.who.found()) {
      note("instead: nobody in the open");
      x.who = find(in_reach);
    }
    if (x.who.found()) {
      x.tx = creature(x.who).x;
      x.ty = creature(x.who).y;
    } else {
      // Nobody in reach: the empty square beside the caster.
      int dx = 0, dy = 0;
      NEED(free_step(x.cx, x.cy, dx, dy), "nothing to shoot at");
      x.tx = x.cx + dx;
      x.ty = x.cy + dy;
    }
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [spell](const Ctx& x, const Dump& b, const Dump& a) {
    const int kind = spell == 1 ? 3 : spell == 3 ? 1 : 2;
    EXPECT_EQ(a.value("moves"), b.value("moves") - 1) << "a shot costs a move";
    if (!x.who.found()) {
      note("instead: at an empty square");
      EXPECT_EQ(a.attacks(x.p), b.attacks(x.p)) << "an empty square puts up no fight";
      return;
    }
    const int was = b.status(x.who.p, x.who.i), now = a.status(x.who.p, x.who.i);
    note("at " + b.name(x.who.p, x.who.i));
    if (b.land(x.tx, x.ty) == LAND_TREES) {
      note("hits the tree");
      EXPECT_EQ(now, was) << "the shot hits the tree";
      EXPECT_EQ(a.attacks(x.p), b.attacks(x.p)) << "and nothing is rolled";
      EXPECT_EQ(a.land(x.tx, x.ty), kind == 3 ? int(LAND_STUMP) : int(LAND_TREES));
      return;
    }
    EXPECT_EQ(a.attacks(x.p) - b.attacks(x.p), (2 * kind + 5) * 3) << "one contest booked";
    const bool hit = now != was;
    note(hit ? "hit" : "dodged");
    EXPECT_EQ(a.of("kills", x.p) - b.of("kills", x.p), hit ? 1 : 0);
    if (!hit) return;
    if (kind != 3 && was == STATUS_REAL) {
      EXPECT_EQ(now, STATUS_SHADE);
      EXPECT_TRUE(a.names(x.tx, x.ty, x.who.p, x.who.i)) << "a shade keeps its square";
    } else {
      EXPECT_EQ(now, STATUS_GONE);
      EXPECT_TRUE(a.empty(x.tx, x.ty));
    }
  };
  return c;
}

// Trees, walls, grass and mirkwood: six squares in sight and within six of the caster, each
// choice from the caster's square. `land` is what each becomes.
Cast planting(int spell, int land) {
  Cast c;
  c.spell = spell;
  c.aim = [spell, land](Ctx& x) {
    // Choose squares the game will accept in turn: each planted one may block the sight of
    // those after it, so the board is tried out with them planted, then put back.
    // Nearest first, and of those the ones furthest from the middle of the board, so that the
    // lines of sight across the middle stay open.
    std::vector<std::pair<int, int>> near;
    for (int d = 2; d <= 6; ++d)
      for (int y = x.cy - d; y <= x.cy + d; ++y)
        for (int xx = x.cx - d; xx <= x.cx + d; ++xx)
          if (chebyshev(xx, y, x.cx, x.cy) == d) near.push_back({xx, y});
    auto key = [&](const std::pair<int, int>& q) {
      const int mx = q.first * 2 - width, my = q.second * 2 - height;
      return chebyshev(q.first, q.second, x.cx, x.cy) * 10000 - (mx * mx + my * my);
    };
    std::stable_sort(near.begin(), near.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    std::vector<std::pair<int, uint8_t>> saved;
    for (auto [xx, y] : near) {
      if (x.squares.size() == 6) break;
      if (!on_board(xx, y) || taken(xx, y) || sq[xx][y].land >= 9 || sq[xx][y].land == land) continue;
      if (!rangesight(xx, y, x.cx, x.cy, 6)) continue;
      x.squares.push_back({xx, y});
      saved.push_back({xx * 100 + y, sq[xx][y].land});
      sq[xx][y].land = uint8_t(land);
    }
    for (auto [at, was] : saved) sq[at / 100][at % 100].land = was;
    NEED(x.squares.size() == 6, "not six squares to plant");
    for (size_t k = 0; k < x.squares.size(); ++k) {
      if (k == 3 && spell == 9) x.s.call([&x] { x.shot("half_planted"); });
      x.s.pick(x.cx, x.cy, x.squares[k].first, x.squares[k].second);
    }
  };
  c.check = [spell, land](const Ctx& x, const Dump& b, const Dump& a) {
    for (auto [xx, y] : x.squares) {
      EXPECT_EQ(a.land(xx, y), land) << xx << "," << y;
      if (spell == 9) {
        EXPECT_EQ(a.whose(xx, y), x.p);
      }
      if (spell == 25) {
        EXPECT_EQ(a.whose(xx, y), 5) << "new mirkwoods wait a round";
      }
    }
    EXPECT_EQ(reshaped(b, a).size(), 6u);
    const int before = b.of("alignment", x.p), after = a.of("alignment", x.p);
    if (spell == 9) EXPECT_EQ(after, before < 270 ? before + 30 : before);
    else if (spell == 25) EXPECT_EQ(after, before > -270 ? before - 30 : before);
    else EXPECT_EQ(after, before);
  };
  return c;
}

// Blast, Curse and Bless strike the square they land on, which may have slipped one square
// from the target; `alignment_step` is what Curse and Bless do to their caster's side.
void check_strike(const Ctx& x, const Dump& b, const Dump& a, int alignment_step) {
  const auto changed = reshaped(b, a);
  ASSERT_LE(changed.size(), 1u);
  const int before = b.of("alignment", x.p), after = a.of("alignment", x.p);
  if (changed.empty()) {
    note("instead: nothing struck");
    // Nothing there to strike, or the wizard or an orb resisted.
    if (alignment_step) {
      EXPECT_TRUE(after == before || after == before + alignment_step);
    }
    return;
  }
  const auto [sx, sy] = changed[0];
  note(sx == x.tx && sy == x.ty ? "strikes the target" : "instead: slips and strikes beside it");
  EXPECT_LE(chebyshev(sx, sy, x.tx, x.ty), 1);
  EXPECT_EQ(a.land(sx, sy), LAND_CRATER);
  EXPECT_EQ(a.whose(sx, sy), NOBODY);
  EXPECT_TRUE(a.empty(sx, sy));
  const int struck = b.empty(sx, sy) ? 0 : 1;
  EXPECT_EQ(a.of("kills", x.p) - b.of("kills", x.p), struck);
  if (alignment_step) {
    EXPECT_EQ(after, before + alignment_step);
  }
}

// Swarm and Mana storm: every creature in the block around the caster (wizards spared by the
// storm) is struck down or stands; nobody else is touched.
void check_storm(const Ctx& x, const Dump& b, const Dump& a, int reach, bool spare_wizards) {
  int struck = 0, contests = 0;
  for (int p = 0; p < PLAYERS; ++p)
    for (int i = 0; i < CREATURE_SLOTS; ++i) {
      const int was = b.status(p, i);
      if (was == STATUS_GONE) continue;
      const int cx = b.cv(p, i, "x"), cy = b.cv(p, i, "y");
      const bool inside = chebyshev(cx, cy, x.cx, x.cy) <= reach && !(cx == x.cx && cy == x.cy) &&
                          !(spare_wizards && i == 0);
      const int now = a.status(p, i);
      if (!inside) {
        EXPECT_EQ(now, was) << "untouched: " << p << "," << i;
        continue;
      }
      ++contests;
      if (now == was) continue;
      ++struck;
      if (was == STATUS_REAL) {
        EXPECT_EQ(now, STATUS_SHADE);
        EXPECT_TRUE(a.names(cx, cy, p, i));
      } else {
        EXPECT_EQ(now, STATUS_GONE);
        EXPECT_TRUE(a.empty(cx, cy));
      }
    }
  EXPECT_GT(contests, 0) << "the test wants somebody within reach";
  note(std::to_string(struck) + " of " + std::to_string(contests) + " struck down");
  EXPECT_GT(struck, 0) << "with this seed somebody falls";
  EXPECT_EQ(a.of("kills", x.p) - b.of("kills", x.p), struck);
  EXPECT_EQ(a.attacks(x.p) - b.attacks(x.p), contests * (6 + 5) * 3);
}

// Nothing of the board or the creatures changed.
void check_nothing(const Dump& b, const Dump& a) {
  EXPECT_EQ(a.j.at("sq"), b.j.at("sq"));
  EXPECT_EQ(a.j.at("alignment"), b.j.at("alignment"));
  for (int p = 0; p < PLAYERS; ++p)
    for (int i = 0; i < CREATURE_SLOTS; ++i) {
      json bc = b.c(p, i), ac = a.c(p, i);
      bc.erase("spells");  // the used entry
      ac.erase("spells");
      EXPECT_EQ(ac, bc) << p << "," << i;
    }
}

Cast mirror() {
  Cast c;
  c.spell = 30;
  c.book_shot = "book";
  c.aim = [](Ctx& x) {
    int dx = 0, dy = 0;
    NEED(free_step(x.cx, x.cy, dx, dy), "no room beside the caster");
    x.tx = x.cx + dx;
    x.ty = x.cy + dy;
    x.s.key(digit(dx, dy));
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    const std::vector<int> come = arrivals(b, a, x.p);
    ASSERT_EQ(come.size(), 1u);
    const int i = come[0];
    EXPECT_TRUE(a.names(x.tx, x.ty, x.p, i));
    EXPECT_EQ(a.cv(x.p, i, "id"), WIZARD);
    EXPECT_EQ(a.status(x.p, i), STATUS_ILLUSION) << "a mirror image is always an illusion";
    EXPECT_EQ(a.name(x.p, i), "Wizard");
    EXPECT_EQ(a.cv(x.p, i, "spellnum"), 25) << "with a book of its own";
  };
  return c;
}

Cast nema() {
  Cast c;
  c.spell = 44;
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    const std::vector<int> come = arrivals(b, a, x.p);
    ASSERT_EQ(come.size(), 1u) << "with this seed her spot is free";
    const json& n = a.c(x.p, come[0]);
    EXPECT_EQ(field(n, "id"), 12);
    EXPECT_EQ(field(n, "status"), STATUS_REAL);
    EXPECT_TRUE(a.names(field(n, "x"), field(n, "y"), x.p, come[0]));
    EXPECT_EQ(n.at("spells").at(1), SPELL_TEA_NUMBER);
  };
  return c;
}

bool is_nema(int, int i, const monster& c) { return i > 0 && c.id == KIND_NEMA && living(c); }

// Teleport: one of the caster's creatures goes to a free square beside player `to`'s wizard,
// where that wizard can see it for a charm.
Cast teleport(int to) {
  Cast c;
  c.spell = 27;
  c.aim = [to](Ctx& x) {
    // One that can be charmed, else any of the caster's creatures.
    x.who = find([&](int p, int i, const monster& m) {
      return p == x.p && i > 0 && living(m) && m.id != KIND_LOYAL_RETAINER && m.id != KIND_ARCHER &&
             !is_nema(p, i, m);
    });
    if (!x.who.found()) {
      note("instead: one that cannot be charmed");
      x.who = find([&](int p, int i, const monster& m) { return p == x.p && i > 0 && living(m); });
    }
    NEED(x.who.found(), "nobody to move");
    const monster& w = mon[to][0];
    int dx = 0, dy = 0;
    NEED(free_step(w.x, w.y, dx, dy), "no room beside that wizard");
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.ux = w.x + dx;
    x.uy = w.y + dy;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
    x.s.pick(x.tx, x.ty, x.ux, x.uy);  // the second choice starts where the first ended
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    note("moves " + b.name(x.who.p, x.who.i));
    EXPECT_TRUE(a.empty(x.tx, x.ty));
    EXPECT_TRUE(a.names(x.ux, x.uy, x.who.p, x.who.i));
    EXPECT_EQ(a.cv(x.who.p, x.who.i, "x"), x.ux);
    EXPECT_EQ(a.cv(x.who.p, x.who.i, "y"), x.uy);
    EXPECT_EQ(a.c(x.who.p, x.who.i), [&] {
      json moved = b.c(x.who.p, x.who.i);
      moved["x"] = x.ux;
      moved["y"] = x.uy;
      return moved;
    }()) << "nothing else of it changes";
  };
  return c;
}

// The nema's tea, in her first turn: for a creature beside her if there is one, else on her
// own square.
Cast tea() {
  Cast c;
  c.spell = SPELL_TEA_NUMBER;
  c.caster = [] { return is_nema(curpla, curmon, mon[curpla][curmon]); };
  c.aim = [](Ctx& x) {
    x.who = {x.p, x.i};
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if ((dx || dy) && on_board(x.cx + dx, x.cy + dy) && taken(x.cx + dx, x.cy + dy))
          x.who = {sq[x.cx + dx][x.cy + dy].whatside, sq[x.cx + dx][x.cy + dy].whatmonster};
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    EXPECT_EQ(a.status(x.p, x.i), STATUS_GONE) << "the nema skips away";
    EXPECT_TRUE(a.empty(x.cx, x.cy));
    EXPECT_EQ(a.value("moves"), 0);
    if (x.who.p == x.p && x.who.i == x.i) {
      note("alone on her own square");
      return;
    }
    note("with " + b.name(x.who.p, x.who.i));
    const json &was = b.c(x.who.p, x.who.i), &now = a.c(x.who.p, x.who.i);
    EXPECT_EQ(field(now, "attack"), (field(was, "attack") + 2) & 255);
    EXPECT_EQ(field(now, "mmoves"), (field(was, "mmoves") * 2) & 255);
    EXPECT_EQ(field(now, "range"), (field(was, "range") * 2) & 255);
    EXPECT_EQ(field(now, "defend"), (field(was, "defend") + 3) & 255);
    EXPECT_TRUE(a.names(x.tx, x.ty, x.who.p, x.who.i));
  };
  return c;
}

Cast true_sight() {
  Cast c;
  c.spell = 99;
  c.aim = [](Ctx& x) {
    // A mirror image, or else any illusion of another player's.
    x.who = find([&](int p, int i, const monster& m) {
      return p != x.p && i > 0 && m.id == WIZARD && m.status == STATUS_ILLUSION;
    });
    if (!x.who.found()) {
      note("instead: no mirror image");
      x.who = find([&](int p, int i, const monster& m) {
        return p != x.p && i > 0 && m.status == STATUS_ILLUSION;
      });
    }
    NEED(x.who.found(), "no illusion to unmask");
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    note("unmasks " + b.name(x.who.p, x.who.i) + " of player " + std::to_string(x.who.p));
    EXPECT_EQ(a.status(x.who.p, x.who.i), STATUS_GONE);
    EXPECT_TRUE(a.empty(x.tx, x.ty));
    EXPECT_EQ(a.of("kills", x.p), b.of("kills", x.p));
  };
  return c;
}

Cast charm() {
  Cast c;
  c.spell = 12;
  c.aim = [](Ctx& x) {
    x.who = find([&](int p, int i, const monster& m) {
      // Not the nema: her tea is planned for her own player.
      return p != x.p && i > 0 && living(m) && m.id != KIND_LOYAL_RETAINER && m.id != KIND_ARCHER &&
             !is_nema(p, i, m) && linesight(x.cx, x.cy, m.x, m.y);
    });
    NEED(x.who.found(), "nobody in sight to charm");
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    const std::vector<int> come = arrivals(b, a, x.p);
    const int id = b.cv(x.who.p, x.who.i, "id");
    if (id == KIND_LOYAL_RETAINER || id == KIND_ARCHER) {
      note("instead: " + b.name(x.who.p, x.who.i) + ", far too loyal");
      EXPECT_TRUE(come.empty());
      EXPECT_TRUE(a.names(x.tx, x.ty, x.who.p, x.who.i));
      return;
    }
    note("charms " + b.name(x.who.p, x.who.i));
    ASSERT_EQ(come.size(), 1u) << "with this seed the charm works";
    const int k = come[0];
    EXPECT_EQ(a.status(x.who.p, x.who.i), STATUS_GONE) << "the old record is left behind";
    EXPECT_TRUE(a.names(x.tx, x.ty, x.p, k));
    EXPECT_EQ(a.name(x.p, k), b.name(x.who.p, x.who.i));
    EXPECT_EQ(a.cv(x.p, k, "id"), b.cv(x.who.p, x.who.i, "id"));
    EXPECT_EQ(a.cv(x.p, k, "whatside"), x.p);
  };
  return c;
}

Cast reincarnate() {
  Cast c;
  c.spell = 13;
  c.aim = [](Ctx& x) {
    // The first creature of the caster's that is gone and whose square is free comes back.
    for (int i = 0; i < std::min<int>(maxmon, CREATURE_SLOTS) && x.expect < 0; ++i) {
      const monster& m = mon[x.p][i];
      if (m.status == STATUS_GONE && m.id != 0 && on_board(m.x, m.y) && !taken(m.x, m.y)) x.expect = i;
    }
    NEED(x.expect >= 0, "nobody to bring back");
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    const int i = x.expect;
    note("brings back " + b.name(x.p, i));
    EXPECT_EQ(a.status(x.p, i), STATUS_REAL);
    EXPECT_EQ(a.cv(x.p, i, "attack"), (b.cv(x.p, i, "attack") + 2) & 255);
    const std::string was = b.name(x.p, i);
    if (was.size() + 3 < 18) {
      EXPECT_EQ(a.name(x.p, i), was + " II");
    }
    EXPECT_TRUE(a.names(a.cv(x.p, i, "x"), a.cv(x.p, i, "y"), x.p, i));
    EXPECT_EQ(arrivals(b, a, x.p), std::vector<int>{i}) << "only one comes back";
  };
  return c;
}

Cast clone() {
  Cast c;
  c.spell = 21;
  c.aim = [](Ctx& x) {
    auto room = [](const monster& m) {
      for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
          if (on_board(m.x + dx, m.y + dy) && !taken(m.x + dx, m.y + dy)) return true;
      return false;
    };
    x.who = find([&](int p, int i, const monster& m) { return p != x.p && i > 0 && living(m) && room(m); });
    NEED(x.who.found(), "nobody to clone");
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    const std::vector<int> come = arrivals(b, a, x.p);
    note("clones " + b.name(x.who.p, x.who.i));
    ASSERT_EQ(come.size(), 1u) << "with this seed the clone takes form";
    const int k = come[0];
    const int kx = a.cv(x.p, k, "x"), ky = a.cv(x.p, k, "y");
    EXPECT_LE(chebyshev(kx, ky, x.tx, x.ty), 2);
    EXPECT_TRUE(a.names(kx, ky, x.p, k));
    EXPECT_EQ(a.name(x.p, k), b.name(x.who.p, x.who.i));
    EXPECT_EQ(a.cv(x.p, k, "id"), b.cv(x.who.p, x.who.i, "id"));
    EXPECT_EQ(a.status(x.p, k), b.status(x.who.p, x.who.i));
    EXPECT_EQ(a.status(x.who.p, x.who.i), b.status(x.who.p, x.who.i)) << "the original stays";
  };
  return c;
}

Cast polymorph() {
  Cast c;
  c.spell = 24;
  c.check = [](const Ctx& x, const Dump&, const Dump& a) {
    const int id = a.cv(x.p, 0, "id") & 127;
    note("becomes " + a.name(x.p, 0));
    EXPECT_TRUE(id >= 1 && id <= 24) << id;
    EXPECT_NE(a.name(x.p, 0), "Wizard");
    EXPECT_NE(a.status(x.p, 0), STATUS_GONE);
    EXPECT_TRUE(a.names(x.cx, x.cy, x.p, 0));
    EXPECT_EQ(a.cv(x.p, 0, "x"), x.cx);
  };
  return c;
}

Cast gift() {
  Cast c;
  c.spell = 26;
  c.aim = [](Ctx& x) {
    x.s.click(560, 100);  // True Sight, the first row
    x.who = find([&](int p, int i, const monster& m) {
      return p == x.p && i > 0 && living(m) && m.spellnum < BOOK_ENTRIES;
    });
    NEED(x.who.found(), "nobody to give to");
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    const int n = b.cv(x.who.p, x.who.i, "spellnum");
    note("True Sight to " + b.name(x.who.p, x.who.i));
    EXPECT_EQ(a.cv(x.who.p, x.who.i, "spellnum"), n + 1);
    EXPECT_EQ(a.c(x.who.p, x.who.i).at("spells").at(n), 99);
    EXPECT_EQ(a.c(x.p, 0).at("spells").at(0), 99) << "the giver keeps it";
  };
  return c;
}

Cast blast() {
  Cast c;
  c.spell = 11;
  c.aim = [](Ctx& x) {
    // One of the caster's own illusions, so that it has a creature gone to reincarnate later;
    // else any creature but a wizard.
    x.who = find([&](int p, int i, const monster& m) {
      return p == x.p && i > 0 && m.status == STATUS_ILLUSION;
    });
    if (!x.who.found()) {
      note("instead: not an illusion of its own");
      x.who = find([&](int, int i, const monster& m) { return i > 0 && living(m); });
    }
    NEED(x.who.found(), "nothing to blast");
    x.tx = creature(x.who).x;
    x.ty = creature(x.who).y;
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    EXPECT_EQ(a.attacks(x.p) - b.attacks(x.p), (7 + 5) * 3) << "one contest booked";
    check_strike(x, b, a, 0);
    EXPECT_EQ(a.land(x.tx, x.ty), LAND_CRATER) << "with this seed the blast hits";
  };
  return c;
}

// Curse strikes trees or a good creature, Bless mirkwoods or an evil one.
Cast judgement(int spell) {
  Cast c;
  c.spell = spell;
  c.aim = [spell](Ctx& x) {
    if (spell == 28) {
      // Off the orbs, which resist, if there is one.
      auto good = [&](int p, int i, const monster& m) {
        return p != x.p && i > 0 && living(m) && m.alignment == 1;
      };
      x.who = find([&](int p, int i, const monster& m) {
        return good(p, i, m) && sq[m.x][m.y].land < LAND_ORB;
      });
      if (!x.who.found()) {
        note("instead: on an orb");
        x.who = find(good);
      }
      NEED(x.who.found(), "nobody good to curse");
      x.tx = creature(x.who).x;
      x.ty = creature(x.who).y;
    } else {
      int best = 1000;
      for (int xx = 0; xx < width; ++xx)
        for (int y = 0; y < height; ++y)
          if (sq[xx][y].land == LAND_MIRKWOODS && range(xx, y, x.cx, x.cy) < best) {
            best = range(xx, y, x.cx, x.cy);
            x.tx = xx;
            x.ty = y;
          }
      NEED(x.tx >= 0, "no mirkwood to bless");
    }
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [spell](const Ctx& x, const Dump& b, const Dump& a) {
    const int before = b.of("alignment", x.p);
    const int step = spell == 28 ? (before > -290 ? -10 : 0) : (before < 290 ? 10 : 0);
    check_strike(x, b, a, step);
    EXPECT_EQ(a.land(x.tx, x.ty), LAND_CRATER) << "with this seed it strikes its target";
  };
  return c;
}

Cast swarm_spell() {
  Cast c;
  c.spell = 18;
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) { check_storm(x, b, a, 1, false); };
  return c;
}

Cast mana_storm() {
  Cast c;
  c.spell = 19;
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    check_storm(x, b, a, 3, true);
    EXPECT_EQ(a.value("moves"), 0) << "the storm ends the turn";
  };
  return c;
}

// Call minions and Summon: creatures of the given kinds wander up around the caster.
Cast wanderers(int spell, std::vector<int> kinds, int reach) {
  Cast c;
  c.spell = spell;
  c.check = [kinds, reach](const Ctx& x, const Dump& b, const Dump& a) {
    const std::vector<int> come = arrivals(b, a, x.p);
    note(std::to_string(come.size()) + " came");
    EXPECT_FALSE(come.empty()) << "with this seed somebody comes";
    for (int i : come) {
      const int id = a.cv(x.p, i, "id") & 127;
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), id), kinds.end()) << id;
      const int wx = a.cv(x.p, i, "x"), wy = a.cv(x.p, i, "y");
      EXPECT_LE(chebyshev(wx, wy, x.cx, x.cy), reach);
      EXPECT_TRUE(a.names(wx, wy, x.p, i));
      EXPECT_NE(b.land(wx, wy), LAND_WALL);
    }
  };
  return c;
}

Cast forest() {
  Cast c;
  c.spell = 8;
  c.aim = [](Ctx& x) {
    x.tx = std::clamp(x.cx + 3, 0, width - 1);
    x.ty = std::clamp(x.cy - 4, 0, height - 1);
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    const auto changed = reshaped(b, a);
    note(std::to_string(changed.size()) + " trees");
    EXPECT_FALSE(changed.empty());
    for (auto [xx, y] : changed) {
      EXPECT_LE(chebyshev(xx, y, x.tx, x.ty), 3);
      EXPECT_EQ(a.land(xx, y), LAND_TREES);
      EXPECT_EQ(a.whose(xx, y), x.p);
      EXPECT_LT(b.land(xx, y), LAND_ORB);
    }
    const int before = b.of("alignment", x.p);
    EXPECT_EQ(a.of("alignment", x.p), before < 260 ? before + 40 : 300);
  };
  return c;
}

// Shockwave straight up from the caster, six squares.
Cast shockwave() {
  Cast c;
  c.spell = 20;
  c.aim = [](Ctx& x) {
    x.tx = x.cx;
    x.ty = std::max(0, x.cy - 6);
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    int cratered = 0;
    for (int y = x.ty; y < x.cy; ++y) {
      if (b.land(x.cx, y) >= LAND_ORB) {
        EXPECT_EQ(a.land(x.cx, y), b.land(x.cx, y)) << "orbs stand";
        continue;
      }
      ++cratered;
      EXPECT_EQ(a.land(x.cx, y), LAND_CRATER) << y;
      EXPECT_EQ(a.whose(x.cx, y), NOBODY);
      const int p = b.side(x.cx, y);
      if (p == NOBODY) continue;
      const int i = b.q(x.cx, y).at("whatmonster").get<int>();
      if (i == 0) {
        EXPECT_TRUE(a.names(x.cx, y, p, 0)) << "a wizard stands";
      } else {
        EXPECT_EQ(a.status(p, i), STATUS_GONE);
        EXPECT_TRUE(a.empty(x.cx, y));
      }
    }
    EXPECT_EQ(int(reshaped(b, a).size()), cratered - [&] {
      int already = 0;
      for (int y = x.ty; y < x.cy; ++y) already += b.land(x.cx, y) == LAND_CRATER;
      return already;
    }());
  };
  return c;
}

// Earthquake four squares to the caster's right: the 5 x 5 block around it.
Cast earthquake() {
  Cast c;
  c.spell = 22;
  c.aim = [](Ctx& x) {
    x.tx = x.cx + 4;
    x.ty = x.cy;
    NEED(on_board(x.tx, x.ty), "the block is off the board");
    x.s.pick(x.cx, x.cy, x.tx, x.ty);
  };
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    int gone = 0;
    for (int xx = 0; xx < BOARD; ++xx)
      for (int y = 0; y < BOARD; ++y) {
        const bool inside = chebyshev(xx, y, x.tx, x.ty) <= 2;
        const int was = b.land(xx, y);
        EXPECT_EQ(a.land(xx, y), inside && was != LAND_GROUND ? int(LAND_CRATER) : was) << xx << "," << y;
        const int p = b.side(xx, y);
        if (!inside || p == NOBODY) continue;
        const int i = b.q(xx, y).at("whatmonster").get<int>();
        if (a.status(p, i) == b.status(p, i)) {
          EXPECT_TRUE(a.names(xx, y, p, i));
          continue;
        }
        ++gone;
        EXPECT_FALSE(i == 0 || was >= LAND_ORB) << "wizards and creatures on orbs stand firm";
        EXPECT_EQ(a.status(p, i), STATUS_GONE);
        EXPECT_TRUE(a.empty(xx, y));
      }
    note(std::to_string(gone) + " swallowed");
    EXPECT_EQ(a.of("kills", x.p) - b.of("kills", x.p), gone);
  };
  return c;
}

Cast chaos() {
  Cast c;
  c.spell = 2;
  c.check = [](const Ctx& x, const Dump& b, const Dump& a) {
    EXPECT_LT(a.cv(x.p, 0, "attack"), 6);
    EXPECT_LT(a.cv(x.p, 0, "defend"), 6);
    EXPECT_LT(a.cv(x.p, 0, "mmoves"), 4);
    const auto changed = reshaped(b, a);
    note(std::to_string(changed.size()) + " squares altered");
    EXPECT_FALSE(changed.empty()) << "the vonde is altered";
    for (auto [xx, y] : changed) EXPECT_LE(a.land(xx, y), 7);
  };
  return c;
}

// A used entry of the book: "You do nowt."
Cast nowt() {
  Cast c;
  c.spell = 0;
  c.check = [](const Ctx&, const Dump& b, const Dump& a) { check_nothing(b, a); };
  return c;
}

// --- the changes of the enchantments
void strength(const json& b, const json& a) {
  EXPECT_EQ(field(a, "attack"), (field(b, "attack") + 2) & 255);
  EXPECT_EQ(field(a, "defend"), (field(b, "defend") + 2) & 255);
}
void heroism(const json& b, const json& a) {
  EXPECT_EQ(field(a, "attack"), (field(b, "attack") + 3) & 255);
  EXPECT_EQ(field(a, "defend"), (field(b, "defend") + 3) & 255);
  EXPECT_EQ(field(a, "mmoves"), (field(b, "mmoves") + 1) & 255);
}
void weakness(const json& b, const json& a) {
  EXPECT_EQ(field(a, "attack"), field(b, "attack") / 2);
  EXPECT_EQ(field(a, "defend"), field(b, "defend") / 2);
}
void haste(const json& b, const json& a) { EXPECT_EQ(field(a, "mmoves"), (field(b, "mmoves") * 2) & 255); }
void fly(const json& b, const json& a) {
  EXPECT_EQ(field(a, "fly"), 1);
  EXPECT_EQ(field(a, "mmoves"), (field(b, "mmoves") + 1) & 255);
}
void shield(const json& b, const json& a) { EXPECT_EQ(field(a, "defend"), (field(b, "defend") + 3) & 255); }
void raised(const json& b, const json& a) {
  if (field(b, "status") == STATUS_SHADE) {
    note("raises " + b.at("name").get<std::string>());
    EXPECT_EQ(field(a, "status"), STATUS_UNDEAD);
  } else {
    note("instead: not a corpse");
    EXPECT_EQ(a, b) << "not a corpse: nothing happens";
  }
}
// A shade, else the caster itself, which is no corpse.
Who a_shade(const Ctx& x) {
  Who w = find([](int, int, const monster& m) { return m.status == STATUS_SHADE; });
  return w.found() ? w : Who{x.p, x.i};
}

class EverySpell : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  fs::path out;
  bool keep = false;
  std::array<std::deque<Cast>, PLAYER_SLOTS> plan;
  // Each cast in order: its number, round, player and spell, then what became of it.
  std::vector<std::string> cast_log;

  void SetUp() override {
    hb = &use_headless();
    reset_game();
    LaunchOptions& o = launch_options();
    o = LaunchOptions{};
    o.quick = true;
    o.players = PLAYERS;
    o.board_w = o.board_h = BOARD;
    force_seed(SEED);
    old_dir_ = data_dir();
    set_data_dir(VONDE_TEST_DATA_DIR);
    const char* shots = std::getenv("VONDE_SHOTS");
    keep = shots && *shots;
    if (keep) {
      out = fs::path(shots) / "every_spell";
      fs::remove_all(out);
      fs::create_directories(out);
    }
  }
  void TearDown() override {
    hb->on_idle = nullptr;
    release_pictures();
    set_data_dir(old_dir_);
    clear_forced_seed();
    launch_options() = LaunchOptions{};
    reset_game();
  }

  int run() {
    char program[] = "vonde";
    char* argv[] = {program, nullptr};
    hb->on_idle = [this] { step(); };
    // The game's start-up lines are left on the output: a capture would hide the failures
    // reported while the game runs.
    const int status = test::exit_status([&] { game_entry(1, argv); });
    hb->on_idle = nullptr;
    return status;
  }

  // Screenshots and dumps are written only when they are kept.
  void shot(const std::string& name) {
    if (keep) {
      EXPECT_TRUE(write_screen_png((out / (name + ".png")).string()));
    }
  }
  void save(const std::string& name, const Dump& d) {
    if (!keep) return;
    std::ofstream(out / (name + ".json")) << d.j.dump(1) << "\n";
  }

 private:
  std::string old_dir_;
  std::deque<Event> queue_;
  std::optional<Event> pending_;
  int stalled_ = 0;
  std::tuple<int, int, int> turn_{-1, -1, -1};
  bool fresh_ = false;
  int spaces_ = 0;
  bool books_ = false;
  std::set<std::string> faults_;
  std::string casting_ = "before the first cast";
  std::array<int, PLAYER_SLOTS> queued_in_{};  // the round each player's next cast became next

  [[noreturn]] void stop(const std::string& why) {
    ADD_FAILURE() << why;
    program_exit(95);
  }

  bool consumed(const Event& e) const {
    const InputState& in = input();
    switch (e.kind) {
      case Event::KEY: return in.keys.empty();
      case Event::CLICK: return in.press_count[0] == 0;
      case Event::RCLICK: return in.press_count[1] == 0;
      default: return true;  // a move is seen at the next wait
    }
  }

  // Each creature on the board stands on a square that names it, and each square that names
  // a creature holds it; each fault is reported once.
  void check_squares() {
    const ::testing::AssertionResult r = test::board_consistent();
    if (!r && faults_.insert(r.message()).second)
      ADD_FAILURE() << r.message() << " (round " << thisturn + 1 << ", " << casting_ << ")";
  }

  void give_books() {
    for (int p = 0; p < players; ++p) {
      monster& w = mon[p][0];
      int n = 0;
      w.spells[n++] = 99;  // True Sight stays first
      for (const Cast& c : plan[p])
        if (!c.caster && c.spell != 99 && c.spell != 0) w.spells[n++] = uint8_t(c.spell);
      ASSERT_LE(n, BOOK_ENTRIES);
      w.spellnum = uint8_t(n);
    }
  }

  void deliver(const Event& e) {
    InputState& in = input();
    switch (e.kind) {
      case Event::KEY: in.push_key(e.a); break;
      case Event::MOVE: in.move_to(e.a, e.b); break;
      case Event::CLICK: in.move_to(e.a, e.b); in.press(0); break;
      case Event::RCLICK: in.move_to(e.a, e.b); in.press(1); break;
      case Event::CALL: break;
    }
  }

  void step() {
    check_squares();
    if (!books_) {
      books_ = true;
      give_books();
    }
    if (pending_) {
      if (!consumed(*pending_)) {
        if (++stalled_ > 5000) {
          ADD_FAILURE() << "the game does not take an event (" << casting_ << ")";
          program_exit(97);
        }
        return;
      }
      pending_.reset();
    }
    const auto turn = std::make_tuple(int(thisturn), int(curpla), int(curmon));
    if (turn != turn_) {
      turn_ = turn;
      fresh_ = true;
      spaces_ = 0;
    }
    if (queue_.empty() && fresh_) start_cast();
    fresh_ = false;
    while (!queue_.empty()) {
      Event e = std::move(queue_.front());
      queue_.pop_front();
      if (e.kind == Event::CALL) {
        e.call();
        continue;
      }
      deliver(e);
      pending_ = e;
      stalled_ = 0;
      return;
    }
    bool done = true;
    for (const auto& q : plan) done = done && q.empty();
    if (done) {
      shot("final");
      save("final", dump_now());
      program_exit(ALL_CAST);
    }
    if (++spaces_ > 200 || thisturn > 40) {
      std::string left;
      for (int p = 0; p < PLAYER_SLOTS; ++p)
        for (const Cast& c : plan[p]) left += " p" + std::to_string(p) + ":" + std::to_string(c.spell);
      ADD_FAILURE() << "the game goes on without the next cast (" << casting_ << "); left:" << left;
      program_exit(96);
    }
    input().push_key(' ');
    pending_ = Event{Event::KEY, ' ', 0, {}};
  }

  // At the start of a creature's turn: its player's next cast, if this creature is its caster.
  void start_cast() {
    if (curpla >= players || plan[curpla].empty()) return;
    const Cast& next = plan[curpla].front();
    // A creature's cast comes in the round of the cast before it, or never.
    if (next.caster && curmon == 0 && thisturn > queued_in_[curpla])
      stop("spell " + std::to_string(next.spell) + ": its caster never had a turn");
    const bool mine = next.caster ? next.caster() : curmon == 0;
    if (!mine || moves == 0 || spelt) return;

    auto x = std::make_shared<Ctx>();
    x->cast = next;
    plan[curpla].pop_front();
    queued_in_[curpla] = thisturn;
    x->p = curpla;
    x->i = curmon;
    const monster& c = mon[curpla][curmon];
    x->cx = c.x;
    x->cy = c.y;
    x->row = -1;
    for (int r = 0; r < c.spellnum && x->row < 0; ++r)
      if (c.spells[r] == x->cast.spell) x->row = r;
    char tag[32];
    std::snprintf(tag, sizeof tag, "%02zu_r%02d_p%d_s%02d", cast_log.size() + 1, int(thisturn) + 1,
                  x->p, x->cast.spell);
    const std::string name = tag;
    casting_ = "cast " + name;
    cast_log.push_back(name);
    if (x->row < 0) stop(name + ": not in the book");
    x->shot = [this, name](const std::string& what) { shot(name + "_" + what); };

    outcome.clear();
    auto before = std::make_shared<Dump>(dump_now());
    const int y = 95 + 10 * x->row + 5;
    Script& s = x->s;
    s.key('s');
    s.move(560, y);
    if (x->cast.book_shot) s.call([this, x] { shot(x->cast.book_shot); });
    if (x->cast.real) s.click(560, y);
    else s.rclick(560, y);
    if (x->cast.aim) x->cast.aim(*x);
    if (!x->fail.empty()) stop(name + ": " + x->fail);
    s.call([this, name] { shot(name); });
    s.key(' ');  // "Press space..."
    s.call([this, x, before, name] {
      const Dump after = dump_now();
      save(name, after);
      SCOPED_TRACE(name);
      if (x->cast.check) x->cast.check(*x, *before, after);
      cast_log.back() += " " + outcome;
      // The entry is used up; True Sight stays, and a change of shape brings a book of its own.
      const int entry = after.c(x->p, x->i).at("spells").at(x->row).get<int>();
      if (x->cast.spell == 99) {
        EXPECT_EQ(entry, 99);
      } else if (x->cast.spell != 24) {
        EXPECT_EQ(entry, 0);
      }
      EXPECT_EQ(after.value("spelt"), 1);
    });
    for (Event& e : s.ev) queue_.push_back(std::move(e));
    s.ev.clear();
  }
};

TEST_F(EverySpell, EachSpellOnceInOneGame) {
  plan[0] = {mirror(),
             planting(9, LAND_TREES),
             summons(31, 1, false),
             summons(32, 2, true),
             summons(33, 3, true),
             summons(34, 4, false),
             summons(35, 5, true),
             teleport(1),
             nema(),
             tea(),
             enchantment(5, own_wizard, strength),
             enchantment(6, own_creature, heroism),
             missile(1),
             swarm_spell(),
             enchantment(7, a_shade, raised),
             polymorph()};
  plan[1] = {planting(10, LAND_WALL),
             summons(36, 6, true),
             summons(37, 7, false),
             summons(38, 8, false),
             summons(39, 9, true),
             summons(40, 10, false),
             summons(41, 11, false),
             charm(),
             enchantment(14, enemy_creature, weakness),
             enchantment(15, own_creature, haste),
             missile(3),
             blast(),
             mana_storm(),
             reincarnate(),
             judgement(28)};
  plan[2] = {planting(23, LAND_GRASS),
             planting(25, LAND_MIRKWOODS),
             true_sight(),
             summons(45, 13, false),
             summons(46, 14, true),
             summons(47, 15, false),
             summons(48, 16, true),
             summons(49, 17, false),
             summons(50, 24, true, false),
             summons(51, 18, false),
             wanderers(42, {2, 5}, 5),
             enchantment(16, own_creature, fly),
             enchantment(17, own_wizard, shield),
             missile(4),
             judgement(29)};
  plan[3] = {wanderers(43, {1, 2, 3, 4, 5, 6, 8, 9, 10}, 4),
             forest(),
             summons(52, 19, false),
             summons(53, 20, true, false),
             summons(54, 21, false),
             summons(55, 22, true, false),
             summons(56, 23, false),
             summons(57, 25, true),
             summons(58, 26, false),
             shockwave(),
             earthquake(),
             clone(),
             gift(),
             nowt(),
             chaos()};

  std::set<int> planned;
  for (const auto& q : plan)
    for (const Cast& c : q) planned.insert(c.spell);
  std::set<int> every{0, SPELL_TEA_NUMBER, 99};
  for (int n = 1; n <= 58; ++n) every.insert(n);
  ASSERT_EQ(planned, every);

  EXPECT_EQ(run(), ALL_CAST) << "the game ended before every spell was cast";
  EXPECT_EQ(cast_log.size(), every.size());
  for (const std::string& c : cast_log)
    EXPECT_EQ(c.find("instead"), std::string::npos) << "with this seed every cast has its target: " << c;
  if (HasFailure() || keep)
    for (const std::string& c : cast_log) std::printf("%s\n", c.c_str());
}

// The real program with the headless runner's script: the choice screen, and True Sight chosen
// from it, which stays in the book.
TEST(SpellBookScript, TheChoiceScreenAndTrueSightByTheProgramItself) {
  const char* shots = std::getenv("VONDE_SHOTS");
  const bool keep = shots && *shots;
  const fs::path out = keep ? fs::path(shots) / "spells_book"
                            : fs::temp_directory_path() /
                                  ("vonde_spells_book_" + std::to_string(::getpid()));
  fs::remove_all(out);
  ProgramSetup run;
  run.args = {VONDE_EXE, "--headless", "--script", VONDE_SOURCE_DIR "/tests/scripts/spells_book.txt", "--out",
              out.string(), "--quick", "--seed", "5", "--data-dir", VONDE_TEST_DATA_DIR};
  const int st = run_program(run, std::chrono::seconds(120));
  ASSERT_GE(st, 0) << "ended by itself";
  EXPECT_EQ(st, 3) << "the script runs out while the wizard waits";
  for (const char* n : {"book", "gaze", "gazed"}) EXPECT_TRUE(fs::exists(out / (std::string(n) + ".png"))) << n;
  std::ifstream f(out / "after.json");
  const json after = json::parse(f, nullptr, false);
  ASSERT_FALSE(after.is_discarded());
  const json& wizard = after["mon"][0][0];
  EXPECT_EQ(after["spelt"], 1);
  EXPECT_EQ(wizard["spells"][0], 99);
  EXPECT_EQ(wizard["spellnum"], 25);
  EXPECT_EQ(wizard["status"], STATUS_REAL) << "the wizard must be real";
  EXPECT_EQ(after["curx"], wizard["x"]);
  EXPECT_EQ(after["cury"], wizard["y"]);
  if (!keep) fs::remove_all(out);
}

}  // namespace
}  // namespace vonde
