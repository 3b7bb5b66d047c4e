// What the person at a window or a page did since the last idle step, held by the back end
// until the step gives it to the game: input reaches the game only at idle steps, so a game
// played there replays exactly.
#pragma once

#include <vector>

#include "platform/input_source.h"

namespace vonde {

struct PendingInput {
  enum Kind { KEY, PRESS, MOVE_TO, MOVE_BY, QUIT } kind;
  int code;
  double x, y;
  bool repeat = false;  // KEY: the keyboard's repeat of a key held down
};

// Gives what is pending to the sink, in order, and empties it. Relative motion is applied to
// the driver's position as it stands now (the game may have moved the pointer since), each
// move kept inside the limits on its own.
void give_pending(std::vector<PendingInput>& pending, InputSink& sink);

}  // namespace vonde
