#include "frontend/title.h"

#include <algorithm>
#include <vector>

#include "core/options.h"
#include "core/random.h"
#include "platform/graphics.h"
#include "platform/session.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/pictures.h"

namespace vonde {

const char* const title_text[14] = {
    "vonde: a battle of wizards for two to four players at one PC.",
    "Pictures, letters, spells and noises all brewed in our own",
    "workshop, one pixel and one beep at a time. Share the keyboard,",
    "share the mouse, share the blame - but never share your orb.",
    "This is version " VONDE_VERSION ". Play it, lend it, lose at it.",
    "",
    "Press '?' in the game for help. 'Num lock' must be on...",
    "",
    "A word of warning: the speaker noises of this game have been",
    "known to startle cats, wake the neighbours and bring on fits of",
    "humming. The makers accept no blame for any of it, and point the",
    "faint of heart to 'Nosound' on the set-up screen.",
    "",
    "Good luck folks!",
};

namespace {

using Picture = std::vector<uint8_t>;

Picture read_picture(const char* name) {
  Picture p(PICTURE_BYTES);
  load_picture(name, p.data());
  return p;
}

void open_graphics_mode() {
  initgraph();
  int error = graphresult();
  if (error != grOk) {
    console_error("Graphics error: %s\n", grapherrormsg(error));
    // Nobody at a terminal: asking would only show a question that ends at once.
    if (console_can_answer()) {
      console_print("Press any key to halt:");
      getch();
    }
    program_exit(1);
  }
}

// One pass of the logo at `size`: each half drawn byte by byte as size x size blocks, shrunk
// towards (310, 200) and shaken by up to r - 1 pixels. The draws are made for every byte, drawn
// or not, x before y.
void logo_pass(const Picture& left, const Picture& right, double size, int r) {
  for (int half = 0; half < 2; ++half) {
    const Picture& p = half ? right : left;
    for (int i = 0; i < PICTURE_BYTES; ++i) {
      const double x0 = half ? 309 : 310 - 32 * size;
      int x = int((i % 32) * size + x0 + random(r));
      int y = int((i / 32) * size + (200 - 16 * size) + random(r));
      int c = logo_colour(p[i]);
      if (c < 0) continue;
      setfillstyle(SOLID_FILL, c);
      bar(x, y, int(x + size - 1), int(y + size - 1));
    }
  }
  idle_step();  // each pass is one frame of the animation
}

void black(int first, int last) {
  for (int i = first; i <= last; ++i) setrgbpalette(i, 0, 0, 0);
}

// The running border: twenty frames in the logo colours, one step further each pass, until a
// key is waiting; a key ends the pass at once.
void border() {
  uint8_t p = 0;
  for (;;) {
    for (int i = 0; i < 20; ++i) {
      int k = (p + i + 16) % 32;
      setcolor(k < 16 ? 240 + k : 270 - k);
      rectangle(i, i, 639 - i, 479 - i);
      if (kbhit()) return;
    }
    ++p;
    idle_step();
  }
}

void title_screen() {
  Picture letters[5] = {read_picture("t1.dat"), read_picture("t2.dat"), read_picture("t3.dat"),
                        read_picture("t4.dat"), read_picture("t5.dat")};
  Picture eye[2] = {read_picture("t7.dat"), read_picture("t8.dat")};

  for (int i = 0; i < 5; ++i) bigtile(155 + 67 * i, 100, letters[i].data(), 2, 0);
  setfillstyle(SOLID_FILL, 255);
  bar(150, 168, 491, 171);
  setcolor(26);
  circle(320, 382, 45);
  setcolor(23);
  circle(320, 382, 46);
  bigtile(290, 350, eye[0].data(), 2, 0);

  settextstyle(0, 0, 1);
  for (int i = 0; i < 14; ++i) {
    setcolor(31 - i / 2);
    outtextxy(70, 200 + 10 * i, title_text[i]);
  }

  setcolor(31);
  outtextxy(276, 432, "Press a key");
  const bool offer = resume_offered();
  if (offer) {
    setcolor(31);
    outtextxy(228, 448, RESUME_LINE);
  }
  border();
  const int k = getch();
  if (offer && (k == 'R' || k == 'r')) {
    request_resume();
    program_exit(0);
  }
  setfillstyle(SOLID_FILL, 0);
  bar(290, 350, 353, 414);
  bigtile(290, 350, eye[1].data(), 2, 0);
  black(238, 255);  // the border, the bar and the logo colours go out
}

}  // namespace

int logo_colour(uint8_t v) {
  if (v >= 240) return -1;
  if (v == 0) return 238;
  // 33 and above would run past the palette: they take its last colour.
  return std::min(223 + v, 255);
}

void fade() {
  const Picture left = read_picture("lum.dat"), right = read_picture("ky.dat");
  black(239, 249);
  black(238, 238);

  for (double size = 15.0; size > 1.5; size -= 0.5) logo_pass(left, right, size, int(size - 1));

  for (int s = -64; s <= -8; s += 8) {
    for (int j = 16; j >= 1; --j) setrgbpalette(239 + j, std::max(0, s + 4 * j), 0, 0);
    setrgbpalette(238, s + 64, (s + 64) / 8, (s + 64) / 8);
    idle_step();  // one frame a step, so that the glow is seen to rise
  }

  setfillstyle(SOLID_FILL, 0);
  setcolor(30);
  bar(229, 288, 391, 302);
  rectangle(230, 289, 390, 301);
  settextstyle(0, 0, 1);
  outtextxy(237, 291, "Prepare yourself...");
  outtextxy(258, 306, "(press a key)");
  getch();

  for (double size = 1.5; size < 100; size *= 1.2) logo_pass(left, right, size, int(size - 2));

  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 639, 479);
}

int title() {
  open_graphics_mode();
  if (launch_options().quick || launch_options().no_title) return 0;
  fade();
  title_screen();
  return 0;
}

}  // namespace vonde
