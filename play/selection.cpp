/*
 * Moves a target square by mouse clicks or by one keypad digit, writing the result through the
 * caller's pointers. The signed versions do the work; the unsigned ones copy into signed locals,
 * call them and copy back. A coordinate below 0 therefore comes back as a high byte (-1 as 255),
 * which the caller must read as signed again before testing it against the board.
 */
#include "core/seats.h"
#include "play/selection.h"

#include "core/direction_keys.h"
#include "core/game_state.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"

namespace vonde {

void select(int8_t* tgx, int8_t* tgy, int) {
  Asking asking(Prompt::SQUARE);
  for (;;) {
    while (m->wheremouse() == tf::no) {
      cycleballs();
      if (kbhit()) {
        getch();
        return;
      }
      idle_step();
    }
    // The pointer stays on the board's squares in view, so the click names a board square.
    *tgx = int8_t(*tgx + m->x / 32 - 7);
    *tgy = int8_t(*tgy + m->y / 32 - 7);
    // The clicked square is now the target and is drawn at the view's centre, pixels 224 to 255.
    // The pointer is put in its middle, where another click gives 240 / 32 - 7 = 0 and moves
    // nothing.
    drawmap(*tgx, *tgy);
    m->putat(240, 240);
    s->recho(*tgx, *tgy);
  }
}

void select(uint8_t* tgx, uint8_t* tgy, int which) {
  int8_t x = int8_t(*tgx), y = int8_t(*tgy);
  select(&x, &y, which);
  *tgx = uint8_t(x);
  *tgy = uint8_t(y);
}

void getadj(int8_t* tgx, int8_t* tgy) {
  s->usekeys();
  rectangle(192, 192, 288, 288);
  Asking asking(Prompt::ADJACENT);
  for (;;) {
    const int k = keypad_key(getch());
    delay(1);
    int dx = 0, dy = 0;
    switch (k) {
      case '8': dy = -1; break;
      case '2': dy = 1; break;
      case '4': dx = -1; break;
      case '6': dx = 1; break;
      case '7': dx = -1; dy = -1; break;
      case '9': dx = 1; dy = -1; break;
      case '1': dx = -1; dy = 1; break;
      case '3': dx = 1; dy = 1; break;
      // Inside the switch, continue belongs to the for loop: another key is dropped and the wait
      // goes on.
      default: continue;
    }
    *tgx = int8_t(*tgx + dx);
    *tgy = int8_t(*tgy + dy);
    return;
  }
}

void getadj(uint8_t* tgx, uint8_t* tgy) {
  int8_t x = int8_t(*tgx), y = int8_t(*tgy);
  getadj(&x, &y);
  *tgx = uint8_t(x);
  *tgy = uint8_t(y);
}

void usemouse() {
  m->bitmapoff();
  setcolor(7);
  setfillstyle(SOLID_FILL, 0);
  bar(170, 260, 330, 292);
  rectangle(170, 260, 330, 292);
  outtextxy(180, 262, "Use the mouse to");
  outtextxy(180, 272, "highlight squares;");
  outtextxy(180, 282, "Space to select.");
  m->bitmapon(cursor, player_colour(curpla));
}

}  // namespace vonde
