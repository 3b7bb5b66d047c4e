// Small animations played on the board view. Squares are placed relative to the view's
// centre (curx, cury), even when they lie outside the 15 x 15 squares shown.
#pragma once

namespace vonde {

// An explosion on a square, then the square is drawn again.
void foom(int sqx, int sqy);
// Rings closing in on a square's centre; they stay until the view is redrawn.
void boof(int sqx, int sqy);
// A star growing and shrinking over a square, whistling when the sound is on.
void moof(int sqx, int sqy);
// One star of size `frame` with its top point at the current drawing position; drawn a second
// time `del` ms later unless `del` is 0.
void penty(int frame, int del);
// `num` flickers of two crosses over columns xa..xb-1 and rows ya..yb-1, then the block is
// drawn again.
void swarm(int xa, int ya, int xb, int yb, int num);

}  // namespace vonde
