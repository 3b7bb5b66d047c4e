#include "screen/board_view.h"

#include <algorithm>
#include <array>

#include "core/game_state.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/pictures.h"

namespace vonde {

namespace {

constexpr int TRANSPARENT = 255;
constexpr int OWNER = 254;
constexpr int NO_SUBSTITUTE = -1;

// Puts a picture as if pixel by pixel. A mirrored picture has column c at px + 32 - c, so it
// lands one pixel to the right of the unmirrored one. `owner` and `orb` replace the values 254
// and 247 where given. A store entry that was never loaded draws nothing.
void put_picture(const uint8_t* pic, int px, int py, bool mirror, int owner, int orb) {
  if (!pic) return;
  putpicture32(px, py, pic, mirror, owner == NO_SUBSTITUTE ? -1 : OWNER, owner,
               orb == NO_SUBSTITUTE ? -1 : ORB_COLOUR, orb);
}

// A shade: only the black pixels of its picture, in grey.
void put_shade(const uint8_t* pic, int px, int py, bool mirror) {
  if (!pic) return;
  for (int i = 0; i < PICTURE_BYTES; ++i) {
    if (pic[i] != 0) continue;
    int c = i % 32, r = i / 32;
    putpixel(mirror ? px + 32 - c : px + c, py + r, SHADE_COLOUR);
  }
}

template <size_t N>
const uint8_t* entry(const Block (&store)[N], int i) {
  return i >= 0 && i < int(N) ? store[i].get() : nullptr;
}

// Steps shared by drawtile and drawjustland: the ground, or the off-board colour.
// Gives false off the board.
bool ground(int px, int py, int8_t tilex, int8_t tiley) {
  bool on = on_board_in_table(tilex, tiley);
  setfillstyle(SOLID_FILL, on ? GROUND_COLOUR : OFF_BOARD_COLOUR);
  bar(px, py, px + 31, py + 31);
  return on;
}

// The terrain picture of a square: an orb's squares with its owner's colour, the other terrain
// plain; open ground and unknown codes show nothing.
void draw_land(const square& q, int px, int py) {
  if (q.land >= LAND_ORB)
    put_picture(entry(ball, q.land - LAND_ORB), px, py, false, NO_SUBSTITUTE, ORB_COLOUR + q.whose);
  else if (q.land >= LAND_TREES)
    put_picture(entry(terrt, q.land - 1), px, py, false, NO_SUBSTITUTE, NO_SUBSTITUTE);
}

}  // namespace

int player_colour(int p) { return p >= 0 && p < PLAYER_SLOTS ? pcol[p] : FRAME_COLOUR; }

namespace {

// The squares of the view from column c0 to c1 and row r0 to r1, and the frames over them.
void drawsquares(int8_t centrex, int8_t centrey, int c0, int r0, int c1, int r1) {
  for (int i = c0; i <= c1; ++i)
    for (int j = r0; j <= r1; ++j)
      drawtile(int8_t(centrex + i - 7), int8_t(centrey + j - 7), centrex, centrey);
  setcolor(FRAME_COLOUR);
  rectangle(223, 223, 257, 257);
  rectangle(0, 0, 480, 479);
  int right = view_px(width, centrex);
  if (right > 480) right = 480;
  int bottom = view_px(height, centrey);
  rectangle(view_px(0, centrex), view_px(0, centrey), right, bottom);
}

}  // namespace

void drawmap(int8_t centrex, int8_t centrey) {
  if (m) m->bitmapoff();
  drawsquares(centrex, centrey, 0, 0, 14, 14);
  if (m) {
    m->setbounds(centrex, centrey);
    m->bitmapon(cursor, player_colour(curpla));
  }
}

void drawviewpart(int left, int top, int right, int bottom) {
  if (m) m->bitmapoff();
  const int8_t cx = int8_t(curx), cy = int8_t(cury);
  drawsquares(cx, cy, std::max(left, 0) / 32, std::max(top, 0) / 32, std::min(right / 32, 14),
              std::min(bottom / 32, 14));
  if (m) m->bitmapon(cursor, player_colour(curpla));
}

int drawtile(int8_t tilex, int8_t tiley, int8_t centrex, int8_t centrey) {
  const int px = view_px(tilex, centrex), py = view_px(tiley, centrey);
  if (!ground(px, py, tilex, tiley)) return 1;
  const square& q = sq[tilex][tiley];
  if (q.land == LAND_ORB && q.whatside != NOBODY) {
    // A creature on an orb's centre: the picture of both stands for it.
    put_picture(start, px, py, false, player_colour(q.whatside), ORB_COLOUR + q.whose);
    return 0;
  }
  draw_land(q, px, py);
  if (q.whatside == NOBODY || q.whatside >= PLAYER_SLOTS || q.whatmonster >= CREATURE_SLOTS)
    return 0;
  const monster& c = mon[q.whatside][q.whatmonster];
  const bool mirror = q.whatside % 2 == 1;  // players 1 and 3 face the other way
  const uint8_t* pic = entry(tile, c.graphic);
  if (c.status == STATUS_SHADE)
    put_shade(pic, px, py, mirror);
  else
    put_picture(pic, px, py, mirror, pcol[q.whatside], NO_SUBSTITUTE);
  return 0;
}

int drawjustland(int8_t tilex, int8_t tiley, int8_t centrex, int8_t centrey) {
  if (SLIDE == 0) return 0;
  const int px = view_px(tilex, centrex), py = view_px(tiley, centrey);
  if (!ground(px, py, tilex, tiley)) return 1;
  draw_land(sq[tilex][tiley], px, py);
  return 0;
}

void spritepath(int ax, int ay, int bx, int by, const uint8_t* thistile) {
  if (SLIDE == 0) return;
  // The block under the picture; 33 x 33 pixels is the most a block of a truncated point can be.
  std::array<uint8_t, 4 + 33 * 33> under{};
  double x = ax, y = ay;
  const double xstep = (bx - ax) / 16.0, ystep = (by - ay) / 16.0;
  getimage(int(x), int(y), int(x + 32), int(y + 32), under.data());
  for (int n = 0; n < 16; ++n) {
    drawjustframe(int(x), int(y), thistile);
    // Near the view's edge the picture stays where it is for the rest of the slide.
    if (16 <= x && x <= 464 && 16 <= y && y <= 464) {
      delay(17);
      putimage(int(x), int(y), under.data(), COPY_PUT);
      getimage(int(x + xstep), int(y + ystep), int(x + xstep + 32), int(y + ystep + 32),
               under.data());
      x += xstep;
      y += ystep;
    }
  }
}

void drawjustframe(int x, int y, const uint8_t* thistile) {
  put_picture(thistile, x, y, curpla % 2 == 1, player_colour(curpla), NO_SUBSTITUTE);
}

void bigtile(int tilex, int tiley, const uint8_t* which, int size, int c) {
  if (!which) return;
  for (int i = 0; i < PICTURE_BYTES; ++i) {
    int v = which[i];
    if (v == TRANSPARENT) continue;
    setfillstyle(SOLID_FILL, v == OWNER ? c : v);
    int left = tilex + (i % 32) * size, top = tiley + (i / 32) * size;
    bar(left, top, left + size, top + size);
  }
}

}  // namespace vonde
