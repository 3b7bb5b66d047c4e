// The program's main routine: start-up, then rounds for ever. Leaves only through program_exit.
#pragma once

#include <string>
#include <vector>

#include "platform/session.h"

namespace vonde {

void game_entry(int argc, char** argv);
// The same with the game's own arguments (names and its options), after the program's name.
void game_entry(const std::vector<std::string>& args);

// The game of `setup` as a session on the back end in place, played, replayed or resumed as its
// mode says: the launch options from its header's options and names, its seed, then the game
// to its end. Gives the session's status; -1 with the one-line reason when it cannot begin.
int play_session(SessionSetup setup, std::string& error);

}  // namespace vonde
