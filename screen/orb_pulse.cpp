#include "screen/orb_pulse.h"

#include <cstdint>

#include "core/game_state.h"
#include "core/seats.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/board_view.h"

namespace vonde {

namespace {
int8_t cycle = 0;       // brightness of the pulse
uint8_t cycle_dir = 0;  // nonzero while it rises
}  // namespace

int cycleballs() {
  for (int i = 0; i < players && i < PLAYER_SLOTS; ++i) {
    const int a = alignment[i];
    const int good = a > 0 ? a / 10 : 0;
    const int evil = a <= 0 ? a / -10 : 0;
    int red = cycle + evil - good, green = cycle - good - evil, blue = cycle - evil + good;
    if (red < 0) red = 0;
    if (green < 0) green = 0;
    if (blue < 0) blue = 0;
    setrgbpalette(ORB_COLOUR + i, red, green, blue);
  }
  if (cycle_dir) {
    ++cycle;
    if (cycle > 30) cycle_dir = 0;
  } else {
    --cycle;
    if (cycle < 0) cycle_dir = 1;
  }
  return cycle;
}

void reset_cycleballs() {
  cycle = 0;
  cycle_dir = 0;
}

int mygetch() {
  // The idle step is the pause between two pulses of the orbs: one pulse a displayed frame.
  Asking asking(Prompt::PAUSE);
  while (!kbhit()) {
    cycleballs();
    idle_step();
  }
  return getch();
}

}  // namespace vonde
