#include "turn/between_rounds.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/random.h"
#include "platform/graphics.h"
#include "play/combat.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"
#include "screen/animations.h"
#include "sound/beeps.h"
#include "turn/endings.h"
#include "turn/statistics.h"

namespace vonde {

namespace {


// The creature on a square, or none (also for a square that names no real slot).
monster* occupant(const square& q) {
  if (q.whatside >= PLAYER_SLOTS || q.whatmonster >= CREATURE_SLOTS) return nullptr;
  return &mon[q.whatside][q.whatmonster];
}

void vacate(square& q) {
  q.whatside = NOBODY;
  q.whatmonster = 0;
}

// The land's one way of looking round: every source square, column by column, and around it
// the 3 x 3 block (the source itself included), again column by column. The board is read as
// it is at that moment, so a square that turns into a source before the scan reaches it acts
// as one in the same scan.
template <class IsSource, class Visit>
void scan(IsSource is_source, Visit visit) {
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      if (!is_source(sq[x][y])) continue;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (on_board(x + dx, y + dy)) visit(x, y, x + dx, y + dy);
    }
}

void bury(int p) {
  s->decho(p);
  for (int i = 0; i < std::clamp<int>(maxmon, 0, CREATURE_SLOTS); ++i) {
    monster& c = mon[p][i];
    c.status = STATUS_GONE;
    if (c.x < MAX_BOARD && c.y < MAX_BOARD) {
      square& q = sq[c.x][c.y];
      if (q.whatside == p && q.whatmonster == i) vacate(q);
    }
  }
  isalive[p] = 0;
}

// Nature has taken the creature on (nx, ny), next to the source (sx, sy): the view shows the
// source, the combat box says what happened, and the square blows up. Waits for a key.
void taken(int sx, int sy, int nx, int ny, const char* line1, const char* line2, int name_x,
           int name_y) {
  square& n = sq[nx][ny];
  monster& victim = *occupant(n);
  drawmap(int8_t(sx), int8_t(sy));
  setfillstyle(SOLID_FILL, 0);
  bar(482, 297, 638, 351);
  setcolor(15);
  rectangle(482, 297, 638, 351);
  downbip(1);
  settextstyle(0, 0, 1);
  setcolor(15);
  outtextxy(485, 300, line1);
  outtextxy(485, 310, line2);
  setcolor(player_colour(n.whatside));
  outtextxy(name_x, name_y, std::string(victim.name, strnlen(victim.name, sizeof victim.name)).c_str());
  victim.status = STATUS_GONE;
  vacate(n);
  curx = uint8_t(sx);
  cury = uint8_t(sy);
  foom(nx, ny);
  mygetch();
}

void mirkwoods_devour() {
  scan([](const square& q) { return q.land == LAND_MIRKWOODS && q.whose != OWNER_NEW_MIRKWOODS; },
       [](int sx, int sy, int nx, int ny) {
         const square& n = sq[nx][ny];
         const monster* c = occupant(n);
         if (!c || n.land == LAND_TREES || n.land == LAND_ORB) return;
         if (decide(3, c->defend))
           taken(sx, sy, nx, ny, "The vile Mirkwoods", "Consume a", 485, 320);
       });
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (sq[x][y].whose == OWNER_NEW_MIRKWOODS) sq[x][y].whose = 0;
}

void fires_spread() {
  scan([](const square& q) { return q.land == LAND_FIRES; },
       [](int sx, int sy, int nx, int ny) {
         square& n = sq[nx][ny];
         if (const monster* c = occupant(n); c && n.land < LAND_ORB) {
           // A creature that fire cannot hurt also keeps this fire off the grass it stands on.
           if (c->immunities == 3) return;
           if (decide(3, c->defend)) {
             n.land = LAND_FIRES;
             taken(sx, sy, nx, ny, "Sparks leap onto", "a", 500, 310);
           }
         }
         if (n.land == LAND_GRASS && random(2) == 0) n.land = LAND_FLAMES;
       });
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (sq[x][y].land == LAND_FIRES) sq[x][y].land = LAND_GROUND;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (sq[x][y].land == LAND_FLAMES) sq[x][y].land = LAND_FIRES;
}

void grass_spreads() {
  scan([](const square& q) { return q.land == LAND_GRASS; },
       [](int, int, int nx, int ny) {
         // The draw is made for every neighbour, whatever it holds.
         if (random(32) == 0 && sq[nx][ny].land == LAND_GROUND) sq[nx][ny].land = LAND_GRASS;
       });
}

}  // namespace

int tweenturns() {
  ++thisturn;
  for (curpla = 0; curpla < players && curpla < PLAYER_SLOTS; ++curpla) {
    const uint8_t wizard = mon[curpla][0].status;
    if (isalive[curpla] && (wizard == STATUS_GONE || wizard == STATUS_SHADE)) bury(curpla);
  }
  // Nature's rolls are booked in its own row, never a player's.
  curpla = NATURE;
  getstrengths();

  int living = 0;
  for (uint8_t alive : isalive) living += alive ? 1 : 0;
  if (living <= 1) {
    // One more column, so that the charts, which stop before the last one, show this round.
    ++thisturn;
    getstrengths();
    if (living == 1) ending();
    endingtwo();
  }

  mirkwoods_devour();
  fires_spread();
  grass_spreads();
  return 0;
}

}  // namespace vonde
