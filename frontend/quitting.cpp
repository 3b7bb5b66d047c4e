#include "frontend/quitting.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/options.h"
#include "core/seats.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/session.h"
#include "platform/system.h"
#include "screen/pictures.h"
#include "screen/animations.h"

namespace vonde {

namespace {

// Does nothing when m is null.
void free_pointer_area() {
  if (m) m->unsetbounds();
}

}  // namespace

int bossmsg() {
  // No command interpreter is run: the listing comes from the system's own figures.
  show_memory_listing();
  return 1;
}

void exit_with_release() {
  release_pictures();
  program_exit(0);
}

void quit_game() {
  moof(curx, cury);
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 640, 480);
  settextstyle(0, 0, 1);
  outtextxy(240, 190, "You agree to differ.");
  outtextxy(268, 210, "(press a key)");
  getch();
  closegraph();
  clrscr();
  free_pointer_area();
  exit_with_release();
}

void quit_setup() {
  closegraph();
  exit_with_release();
}

// "Play again? (Y/N)" under the last end screen, when a person takes part (a game of
// computers alone ends as it did). Y asks the launch for a new game, N or Escape leaves.
bool play_again() {
  if (std::none_of(seats, seats + players, [](Seat s) { return s == Seat::PERSON; })) return false;
  setfillstyle(SOLID_FILL, 0);
  bar(0, 448, 639, 463);
  settextstyle(0, 0, 1);
  setcolor(15);
  outtextxy(252, 452, PLAY_AGAIN_LINE);
  for (;;) {
    while (!kbhit()) idle_step();
    const int k = getch();
    if (k == 'y' || k == 'Y') return true;
    if (k == 'n' || k == 'N' || k == KEY_ESCAPE || k == '!') return false;
  }
}

void quit_after_end() {
  note_game_over();
  if (launch_options().play_again && play_again()) {
    // The window stays: the next game opens on its set-up screen.
    request_play_again();
    release_pictures();
    program_exit(0);
  }
  closegraph();
  clrscr();
  free_pointer_area();
  exit_with_release();
}

void boss_key() {
  closegraph();
  clrscr();
  // Has to follow clrscr, which would wipe the listing.
  bossmsg();
  free_pointer_area();
  program_exit(0);
}

void boss_key_at_once() {
  closegraph();
  bossmsg();
  program_exit(0);
}

}  // namespace vonde
