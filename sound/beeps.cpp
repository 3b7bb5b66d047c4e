/*
 * Plays short effects by setting a speaker tone, waiting out its length and then switching the
 * speaker off. Each effect asks quiet first, so with the sound off it returns at once, without the
 * delays.
 */
#include "sound/beeps.h"

#include <cstdint>

#include "core/game_state.h"
#include "platform/system.h"

namespace vonde {

namespace {

// The speaker takes a 16-bit unsigned frequency; the sums are made in int.
void tone(int hz, unsigned ms) {
  sound(uint16_t(hz));
  delay(ms);
}

bool quiet() { return noisy != 1; }

}  // namespace

void bip(int a) {
  if (quiet()) return;
  tone(100 * a, 20);
  nosound();
}

void risingbip(int a) {
  if (quiet()) return;
  // With a = 3 the notes run 500, 600 and so on to 1000 Hz; with a = 0 there are none.
  for (int f = 800 - 100 * a; f < 800 + 100 * a; f += 100) {
    tone(f, 10);
    nosound();
    delay(50);
  }
}

void downbip(int a) {
  if (quiet()) return;
  tone(100 * a + 400, 20);
  tone(100 * a + 200, 20);
  tone(100 * a, 20);
  nosound();
}

void lowbip(int a) {
  if (quiet()) return;
  tone(20 * a, 100);
  nosound();
}

void tripbip(int a) {
  if (quiet()) return;
  for (int n = 0; n < 2; ++n) {
    tone(100 * (a + 2), 40);
    nosound();
    delay(20);
  }
  tone(100 * (a + 7), 120);
  nosound();
}

}  // namespace vonde
