// The "?" page: the controls in a window over the board view, until a key.
#include "core/game_state.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"

namespace vonde {

void screenmsgs::help() {
  setfillstyle(SOLID_FILL, 0);
  setcolor(7);
  if (m) m->bitmapoff();
  bar(150, 100, 330, 400);
  rectangle(150, 100, 330, 400);
  bigtile(174, 110, loga, 2, 0);
  bigtile(238, 110, logb, 2, 0);

  // Headings in white; the entries are 17 columns wide, the key name ending in the last.
  const struct {
    int y, colour;
    const char* text;
  } lines[] = {
      {180, 15, "Moving:"},
      {190, 7, " Cast spells:   s"},
      {200, 7, " Fire:          f"},
      {210, 7, " Next:    <space>"},
      {220, 7, " Fly:           t"},
      {230, 7, " Quit:          Q"},
      {240, 7, " Quit fast:     !"},
      {250, 7, " Move:     keypad"},
      {260, 7, " Move map:  mouse"},
      {280, 15, "Aiming:"},
      {290, 7, " Move map:  click"},
      {300, 7, " Select:  <space>"},
      {320, 15, "Spells:"},
      {330, 7, " Real:     lclick"},
      {340, 7, " Illusion: rclick"},
      {350, 7, " Help:    <space>"},
      {370, 7, "Press something to"},
      {380, 7, "return to the game."},
  };
  settextstyle(0, 0, 1);
  for (const auto& l : lines) {
    setcolor(l.colour);
    outtextxy(160, l.y, l.text);
  }

  mygetch();  // the key closes the page and goes no further
  if (m) m->bitmapon(cursor, player_colour(curpla));
}

}  // namespace vonde
