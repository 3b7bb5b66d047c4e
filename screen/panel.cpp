#include "screen/panel.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/pictures.h"

namespace vonde {

std::optional<screenmsgs> s;

namespace {

// Panel colours.
constexpr int HEADING = 12;
constexpr int BOX = 13;
constexpr int SQUARE_BOX = 14;
constexpr int STATS = 7;
constexpr int UNDEAD = 8;
constexpr int FLYING = 3;
constexpr int MAGICAL = 5;

void clear(int left, int top, int right, int bottom) {
  setfillstyle(SOLID_FILL, 0);
  bar(left, top, right, bottom);
}

void text(int x, int y, int colour, const std::string& t) {
  setcolor(colour);
  outtextxy(x, y, t.c_str());
}

// A record's text field; a field filled to the brim still ends at its own size.
template <size_t N>
std::string field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

std::string number(int v) { return std::to_string(v); }

bool is_player(int p) { return p >= 0 && p < PLAYER_SLOTS; }

std::string player_name(int p) { return is_player(p) ? field(pname[p]) : std::string(); }

// What sets the creature apart, on the row at y and the one under it.
void traits(const monster& c, int y) {
  if (undead_kind(c.id)) text(486, y, UNDEAD, "(undead)");
  if (c.fly) text(486, y + 10, FLYING, "(flying)");
  if (c.spellnum) text(556, y + 10, MAGICAL, "(magical)");
}

// A framed black box over the board for a prompt, ready for its text.
void prompt_box(int left, int top, int right, int bottom) {
  setcolor(STATS);
  setfillstyle(SOLID_FILL, 0);
  bar(left, top, right, bottom);
  rectangle(left, top, right, bottom);
  settextstyle(0, 0, 1);
}

// The combat box's inside, frame excluded.
void clear_combat() { clear(483, 298, 636, 351); }

// The combat box's fourth line: a message too long for it goes on over the row below, broken
// at a space, so that every word shows whole inside the frame.
void last_line(int colour, const std::string& t) {
  constexpr size_t FITS = (636 - 486 + 2) / 8;  // a letter's last column is blank spacing
  if (t.size() <= FITS) {
    text(486, 330, colour, t);
    return;
  }
  size_t cut = t.rfind(' ', FITS);
  if (cut == std::string::npos || cut == 0) cut = FITS;
  text(486, 330, colour, t.substr(0, cut));
  text(486, 340, colour, t.substr(t[cut] == ' ' ? cut + 1 : cut, FITS));
}

// The first four lines of the combat box: who, what, whom.
void combat_heading(const monster& attacker, const std::string& verb, const monster& defender) {
  clear_combat();
  text(486, 300, player_colour(attacker.whatside), field(attacker.name));
  text(486, 310, STATS, verb);
  text(486, 320, player_colour(defender.whatside), field(defender.name));
}

}  // namespace

screenmsgs::screenmsgs() {
  console_print("Checking screen...\n");
  logsp = allocate_block(PICTURE_BYTES);
  loga = allocate_block(PICTURE_BYTES);
  logb = allocate_block(PICTURE_BYTES);
  load_picture("loga.dat", loga);
  load_picture("logb.dat", logb);
  load_picture("spells.dat", logsp);
}

void screenmsgs::logo() {
  settextstyle(0, 0, 1);
  clear(481, 0, 640, 75);
  bigtile(490, 10, loga, 2, 0);
  bigtile(554, 10, logb, 2, 0);
}

void screenmsgs::boxes() {
  settextstyle(0, 0, 1);
  clear(481, 75, 640, 480);
  text(482, 87, HEADING, "Player and mode:");
  text(482, 187, HEADING, "This creature:");
  text(482, 287, HEADING, "Combat:");
  text(482, 387, HEADING, "Looking at:");
  struct Box {
    int l, t, r, b;     // outline
    int il, it, ir, ib;  // inside
  };
  static constexpr Box frames[] = {
      {482, 97, 585, 112, 483, 97, 580, 111},   {482, 117, 585, 132, 483, 117, 580, 131},
      {482, 197, 637, 253, 483, 197, 637, 252}, {482, 297, 637, 352, 483, 297, 636, 351},
      {482, 397, 637, 479, 483, 397, 637, 479},
  };
  for (const Box& f : frames) {
    clear(f.il, f.it, f.ir, f.ib);
    setcolor(BOX);
    rectangle(f.l, f.t, f.r, f.b);
  }
}

void screenmsgs::hintecho(const std::string& advice) {
  constexpr int WIDTH = 18, LINES = 5;  // characters of the box, lines of it
  settextstyle(0, 0, 1);
  clear(486, 300, 636, 350);
  std::string line, rest = advice;
  int y = 300;
  for (int n = 0; n < LINES && !rest.empty(); ++n, y += 10) {
    size_t cut = rest.size() <= size_t(WIDTH) ? rest.size() : rest.rfind(' ', WIDTH);
    if (cut == std::string::npos || cut == 0) cut = std::min(rest.size(), size_t(WIDTH));
    text(486, y, STATS, rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
  }
}

void screenmsgs::plecho(int player) {
  settextstyle(0, 0, 1);
  clear(486, 100, 566, 110);
  if (!is_player(player)) return;
  text(486, 100, pcol[player], player_name(player));
}

void screenmsgs::turn_of(int player) {
  settextstyle(0, 0, 1);
  if (is_player(player)) text(486, 200, pcol[player], player_name(player) + "'s turn");
}

void screenmsgs::sound_notice() {
  settextstyle(0, 0, 1);
  clear_combat();
  text(486, 300, 15, noisy ? "Sound on (F2)" : "Sound off (F2)");
}

void screenmsgs::press_a_key() {
  settextstyle(0, 0, 1);
  text(485, 140, STATS, "press a key");
}

void screenmsgs::modecho(int mode) {
  settextstyle(0, 0, 1);
  clear(485, 120, 573, 129);
  switch (mode) {
    case MODE_MOVES:
      text(485, 120, BOX, "MOVES:");
      text(539, 120, BOX, number(moves));
      break;
    case MODE_FLIGHT:
      text(485, 120, BOX, "FLIGHT:");
      text(549, 120, BOX, number(moves));
      break;
    case MODE_NEXT_PIECE: text(485, 120, 15, "NEXT PIECE"); break;
    case MODE_AIMING: text(485, 120, 12, "AIMING"); break;
    case MODE_NEW_TURN: text(485, 120, BOX, "NEW TURN"); break;
    default: break;  // nothing to say: the line stays clear
  }
}

void screenmsgs::mecho(int player, int creature) {
  settextstyle(0, 0, 1);
  clear(486, 200, 636, 250);
  if (!is_player(player) || creature < 0 || creature >= CREATURE_SLOTS) return;
  const monster& c = mon[player][creature];
  text(486, 200, STATS, field(c.name));
  text(486, 210, STATS, "Attack strength: ");
  text(616, 210, STATS, number(c.attack));
  text(486, 220, STATS, "Defend strength: ");
  text(616, 220, STATS, number(c.defend));
  if (c.mshots) {
    // Set against the frame, a letter's width clear of "(undead)" and with the numbers run
    // together with the "x", so that no number of digits overlaps its neighbour.
    std::string range = "Range:" + number(c.range) + "x" + number(c.mshots);
    if (undead_kind(c.id) && 637 - 8 * int(range.size()) < 486 + 8 * 9) range.erase(1, 4);  // "R:"
    text(637 - 8 * int(range.size()), 230, STATS, range);
  }
  traits(c, 230);
}

void screenmsgs::fecho(monster attacker, monster defender, int outcome) {
  settextstyle(0, 0, 1);
  combat_heading(attacker, field(attacker.atmes), defender);
  switch (outcome) {
    case BLOW_SLAIN: last_line(4, field(attacker.diemes)); break;
    case BLOW_WITHSTOOD: last_line(STATS, field(attacker.defmes)); break;
    case BLOW_ALREADY_SHADE: last_line(5, "but a little late..."); break;
    case BLOW_UNDEAD_DEFENDER: last_line(10, "who's already died..."); break;
    default: break;
  }
}

void screenmsgs::shecho(monster attacker, monster defender, int outcome, int kind) {
  settextstyle(0, 0, 1);
  // A verb of two letters or fewer is no verb at all.
  std::string verb = field(attacker.shotmes);
  if (verb.size() <= 2) verb = "shoots at";
  combat_heading(attacker, verb, defender);
  switch (outcome) {
    case SHOT_HIT_TREE: last_line(STATS, "but hits a tree."); break;
    case SHOT_DODGED: last_line(5, "who dodges."); break;
    case SHOT_KILLED: {
      static const char* const deaths[] = {"and grins nastily.", "transfixing it.",
                                           "frying it's brain.", "disintegrating it!"};
      if (kind >= 0 && kind < 4) last_line(4, deaths[kind]);
      break;
    }
    default: break;
  }
}

void screenmsgs::trecho(monster attacker, int chopped) {
  settextstyle(0, 0, 1);
  clear_combat();
  const int own = player_colour(attacker.whatside);
  text(486, 300, own, field(attacker.name));
  if (!chopped) {
    text(486, 310, own, "fails hopelessly");
    text(486, 320, own, "to hit even a tree!");
  } else {
    text(486, 310, 2, "hacks up the tree");
    text(486, 320, 2, "and looks smug.");
  }
}

void screenmsgs::recho(int8_t sqx, int8_t sqy) {
  settextstyle(0, 0, 1);
  // All inside the yellow frame, which stands one column right of the panel's own: that
  // column's corners would stay in the panel frame's colour.
  clear(483, 398, 637, 478);
  setcolor(SQUARE_BOX);
  rectangle(482, 397, 638, 479);
  text(486, 400, HEADING, "Square: ");
  text(550, 400, HEADING, number(sqx));
  text(574, 400, HEADING, number(sqy));
  // Nothing is known of a square off the board.
  if (sqx < 0 || sqy < 0 || sqx >= width || sqy >= height) return;
  const square& q = sq[sqx][sqy];

  // Trees and orbs belong to somebody; trees can outlive any owner.
  auto owner = [&](int x, int colour) {
    if (is_player(q.whose))
      text(x, 410, pcol[q.whose], player_name(q.whose));
    else
      text(x, 410, colour, "nobody");
  };
  switch (q.land) {
    case LAND_GROUND: break;
    case LAND_TREES:
      text(486, 410, 2, "Trees of");
      owner(558, 2);
      break;
    case LAND_WALL: text(486, 410, 4, "Wall"); break;
    case LAND_STUMP: text(486, 410, 6, "A stump"); break;
    case LAND_CRATER: text(486, 410, 6, "A crater"); break;
    case LAND_MIRKWOODS: text(486, 410, 8, "Mirkwoods"); break;
    case LAND_GRASS: text(486, 410, 10, "Tall grass"); break;
    case LAND_FIRES: text(486, 410, 4, "Raging fires"); break;
    case LAND_FLAMES: text(486, 410, 12, "Tall flames"); break;
    default:
      if (q.land >= LAND_ORB) {
        text(486, 410, 7, "An Orb of");
        owner(566, 7);
      }
      break;
  }

  if (!is_player(q.whatside) || q.whatmonster >= CREATURE_SLOTS) return;
  const monster& c = mon[q.whatside][q.whatmonster];
  if (c.status == STATUS_SHADE) {
    text(486, 420, UNDEAD, "The shade of a");
    text(486, 430, UNDEAD, field(c.name));
    return;
  }
  const int own = pcol[q.whatside];
  if (q.whatmonster == 0) {
    text(486, 420, own, player_name(q.whatside));
    text(486, 430, own, "himself.");
  } else {
    text(486, 420, STATS, field(c.name));
    text(486, 430, STATS, "loyal to");
    text(486, 440, own, player_name(q.whatside));
  }
  traits(c, 450);
}

void screenmsgs::usespace() {
  // The larger keypad notice would show round the edges of this box.
  if (keys_notice) drawviewpart(200, 305, 335, 327);
  keys_notice = false;
  prompt_box(190, 310, 330, 322);
  outtextxy(195, 312, "Press space...");
}

void screenmsgs::usekeys() {
  keys_notice = true;
  prompt_box(200, 305, 335, 327);
  outtextxy(210, 307, "Use keypad to");
  outtextxy(210, 317, "select a square.");
}

}  // namespace vonde
