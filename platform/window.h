// The window back end: SDL2 window, SDL audio for the speaker.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace vonde {

std::unique_ptr<Backend> make_window_backend();

}  // namespace vonde
