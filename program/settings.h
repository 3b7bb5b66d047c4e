// The remembered settings as launch options, and the set-up screen's choices back into them.
//
// A setting never reaches the game by itself: it becomes the launch option it stands for,
// which the recording's header keeps, so that a replay never depends on the player's file.
#pragma once

#include <string>
#include <vector>

#include "core/options.h"
#include "frontend/setup_settings.h"
#include "platform/settings_file.h"
#include "platform/window.h"

namespace vonde {

// Fills what the command line left open in `o` from the file's entries. `names_given` names
// on the command line keep their seats. A bad value is reported in `problems` as
// "FILE:LINE: what is wrong" and left out; an unknown key too, but its line stays in the file.
void settings_to_options(const SettingsFile& file, const std::string& path, int names_given,
                         LaunchOptions& o, std::vector<std::string>& problems);

// What the file remembers of a game's set-up: the choices of the set-up screen, how the
// window shows the game (`look`), and the other settings of this run wherever the file does
// not hold them yet.
void remember_choices(SettingsFile& file, const SetupChoices& choices, const LaunchOptions& o,
                      const WindowOptions& look);

// How the window shows the game: full screen, the scale (F10) and the mouse (Ctrl+G).
void remember_window(SettingsFile& file, const WindowOptions& look);

// The set-up screen starts again from `choices` ("play again").
void presets_from_choices(const SetupChoices& choices, LaunchOptions& o);

// The opening lines of a new settings file.
extern const char settings_file_intro[];

}  // namespace vonde
