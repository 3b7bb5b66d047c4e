// The ways out of the program besides the end of the game's own screens.
#pragma once

namespace vonde {

// The boss screen: an innocent listing of memory use in place of the game. Returns 1.
int bossmsg();

// Frees the board pictures and ends the program with status 0.
[[noreturn]] void exit_with_release();

// "Q" during a creature's turn: a last star over the creature, "You agree to differ.", one
// more key, and out.
[[noreturn]] void quit_game();

// "Q" on the set-up screen.
[[noreturn]] void quit_setup();

// After the last screen of the game's end. When a person takes part it first asks
// PLAY_AGAIN_LINE: Y ends the run asking for a new game from the set-up screen with the same
// choices; N, Escape or "!" leave.
[[noreturn]] void quit_after_end();
inline constexpr char PLAY_AGAIN_LINE[] = "Play again? (Y/N)";

// "!" during a creature's commands: the boss screen on a cleared text screen.
[[noreturn]] void boss_key();

// "!" at a pause or among the keys the spell command throws away: the boss screen at once.
[[noreturn]] void boss_key_at_once();

}  // namespace vonde
