// The set-up screen before the first round: number of players, board size, sound, orbs, the
// players' own statistics, colours and names, and how the spell books are dealt.
#pragma once

namespace vonde {

// Runs the screen; `pl` is the number of names given on the command line (at least 2 players
// are chosen). Settles `players`, `width`, `height`, `noisy`, `balls`, `UD_MONSTERS`, `pcol`,
// `pname`, the start squares, `isalive` and `pgraph`. Returns 1 after "EQUAL PLAY", 0 after
// "RANDOM PLAY"; "Q" leaves the program. Without a mouse, Enter plays "RANDOM PLAY".
int frontend(int pl);

// Edits the name of `player` in the field whose text starts at (x, y): up to eight letters,
// backspace, Enter ends early.
void getname(int player, int x, int y);

// A filled ellipse in the current fill and outline colours with three rings round it; leaves
// the colour at 7.
void niceellipse(int x, int y, int xrad, int yrad);

// A tick of 3-pixel lines below (x, y) in `col` (0 erases it); lines are 1 pixel wide after.
void mark(int x, int y, int col);

// The credits that scroll through the banner window, blanks first and last.
extern const char banner_text[];

}  // namespace vonde
