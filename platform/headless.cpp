/*
 * Replaces real time and sound with a virtual clock and a list of tones stamped by it.
 */
#include "platform/headless.h"

namespace vonde {

void HeadlessBackend::idle() {
  ++idle_steps;
  clock += FRAME_MS;
  if (on_idle) on_idle();
}

void HeadlessBackend::speaker(unsigned hz) {
  if (hz == playing) return;
  playing = hz;
  tones.push_back({clock, hz});
}

HeadlessBackend& use_headless() {
  auto b = std::make_unique<HeadlessBackend>();
  // Taken before the move, which leaves b empty.
  HeadlessBackend& ref = *b;
  set_backend(std::move(b));
  return ref;
}

}  // namespace vonde
