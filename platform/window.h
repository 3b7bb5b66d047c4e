// The window back end: SDL2 window, SDL audio for the speaker. It is a module of its own,
// loaded by make_window_backend; nullptr (and a line on stderr) when it cannot be.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace vonde {

// How the window starts; F10 and Ctrl+G change them while it is open.
struct WindowOptions {
  bool fit = false;  // the screen as large as fits, else by the largest whole factor
  bool grab = true;  // the window holds the mouse while it has the focus
  bool fullscreen = false;  // the window opens filling the screen
};

std::unique_ptr<Backend> make_window_backend(const WindowOptions& options = {});

// The module's entry, looked up by this name.
using WindowMaker = Backend* (*)(const WindowOptions*);
inline constexpr const char WINDOW_MAKER[] = "vonde_window_backend";

}  // namespace vonde
