#include "core/entry.h"

#include "platform/system.h"

namespace vonde {

// Until the game proper exists there is nothing to play.
void game_entry(int, char**) {
  console_print("vonde: nothing to play yet\n");
  program_exit(0);
}

}  // namespace vonde
