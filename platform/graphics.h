// Drawing on the 640 x 480 screen of 8-bit palette indices: the graphics operations the game
// calls, done in software and identical for every back end.
#pragma once

#include <array>
#include <cstdint>

namespace vonde {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
constexpr int SCREEN_TILE = 32;  // what changed is kept in tiles of this size
constexpr int TILES_X = SCREEN_W / SCREEN_TILE;
constexpr int TILES_Y = SCREEN_H / SCREEN_TILE;

using Rgb = std::array<uint8_t, 3>;  // components 0..63
using Palette = std::array<Rgb, 256>;

// The screen as the back ends show it. Drawing marks what it touches, so that a back end looks
// only there for changes and a frame with nothing new costs nothing: bit tx of touched[ty] for
// each tile drawn on, bit i % 64 of palette_touched[i / 64] for each entry set to a new colour.
// Whoever takes the marks clears them.
struct Screen {
  std::array<uint8_t, SCREEN_W * SCREEN_H> pixels{};
  Palette palette{};
  std::array<uint32_t, TILES_Y> touched{};
  std::array<uint64_t, 4> palette_touched{};

  // Marks the tiles of the on-screen block x0..x1, y0..y1 (corners included).
  void touch(int x0, int y0, int x1, int y1) {
    const uint32_t cols = (2u << (x1 / SCREEN_TILE)) - (1u << (x0 / SCREEN_TILE));
    for (int ty = y0 / SCREEN_TILE; ty <= y1 / SCREEN_TILE; ++ty) touched[ty] |= cols;
  }
  bool marked() const {
    uint64_t any = palette_touched[0] | palette_touched[1] | palette_touched[2] | palette_touched[3];
    for (uint32_t t : touched) any |= t;
    return any != 0;
  }
  void touch_all() {
    touched.fill((1u << TILES_X) - 1);
    palette_touched.fill(~uint64_t(0));
  }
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
  if (unsigned(x) < unsigned(SCREEN_W) && unsigned(y) < unsigned(SCREEN_H)) {
    g_screen.pixels[y * SCREEN_W + x] = uint8_t(c);
    g_screen.touched[y / SCREEN_TILE] |= 1u << (x / SCREEN_TILE);
  }
}
int getpixel(int x, int y);          // 0 off the screen

// A 32 x 32 picture (1024 bytes, row by row): 255 is not drawn, the value `from1` becomes `to1`
// and `from2` becomes `to2` (a `from` of -1 replaces nothing), any other value is its own
// colour. Mirrored, column c goes to x + 32 - c. The result is that of putting the pixels one by
// one; a picture wholly on the screen is put a row at a time, which is what keeps a whole board
// view cheap.
void putpicture32(int x, int y, const uint8_t* pic, bool mirrored, int from1, int to1, int from2,
                  int to2);
// The row-at-a-time path uses the processor's fastest byte shuffle; tests switch it to the plain
// one that every processor has, to check that one too.
void putpicture32_plain_rows(bool plain);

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
// High contrast: text in dark red, blue, magenta or grey is drawn in the light shade of its
// hue; pictures and fills keep their colours. Off until set.
void set_high_contrast(bool on);

// Palette entry i, components 0..63.
void setrgbpalette(int i, int r, int g, int b);

// Saving and restoring screen blocks. The store holds a 4-byte header (width-1, height-1 as
// 16-bit values) and then the pixels, row by row.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* store);
void putimage(int left, int top, const void* store, int op);  // op COPY_PUT or XOR_PUT

}  // namespace vonde
