// The program's main routine: start-up, then rounds for ever. Leaves only through program_exit.
#pragma once

#include <string>
#include <vector>

namespace vonde {

void game_entry(int argc, char** argv);
// The same with the game's own arguments (names and its options), after the program's name.
void game_entry(const std::vector<std::string>& args);

}  // namespace vonde
