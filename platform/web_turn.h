// The browser build's turns: the page runs its handlers (keys, the mouse, the online link's
// messages) only while the game yields to it. Only the browser build has these.
#pragma once

namespace vonde {

double page_turn_age_ms();  // since the game last yielded to the browser
void give_page_its_turn();  // yields at once (the browser runs what is waiting) and notes it

}  // namespace vonde
