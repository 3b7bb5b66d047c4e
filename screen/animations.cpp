/*
 * Draws the short effects played over the board view, placing them by square relative to the
 * view's centre in curx and cury. foom paints picture frames and then redraws its square, while
 * moof and swarm draw in XOR mode, where a second identical drawing removes the first. They block
 * until finished, with delays setting the pace.
 */
#include "screen/animations.h"

#include <cstdint>

#include "core/game_state.h"
#include "core/random.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/pictures.h"

namespace vonde {

namespace {

int square_px(int sqx) { return view_px(sqx, curx); }
int square_py(int sqy) { return view_px(sqy, cury); }

void ground(int px, int py) {
  // The corners of bar are inclusive, so 31 covers the 32 pixels of a square.
  setfillstyle(SOLID_FILL, GROUND_COLOUR);
  bar(px, py, px + 31, py + 31);
}

void cross_at(int x, int y) {
  line(x, y - 2, x, y + 2);
  line(x - 2, y, x + 2, y);
}

}  // namespace

void foom(int sqx, int sqy) {
  if (m) m->bitmapoff();
  const int px = square_px(sqx), py = square_py(sqy);
  // An absent frame still takes its 50 ms, so the blast keeps its length.
  for (uint8_t* frame : shroom) {
    if (frame) {
      for (int j = 0; j < PICTURE_BYTES; ++j) {
        const int v = frame[j];
        if (v == 255) continue;
        // Frames are stored row by row, 32 pixels wide: byte 70 is column 6 of row 2. Value 255 is
        // see-through.
        putpixel(px + j % 32, py + j / 32, v);
        // The black pixels poll the mouse: the pointer's place is kept up, and a click made
        // during the blast is lost.
        if (v == 0 && m) m->wheremouse();
      }
    }
    delay(50);
    ground(px, py);
  }
  ground(px, py);
  drawtile(int8_t(sqx), int8_t(sqy), int8_t(curx), int8_t(cury));
  if (m) m->bitmapon(cursor, player_colour(curpla));
  delay(100);
}

void boof(int sqx, int sqy) {
  const int cx = square_px(sqx) + 16, cy = square_py(sqy) + 16;
  // The rings close in by 17 pixels a step, and colour 7 falls on the previous step's colour 15:
  // at n = 10 the radii are 170 and 187, and 187 was colour 15 at n = 11.
  for (int n = 20; n >= 1; --n) {
    setcolor(15);
    circle(cx, cy, 17 * n);
    setcolor(7);
    circle(cx, cy, 17 * n + 17);
    setcolor(8);
    circle(cx, cy, 17 * n + 34);
    setcolor(0);
    circle(cx, cy, 20 * n + 51);
  }
}

// The five strokes add up to zero both ways, so the star ends where it began. With a nonzero del
// it is drawn again after the pause, which erases it if the caller has set XOR mode.
void penty(int frame, int del) {
  const int f = frame;
  const int sx = getx(), sy = gety();
  for (int pass = 0; pass < (del ? 2 : 1); ++pass) {
    if (pass) {
      delay(unsigned(del));
      moveto(sx, sy);
    }
    linerel(5 * f, 14 * f);
    linerel(-14 * f, -9 * f);
    linerel(18 * f, 0);
    linerel(-14 * f, 9 * f);
    linerel(5 * f, -14 * f);
  }
}

void moof(int sqx, int sqy) {
  setcolor(13);
  setwritemode(XOR_PUT);
  const int x = square_px(sqx) + 16, y0 = square_py(sqy);
  for (int n = 0; n < 16; ++n) {
    const int i = n < 8 ? n + 1 : 16 - n;  // 1..8, then 8..1
    if (noisy) sound(unsigned(random(1000) + 100 * i + 1200));
    // The star is 14 * i high, so starting 7 * i above the middle keeps it centred as it grows.
    moveto(x, y0 + 16 - 7 * i);
    penty(i, 30);
  }
  nosound();
  // Left in XOR mode, later lines would mix with what lies beneath them.
  setwritemode(COPY_PUT);
}

// Covers columns xa to xb - 1 and rows ya to yb - 1, so xb and yb must be the larger: 3 to 5 spans
// 64 pixels.
void swarm(int xa, int ya, int xb, int yb, int num) {
  const int w = (xb - xa) * 32, h = (yb - ya) * 32;
  const int ox = square_px(xa), oy = square_py(ya);
  setwritemode(XOR_PUT);
  setcolor(13);
  for (int n = 0; n < num; ++n) {
    const int x1 = ox + random(w);
    const int y1 = oy + random(h);
    const int x2 = ox + random(w);
    const int y2 = oy + random(h);
    cross_at(x1, y1);
    cross_at(x2, y2);
    if (noisy) {
      sound(unsigned(random(1600) + 600));
      delay(unsigned(random(15)));
      nosound();
    } else {
      delay(20);
    }
    cross_at(x1, y1);
    cross_at(x2, y2);
  }
  setwritemode(COPY_PUT);
  for (int c = xa; c < xb; ++c)
    for (int r = ya; r < yb; ++r) drawtile(int8_t(c), int8_t(r), int8_t(curx), int8_t(cury));
}

}  // namespace vonde
