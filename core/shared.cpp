#include "core/seats.h"
#include "core/shared.h"

#include <cmath>
#include <new>

#include "platform/graphics.h"
#include "platform/system.h"
#include "play/selection.h"
#include "screen/pictures.h"

namespace vonde {

int mygetch() {
  // The idle step is the pause between two pulses of the orbs: one pulse a displayed frame.
  Asking asking(Prompt::PAUSE);
  while (!kbhit()) {
    cycleballs();
    idle_step();
  }
  return getch();
}

void memerror() {
  closegraph();
  release_pictures();
  console_print("Not enough memory.\n");
  program_exit(0);
}

uint8_t* allocate_block(size_t bytes) {
  uint8_t* p = new (std::nothrow) uint8_t[bytes];
  if (!p) memerror();
  return p;
}

int abs(int x) { return x < 0 ? -x : x; }
long abs(long x) { return x < 0 ? -x : x; }

int range(long ax, long ay, long bx, long by) {
  if (ax == bx && ay == by) return 0;
  if (ax == bx) return int(abs(ay - by));
  if (ay == by) return int(abs(ax - bx));
  double dx = double(ax - bx), dy = double(ay - by);
  double d = std::sqrt(dx * dx + dy * dy);
  double whole = std::floor(d);
  return int(whole) + (d - whole > 0.5 ? 1 : 0);
}

}  // namespace vonde
