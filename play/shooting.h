// Ranged fire and the line of sight it needs.
#pragma once

#include <cstdint>

namespace vonde {

// One shot of kind `kind` by mon[curpla][curmon], with `shots` left including this one: the
// player aims, and the target must be in range and in sight. Returns the shots left, or 1
// after aiming at the shooter itself. Called with the view centred on the shooter.
uint8_t fire(uint8_t shots, uint8_t kind);

// The projectile of a shot of `kind` from screen point (fx, fy) to (tx, ty).
void showfire(int fx, int fy, int tx, int ty, int kind);

// 1 if nothing stands between squares (ax, ay) and (bx, by); the end squares never block.
int linesight(int ax, int ay, int bx, int by);

// 1 if square (x, y) blocks sight: trees, wall, mirkwoods, an orb's centre, or any creature
// but a shade of the player `curpla`. Squares off the board block.
int check(int x, int y);

// 1 if (bx, by) is in sight of (ax, ay) and no further than `mrange`.
int rangesight(int ax, int ay, int bx, int by, int mrange);

// The notice for a creature that cannot fire now; waits for a key.
void noshots();

// The notice that the creature cannot fly; waits for a key.
void noflight();

}  // namespace vonde
