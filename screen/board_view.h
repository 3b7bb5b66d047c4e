// The board view: 15 x 15 squares of 32 x 32 pixels centred on one square, the pictures that
// stand on them, the sliding picture of a moving creature, and enlarged pictures.
#pragma once

#include <cstdint>

namespace vonde {

// Fixed colours of the board.
constexpr int GROUND_COLOUR = 2;
constexpr int SHADE_COLOUR = 7;
constexpr int FRAME_COLOUR = 15;
constexpr int OFF_BOARD_COLOUR = 211;
constexpr int ORB_COLOUR = 247;  // 247 + p is the orb colour of player p

// The colour of player p; nature (p 4, while the terrain lives between rounds) has none of its
// own and draws in white.
int player_colour(int p);

// The view shows 15 x 15 squares around its centre: the pixel of the left (or top) edge of
// square column (or row) `square` when the view is centred on `centre`. One past the last
// square gives the edge after it.
constexpr int view_px(int square, int centre) { return (square - centre + 7) * 32; }

// Redraws the whole view around (centrex, centrey), with the pointer taken off and put back.
void drawmap(int8_t centrex, int8_t centrey);

// The squares of the view around (curx, cury) that the screen rectangle touches, drawn again
// with the view's frames, as drawmap would, with the pointer taken off and put back.
void drawviewpart(int left, int top, int right, int bottom);

// One square with its terrain and creature; 1 when the square is off the board, else 0.
int drawtile(int8_t tilex, int8_t tiley, int8_t centrex, int8_t centrey);

// The terrain of one square alone, an orb always as its plain centre; 1 off the board, else 0.
// Draws nothing (and gives 0) without sliding.
int drawjustland(int8_t tilex, int8_t tiley, int8_t centrex, int8_t centrey);

// Slides `thistile` in 16 steps from the screen point (ax, ay) towards (bx, by), erasing it
// as it goes; nothing without sliding.
void spritepath(int ax, int ay, int bx, int by, const uint8_t* thistile);

// Draws `thistile` once with its top-left corner at (x, y), as the current player's creature.
void drawjustframe(int x, int y, const uint8_t* thistile);

// Draws `which` with every pixel a (size + 1)-pixel block, value 254 in colour c.
void bigtile(int tilex, int tiley, const uint8_t* which, int size, int c);

}  // namespace vonde
