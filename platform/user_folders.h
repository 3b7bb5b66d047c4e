// The player's own folders as the XDG base directory and user-dirs conventions name them.
// Each lookup takes the environment as a function, so that tests can give their own.
#pragma once

#include <functional>
#include <string>

namespace vonde {

// getenv, or a stand-in: the value of a variable, or nullptr when it is not set.
using Environment = std::function<const char*(const char*)>;
const Environment& process_environment();

// $XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME, else ~/.config. A relative value is
// ignored, as the convention says. Empty when neither the variable nor $HOME gives a folder.
std::string data_home(const Environment& env = process_environment());
std::string config_home(const Environment& env = process_environment());

// The pictures folder: $XDG_PICTURES_DIR, else its line in user-dirs.dirs under config_home().
// Empty when it is not named, names the home folder itself (the convention's "none"), or is
// not an existing folder.
std::string pictures_folder(const Environment& env = process_environment());

// Where F12 writes its screenshots: vonde/ in the pictures folder, made when missing; the
// working folder (empty string) when there is no pictures folder or vonde/ cannot be made.
std::string screenshot_folder(const Environment& env = process_environment());

}  // namespace vonde
