/*
 * Turns held events into sink events in order, tracking the pointer locally so that relative moves
 * add up.
 */
#include "platform/pending_input.h"

#include <algorithm>

#include "platform/backend.h"

namespace vonde {

void give_pending(std::vector<PendingInput>& pending, InputSink& sink) {
  std::vector<PendingInput> events;
  // Emptied before giving, so the list stays empty even when QUIT throws out of take().
  events.swap(pending);
  const InputState& in = input();
  double x = in.mx, y = in.my;
  // Should hi lie below lo, the range shrinks to lo, as std::clamp needs ordered bounds.
  auto clamped = [&](double& v, int lo, int hi) { v = std::clamp(v, double(lo), double(std::max(lo, hi))); };
  for (const PendingInput& p : events) {
    switch (p.kind) {
      case PendingInput::KEY: sink.take(InputEvent::key(p.code, p.repeat)); break;
      case PendingInput::PRESS: sink.take(InputEvent::press(p.code)); break;
      case PendingInput::QUIT: sink.take(InputEvent::quit()); break;
      case PendingInput::MOVE_TO:
      case PendingInput::MOVE_BY:
        if (p.kind == PendingInput::MOVE_TO) {
          x = p.x;
          y = p.y;
        } else {
          x += p.x;
          y += p.y;
        }
        // With a right limit of 319, moves of +50 and -10 from 310 give 319, then 309.
        clamped(x, in.left, in.right);
        clamped(y, in.top, in.bottom);
        sink.take(InputEvent::move(x, y));
        break;
    }
  }
}

}  // namespace vonde
