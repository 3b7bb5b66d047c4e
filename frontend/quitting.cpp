/*
 * Ends the program from its different screens. Each way out closes graphics before anything is
 * written in text mode, and program_exit comes last because control does not come back from it.
 */
#include "frontend/quitting.h"

#include "core/game_state.h"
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
  // Holds the farewell on screen until a key comes, before closegraph ends graphics mode.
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

void quit_after_end() {
  note_game_over();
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
