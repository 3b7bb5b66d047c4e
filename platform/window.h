// The window back end: SDL2 window, SDL audio for the speaker.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace vonde {

// `fullscreen`: the window opens filling the screen.
std::unique_ptr<Backend> make_window_backend(bool fullscreen = false);

}  // namespace vonde
