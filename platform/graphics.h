// Drawing on the 640 x 480 screen of 8-bit palette indices: the graphics operations the game
// calls, done in software and identical for every back end.
#pragma once

#include <array>
#include <cstdint>

namespace vonde {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

using Rgb = std::array<uint8_t, 3>;  // components 0..63
using Palette = std::array<Rgb, 256>;

// The screen as the back ends show it. Drawing keeps no bookkeeping per pixel: a back end
// finds out what changed by comparing with the copy it presented last.
struct Screen {
  std::array<uint8_t, SCREEN_W * SCREEN_H> pixels{};
  Palette palette{};
};
extern Screen g_screen;
inline Screen& screen() { return g_screen; }

// The standard 256-colour start palette.
const Palette& start_palette();

// Puts the whole drawing state (screen, palette, colours, styles, position) back to its start.
void reset_graphics();

// Graphics mode.
enum GraphError { grOk = 0, grNotDetected = -2, grNoInitGraph = -1 };
void initgraph();  // opens the mode through the back end; the outcome is in graphresult()
int graphresult(); // the last result, then grOk
const char* grapherrormsg(int code);
void closegraph();

// Pixels.
// Ignored off the screen. Inline: whole board views are drawn through it pixel by pixel.
inline void putpixel(int x, int y, int c) {
  if (unsigned(x) < unsigned(SCREEN_W) && unsigned(y) < unsigned(SCREEN_H))
    g_screen.pixels[y * SCREEN_W + x] = uint8_t(c);
}
int getpixel(int x, int y);          // 0 off the screen

// A 32 x 32 picture (1024 bytes, row by row): 255 is not drawn, the value `from1` becomes `to1`
// and `from2` becomes `to2` (a `from` of -1 replaces nothing), any other value is its own
// colour. Mirrored, column c goes to x + 32 - c. The result is that of putting the pixels one by
// one; a picture wholly on the screen is put a row at a time, which is what keeps a whole board
// view cheap.
void putpicture32(int x, int y, const uint8_t* pic, bool mirrored, int from1, int to1, int from2,
                  int to2);

// Colours and styles.
enum FillStyle { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum WriteMode { COPY_PUT = 0, XOR_PUT = 1 };
enum LineThickness { NORM_WIDTH = 1, THICK_WIDTH = 3 };
void setcolor(int c);
int getcolor();
void setfillstyle(int style, int c);  // EMPTY_FILL paints 0; any other style is solid c
// Set bits in c, clear bits in 0. The pattern is anchored to the screen: pixel (x, y) takes
// bit 7 - x % 8 of byte y % 8, wherever the filled shape lies.
void setfillpattern(const uint8_t* pattern8, int c);
// XOR applies to lines, rectangles and polygons; each call is one shape whose pixels flip once.
void setwritemode(int mode);
// Lines are always solid; thickness 3 widens them by a pixel on each side across their
// major axis, circles and arcs likewise; any other thickness draws them one pixel wide.
void setlinestyle(int style, unsigned pattern, int thickness);

// Shapes; rectangles include both corners; angles in degrees, counter-clockwise from three o'clock.
void bar(int left, int top, int right, int bottom);
void rectangle(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
void linerel(int dx, int dy);
int getx();
int gety();
void drawpoly(int numpoints, const int* xy);  // xy holds numpoints pairs
void circle(int x, int y, int radius);
void arc(int x, int y, int stangle, int endangle, int radius);
struct arccoordstype {
  int x, y;
  int xstart, ystart, xend, yend;
};
void getarccoords(arccoordstype* coords);
void pieslice(int x, int y, int stangle, int endangle, int radius);
void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius);
void fillellipse(int x, int y, int xradius, int yradius);
void floodfill(int x, int y, int border);

// Text in our 8 x 8 font, horizontal, sizes 1..3.
void settextstyle(int font, int direction, int charsize);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);

// Palette entry i, components 0..63.
void setrgbpalette(int i, int r, int g, int b);

// Saving and restoring screen blocks. The store holds a 4-byte header (width-1, height-1 as
// 16-bit values) and then the pixels, row by row.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* store);
void putimage(int left, int top, const void* store, int op);  // op COPY_PUT or XOR_PUT

}  // namespace vonde
