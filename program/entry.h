// The program's main routine: start-up, then rounds for ever. Leaves only through program_exit.
#pragma once

namespace vonde {

void game_entry(int argc, char** argv);

}  // namespace vonde
