// vonde_sheet OUT.png DATA_DIR: a contact sheet of every picture file for review, drawn the way
// the game draws them: on the ground colour at 1x and 3x, creatures also mirrored, as shades
// and in the players' colours, orbs in their owners' glow, the title pictures as the title shows
// them, and a sample board.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/picture_output.h"
#include "screen/picture_files.h"

namespace {

using namespace vonde;
namespace fs = std::filesystem;

// These are indexes into the 256-entry colour tables of Palettes, not ARGB values. GROUND fills
// squares and cell backgrounds, SHADE is the single colour of a creature drawn as a shade, and
// OFF_BOARD fills the strip to the right of the sample board.
constexpr int GROUND = 2;
constexpr int SHADE = 7;
constexpr int OFF_BOARD = 211;
// Indexed by player 0..3. The mappings put the chosen entry in place of picture byte 254.
constexpr int PLAYER_COLOURS[4] = {35, 44, 61, 57};

// The palettes the pictures are seen in. The orb entries 247..250 pulse in the game; here they
// hold one moment of the pulse for a neutral, an evil, a good and a dim neutral owner.
struct Palettes {
  uint32_t board[256];
  uint32_t title[256];    // the title screen after the red glow
  uint32_t zooming[256];  // the logo while it zooms in, before the glow
  Palettes() {
    Palette p = start_palette();
    const Rgb orbs[4] = {{24, 24, 24}, {39, 9, 9}, {9, 9, 39}, {12, 12, 12}};
    // The order has to match the mappings that compute 247 + whose: 0 is neutral, 1 evil, 2 good
    // and 3 dim neutral.
    for (int i = 0; i < 4; ++i) p[247 + i] = orbs[i];
    palette_to_argb(p, board);

    // Starts again from the unchanged palette, so the orb colours set above do not reach the two
    // title palettes.
    Palette z = start_palette();
    for (int i = 238; i <= 249; ++i) z[i] = {0, 0, 0};
    palette_to_argb(z, zooming);
    Palette t = z;
    // Builds a red ramp over the blackened entries and beyond: j = 16 gives entry 255 a red of 56,
    // j = 3 gives entry 242 a red of 4, and j = 2 and 1 come to 0 or below and are held at 0.
    // Entry 239 keeps the black of the zooming palette.
    for (int j = 16; j >= 1; --j) t[239 + j] = {uint8_t(std::max(0, -8 + 4 * j)), 0, 0};
    t[238] = {56, 7, 7};
    palette_to_argb(t, title);
  }
};
// Built on the first call and kept until the program ends, so the pointers to its tables that the
// drawing code passes around stay valid.
const Palettes& palettes() {
  static const Palettes p;
  return p;
}

// A fixed-size ARGB image, stored row by row from the top. Every shape ends in put(), which drops
// pixels outside the image, so callers may draw across an edge without checking.
class Canvas {
 public:
  // The cast comes before the multiplication so that the pixel count is worked out in size_t and
  // not in int.
  Canvas(int w, int h, uint32_t bg) : w_(w), h_(h), px_(size_t(w) * h, bg) {}
  int width() const { return w_; }
  int height() const { return h_; }
  const uint32_t* data() const { return px_.data(); }
  void put(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * w_ + x] = c;
  }
  // Both corners are included: a block of n pixels runs from l to l + n - 1. If r < l or b < t
  // nothing is drawn.
  void fill(int l, int t, int r, int b, uint32_t c) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) put(x, y, c);
  }
  void frame(int l, int t, int r, int b, uint32_t c) {
    for (int x = l; x <= r; ++x) put(x, t, c), put(x, b, c);
    for (int y = t; y <= b; ++y) put(l, y, c), put(r, y, c);
  }
  // Steps a tenth of a degree at a time. At radius 46 the outline is about 289 pixels long, so
  // 3600 steps leave no gaps; many of them just set the same pixel again.
  void circle(int cx, int cy, int r, uint32_t c) {
    for (int a = 0; a < 3600; ++a) {
      double t = a * M_PI / 1800.0;
      put(cx + int(std::lround(r * std::cos(t))), cy + int(std::lround(r * std::sin(t))), c);
    }
  }
  // Characters are 8x8 and advance 8 pixels, with no wrapping. The highest bit of a font row is
  // the leftmost pixel, and clear bits leave the background as it is.
  void text(int x, int y, const std::string& s, uint32_t c) {
    for (size_t i = 0; i < s.size(); ++i)
      for (int r = 0; r < 8; ++r) {
        // The cast keeps characters above 127 from turning into negative font indexes where char
        // is signed.
        uint8_t bits = font_row(uint8_t(s[i]), r);
        for (int b = 0; b < 8; ++b)
          if (bits & (0x80 >> b)) put(x + int(i) * 8 + b, y + r, c);
      }
  }

 private:
  int w_, h_;
  std::vector<uint32_t> px_;
};

struct Picture {
  std::string file;
  std::string label;
  // Width and height in source pixels. When `bytes` is not empty it holds exactly side * side
  // values, row by row; main checks this before filling it, and draw() relies on it.
  int side = 32;
  std::vector<uint8_t> bytes;  // empty when the file is missing or has the wrong size
};

// How one picture byte is drawn: a palette index, or -1 for nothing.
using Mapping = std::function<int(uint8_t)>;

// The colour is captured by value, so the returned mapping can outlive this call; draw_cell stores
// such mappings in a list before using them.
Mapping board_creature(int owner_colour) {
  return [=](uint8_t v) { return v == 255 ? -1 : v == 254 ? owner_colour : int(v); };
}
// Only bytes of 0 are drawn, all in one colour, so the rest of the creature's picture disappears.
Mapping shade() {
  return [](uint8_t v) { return v == 0 ? SHADE : -1; };
}
// `whose` must be 0..3, which turns byte 247 into one of the palette entries 247..250. A larger
// value could index past the 256 colours.
Mapping orb(int whose) {
  return [=](uint8_t v) { return v == 255 ? -1 : v == 247 ? 247 + whose : int(v); };
}
// Two owners are independent here: byte 254 takes the colour of the creature's player, byte 247
// the glow of the orb's owner.
Mapping occupied_orb(int owner_colour, int whose) {
  return [=](uint8_t v) {
    return v == 255 ? -1 : v == 254 ? owner_colour : v == 247 ? 247 + whose : int(v);
  };
}
// The title draws a logo byte v in colour 223 + v, 0 in 238, and 240 up not at all.
Mapping title_logo() {
  // Byte 1 becomes 224 and byte 32 becomes 255; from there up to 239 the sum would pass the end of
  // the palette, so it is held at 255.
  return [](uint8_t v) { return v >= 240 ? -1 : v == 0 ? 238 : std::min(255, 223 + v); };
}
// An enlarged picture with 254 in a given colour, 255 not drawn.
Mapping enlarged(int c254) {
  return [=](uint8_t v) { return v == 255 ? -1 : v == 254 ? c254 : int(v); };
}
// The death picture: 248 is the player's alignment colour, the rest from 240 up is not drawn.
Mapping death(int player) {
  // The test for 248 has to come first, because the cut-off at 240 would otherwise swallow it.
  // Players 0..2 give entries 247..249.
  return [=](uint8_t v) { return v == 248 ? 247 + player : v >= 240 ? -1 : int(v); };
}

// Draws a picture with its top-left at (x, y), each pixel a scale x scale block; mirrored
// pictures put column c at x + side - c, as the board does.
void draw(Canvas& cv, const Picture& p, int x, int y, int scale, const Mapping& map,
          const uint32_t* lut, int background = -1, bool mirrored = false) {
  // Background and missing-picture mark cover span x span pixels. A mirrored picture reaches one
  // source column further right: at side 32 and scale 1, column 0 lands on x + 32 and column 31 on
  // x + 1, leaving column x bare.
  const int span = p.side * scale;
  if (background >= 0) cv.fill(x, y, x + span - 1, y + span - 1, lut[background]);
  // A picture without bytes shows as a red frame with both diagonals, so a gap is visible on the
  // sheet and the byte loop below is never entered without data.
  if (p.bytes.empty()) {
    const uint32_t red = 0xFFFF0000;
    cv.frame(x, y, x + span - 1, y + span - 1, red);
    for (int i = 0; i < span; ++i) cv.put(x + i, y + i, red), cv.put(x + span - 1 - i, y + i, red);
    return;
  }
  for (int i = 0; i < p.side * p.side; ++i) {
    // The mapping must give a negative number or an index of 0..255, since the colour table is
    // read without a range check.
    int c = map(p.bytes[i]);
    if (c < 0) continue;
    int col = i % p.side, row = i / p.side;
    int px = mirrored ? x + (p.side - col) * scale : x + col * scale;
    cv.fill(px, y + row * scale, px + scale - 1, y + row * scale + scale - 1, lut[c]);
  }
}

// Chooses the mappings, palettes and backgrounds in draw_cell, and the cell's height in
// cell_height.
enum class Kind { Creature, Plain, Orb, Occupied, Pointer, Logo, Letter, Panel, Death };

struct Entry {
  Picture pic;
  Kind kind;
};

// An unreadable file gives an empty vector, which main then handles like any other file of the
// wrong size.
std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Section {
  std::string title;
  std::vector<Entry> entries;
};

// The entries of one store of the picture list, in the order of `entries`.
std::vector<Entry> from_list(PictureStore store, Kind kind, std::vector<int> entries) {
  // The outer loop runs over the wanted numbers, so the result follows the caller's order and not
  // that of PICTURE_FILES. A number with no match in the list is left out silently. The bytes stay
  // empty until main reads the files.
  std::vector<Entry> v;
  for (int e : entries)
    for (const PictureFile& f : PICTURE_FILES)
      if (f.store == store && f.entry == e)
        v.push_back({{f.name, f.label, picture_file_bytes(f) == PICTURE_BYTES ? 32 : 64, {}}, kind});
  return v;
}

std::vector<int> up_to(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

// Fixes the order of the sheet, and also which names main enters in its picture map. The logo,
// letter and panel entries must stay here because draw_title_screen looks them up and would throw
// for an unknown name. The orb pieces are listed as entry = land - 10, so 1, 0, 2, 4, 3, 5 stands
// for lands 11, 10, 12, 14, 13, 15.
std::vector<Section> known_pictures() {
  // The first list is taken by value, so it can be extended and returned without changing the
  // caller's.
  auto join = [](std::vector<Entry> a, const std::vector<Entry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<Section> s;
  s.push_back({"Creatures (tile entries 0..25)", from_list(PictureStore::TILE, Kind::Creature, up_to(26))});
  s.push_back({"Terrain (land 1..8)", from_list(PictureStore::TERRAIN, Kind::Plain, up_to(8))});
  // The orb as it lies on the board: 11 10 12 above, 14 13 15 below.
  s.push_back({"Orb (land 10..15; 247 in the owner's entry 247..250) and sparks",
               join(join(from_list(PictureStore::ORB, Kind::Orb, {1, 0, 2, 4, 3, 5}),
                         from_list(PictureStore::START, Kind::Occupied, {0})),
                    from_list(PictureStore::SPARKS, Kind::Plain, {0}))});
  s.push_back({"Explosion frames", from_list(PictureStore::EXPLOSION, Kind::Plain, up_to(8))});
  s.push_back({"Pointers (hot spot at 16,16)", from_list(PictureStore::POINTER, Kind::Pointer, up_to(4))});
  s.push_back({"Title: logo halves, letters, eye",
               join(from_list(PictureStore::LOGO, Kind::Logo, up_to(2)),
                    from_list(PictureStore::LETTER, Kind::Letter, up_to(7)))});
  s.push_back({"Panel, set-up and endings",
               join(from_list(PictureStore::PANEL, Kind::Panel, up_to(5)),
                    from_list(PictureStore::DEATH, Kind::Death, {0}))});
  return s;
}

// Wide enough for the fullest row of small views: a creature has seven, each 32 pixels plus a gap
// of 4, which take 248 pixels. The two large views end at 100 + 96 = 196.
constexpr int CELL_W = 264;
constexpr int COLUMNS = 5;
constexpr int MARGIN = 12;
constexpr int SHEET_W = MARGIN * 2 + CELL_W * COLUMNS;

// Adds up label, large view, gap, small views and space below: 156 pixels for ordinary cells and
// 284 for the death picture, whose 64 pixels become 192 at 3x. It must agree with the offsets in
// draw_cell, or rows will overlap.
int cell_height(const Entry& e) { return e.kind == Kind::Death ? 12 + 192 + 6 + 66 + 8 : 12 + 96 + 6 + 34 + 8; }

// One cell: the label, two large views and a row of 1x views.
void draw_cell(Canvas& cv, const Entry& e, int x, int y) {
  const Palettes& pal = palettes();
  const Picture& p = e.pic;
  const uint32_t white = pal.board[15], grey = pal.board[26];
  cv.text(x, y, p.file, white);
  if (p.bytes.empty()) cv.text(x + 8 * int(p.file.size()) + 8, y, "MISSING", 0xFFFF4040);
  else cv.text(x + 8 * int(p.file.size()) + 8, y, p.label, grey);
  const int big_y = y + 12;
  const int small_y = big_y + (e.kind == Kind::Death ? 192 : 96) + 6;
  // The small views are collected first and drawn in one loop at the end, so each kind only says
  // what to show, not where.
  std::vector<std::tuple<Mapping, const uint32_t*, int, bool>> small;  // map, palette, background, mirrored
  switch (e.kind) {
    case Kind::Creature:
      draw(cv, p, x, big_y, 3, board_creature(PLAYER_COLOURS[0]), pal.board, GROUND);
      draw(cv, p, x + 100, big_y, 3, shade(), pal.board, GROUND);
      // Mirrored in the second player's colour because the sample board turns the creatures of odd
      // players round.
      small.push_back({board_creature(PLAYER_COLOURS[1]), pal.board, GROUND, true});
      small.push_back({shade(), pal.board, GROUND, false});
      small.push_back({shade(), pal.board, GROUND, true});
      for (int c : PLAYER_COLOURS) small.push_back({board_creature(c), pal.board, GROUND, false});
      break;
    case Kind::Plain:
      draw(cv, p, x, big_y, 3, enlarged(PLAYER_COLOURS[0]), pal.board, GROUND);
      draw(cv, p, x + 100, big_y, 3, enlarged(PLAYER_COLOURS[0]), pal.board, 0);
      small.push_back({enlarged(PLAYER_COLOURS[0]), pal.board, GROUND, false});
      small.push_back({enlarged(PLAYER_COLOURS[0]), pal.board, 0, false});
      break;
    case Kind::Orb:
      draw(cv, p, x, big_y, 3, orb(0), pal.board, GROUND);
      draw(cv, p, x + 100, big_y, 3, orb(1), pal.board, GROUND);
      for (int w = 0; w < 4; ++w) small.push_back({orb(w), pal.board, GROUND, false});
      break;
    case Kind::Occupied:
      draw(cv, p, x, big_y, 3, occupied_orb(PLAYER_COLOURS[0], 0), pal.board, GROUND);
      // A creature of player 2 on an orb with the glow of owner 1 shows that the two colours are
      // replaced separately.
      draw(cv, p, x + 100, big_y, 3, occupied_orb(PLAYER_COLOURS[2], 1), pal.board, GROUND);
      for (int w = 0; w < 4; ++w) small.push_back({occupied_orb(PLAYER_COLOURS[w], w), pal.board, GROUND, false});
      break;
    case Kind::Pointer:
      draw(cv, p, x, big_y, 3, enlarged(PLAYER_COLOURS[0]), pal.board, GROUND);
      draw(cv, p, x + 100, big_y, 3, enlarged(PLAYER_COLOURS[2]), pal.board, 0);
      // Source pixel 16 covers offsets 48..50 at 3x, so 49 is the middle of its block. It is set
      // after the picture so that it stays on top.
      cv.put(x + 16 * 3 + 1, big_y + 16 * 3 + 1, 0xFFFF00FF);  // the hot spot
      for (int c : PLAYER_COLOURS) small.push_back({enlarged(c), pal.board, GROUND, false});
      small.push_back({enlarged(PLAYER_COLOURS[0]), pal.board, 0, false});
      break;
    case Kind::Logo:
      draw(cv, p, x, big_y, 3, title_logo(), pal.title, 0);           // as the title glows
      draw(cv, p, x + 100, big_y, 3, enlarged(0), pal.board, 0);      // as the set-up screen shows it
      small.push_back({enlarged(0), pal.board, GROUND, false});
      small.push_back({title_logo(), pal.zooming, 0, false});
      small.push_back({title_logo(), pal.title, 0, false});
      small.push_back({enlarged(0), pal.board, 0, false});
      break;
    case Kind::Letter:
      draw(cv, p, x, big_y, 3, enlarged(0), pal.title, 0);
      draw(cv, p, x + 100, big_y, 3, enlarged(0), pal.board, GROUND);
      small.push_back({enlarged(0), pal.board, GROUND, false});
      small.push_back({enlarged(0), pal.title, 0, false});
      break;
    case Kind::Panel:
      draw(cv, p, x, big_y, 3, enlarged(0), pal.board, 0);
      draw(cv, p, x + 100, big_y, 3, enlarged(0), pal.board, GROUND);
      small.push_back({enlarged(0), pal.board, GROUND, false});
      small.push_back({enlarged(0), pal.board, 0, false});
      break;
    case Kind::Death:
      draw(cv, p, x, big_y, 3, death(0), pal.board, 0);
      // Covers the three alignment colours at 1x; the first is on the ground colour and the others
      // on colour 0.
      for (int pl = 0; pl < 3; ++pl) small.push_back({death(pl), pal.board, pl == 0 ? GROUND : 0, false});
      break;
  }
  int sx = x;
  for (auto& [map, lut, bg, mir] : small) {
    draw(cv, p, sx, small_y, 1, map, lut, bg, mir);
    // The gap of 4 also takes up the extra column on the right of a mirrored view.
    sx += p.side + 4;
  }
}

struct Placed {
  int owner;      // -1: none
  int picture;    // tile entry
  bool shade = false;
};

// A sample stretch of board drawn square by square as the board view does.
void draw_board(Canvas& cv, int x0, int y0, int scale, const std::map<std::string, Picture>& pics) {
  const Palettes& pal = palettes();
  constexpr int W = 14, H = 4;
  // The defaults mean bare ground with nobody on it. `whose` only has a usable value on orb
  // squares, where orb_at sets it; 255 must not reach an orb mapping.
  struct Square {
    int land = 0, whose = 255;
    int side = -1, picture = 0;
    bool shade = false;
  } sq[W][H];
  // Places a 3x2 orb whose upper middle square is (x, y), so x - 1 to x + 1 and y + 1 must lie on
  // the board. Each square is replaced whole, which removes a creature already there; creatures
  // therefore go on after the orb.
  auto orb_at = [&](int x, int y, int whose) {
    const int codes[2][3] = {{11, 10, 12}, {14, 13, 15}};
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 3; ++dx) sq[x - 1 + dx][y + dy] = {codes[dy][dx], whose};
  };
  for (int i = 0; i < 8; ++i) sq[i][0].land = i + 1;
  orb_at(10, 0, 0);
  sq[10][0].side = 0;  // the wizard stands on its own orb
  orb_at(10, 2, 2);
  // Leaves the land alone, so terrain and creature can be set on one square in either order.
  auto put = [&](int x, int y, int side, int picture, bool shade = false) {
    sq[x][y].side = side;
    sq[x][y].picture = picture;
    sq[x][y].shade = shade;
  };
  // The arguments are column, row, player and tile entry. With the wizard on the orb, these three
  // rows show each of the 26 tile entries at least once; 0 and 24 appear twice.
  put(0, 1, 1, 1);  put(1, 1, 0, 7);  put(2, 1, 1, 8);   put(3, 1, 2, 19);  put(4, 1, 3, 6);
  put(5, 1, 1, 13, true);  put(6, 1, 2, 25);  put(7, 1, 3, 23);  put(8, 1, 0, 11);
  put(0, 2, 2, 3);  put(1, 2, 3, 18); put(2, 2, 0, 9);   put(3, 2, 1, 22);  put(4, 2, 2, 24);
  put(5, 2, 0, 5, true);  put(6, 2, 3, 16);  put(7, 2, 1, 21);  put(8, 2, 2, 2);
  put(0, 3, 0, 20); put(1, 3, 1, 17); put(2, 3, 2, 12);  put(3, 3, 3, 10);  put(4, 3, 0, 14);
  put(5, 3, 1, 15); put(6, 3, 2, 4);  put(7, 3, 3, 0, true);  put(8, 3, 0, 24);
  sq[1][3].land = 1;  // a creature in trees
  sq[5][3].land = 6;  // and in tall grass
  sq[2][2].land = 5;  // and in mirkwoods

  // Works in unscaled board pixels and applies the origin and scale only when filling. It reads
  // 1024 bytes as 32x32, so it suits only pictures of that size. An unknown or empty picture is
  // skipped, leaving the ground visible instead of the red cross that draw() makes.
  auto blit = [&](int bx, int by, const std::string& file, const Mapping& map, bool mirrored) {
    auto it = pics.find(file);
    if (it == pics.end() || it->second.bytes.empty()) return;
    const Picture& p = it->second;
    for (int i = 0; i < 1024; ++i) {
      int c = map(p.bytes[i]);
      if (c < 0) continue;
      int col = i % 32, row = i / 32;
      int px = mirrored ? bx + 32 - col : bx + col;
      cv.fill(x0 + px * scale, y0 + (by + row) * scale, x0 + px * scale + scale - 1,
              y0 + (by + row) * scale + scale - 1, pal.board[c]);
    }
  };
  // Columns go from left to right for a reason: a mirrored creature spills one pixel column into
  // the square on its right, and that square's background then paints over it. The additional
  // column W does the same for the last board column.
  for (int x = 0; x <= W; ++x)
    for (int y = 0; y < H; ++y) {
      const int px = x * 32, py = y * 32;
      // This has to be settled before sq is read, because the array has no column W.
      if (x == W) {  // off the board
        cv.fill(x0 + px * scale, y0 + py * scale, x0 + (px + 32) * scale - 1, y0 + (py + 32) * scale - 1,
                pal.board[OFF_BOARD]);
        continue;
      }
      const Square& s = sq[x][y];
      cv.fill(x0 + px * scale, y0 + py * scale, x0 + (px + 32) * scale - 1, y0 + (py + 32) * scale - 1,
              pal.board[GROUND]);
      // On the orb's upper middle square a single picture holds both orb and creature, so it
      // replaces the two usual layers and is not mirrored for any player.
      if (s.land == 10 && s.side >= 0) {
        blit(px, py, picture_file(PictureStore::START, 0), occupied_orb(PLAYER_COLOURS[s.side], s.whose), false);
        continue;
      }
      // Land goes down first and the creature over it, so terrain shows through wherever the
      // creature's mapping draws nothing. Land 11, for example, is orb entry 1, and land 0 adds
      // nothing to the ground.
      if (s.land >= 10) blit(px, py, picture_file(PictureStore::ORB, s.land - 10), orb(s.whose), false);
      else if (s.land >= 1) blit(px, py, picture_file(PictureStore::TERRAIN, s.land - 1), enlarged(0), false);
      if (s.side < 0) continue;
      bool mirrored = s.side % 2 == 1;
      const char* tile = picture_file(PictureStore::TILE, s.picture);
      if (s.shade) blit(px, py, tile, shade(), mirrored);
      else blit(px, py, tile, board_creature(PLAYER_COLOURS[s.side]), mirrored);
    }
  // Drawn last because the strip beyond the board would cover its right side. That side stands one
  // board pixel out, so a thin line of the off-board colour shows inside the frame.
  cv.frame(x0 - 1, y0 - 1, x0 + (W * 32 + 1) * scale, y0 + H * 32 * scale, pal.board[15]);
}

// The title screen's picture part, as the title draws it once the glow has run.
void draw_title_screen(Canvas& cv, int x0, int y0, const std::map<std::string, Picture>& pics) {
  const Palettes& pal = palettes();
  cv.fill(x0, y0, x0 + 639, y0 + 339, pal.title[0]);
  // The lookup throws if a name was never entered. A file that is merely missing is entered
  // without bytes, so it reaches draw() and gets the red cross.
  auto pic = [&](const std::string& f) -> const Picture& { return pics.at(f); };
  // Letters are 64 pixels wide at 2x and start 67 apart, which leaves gaps of 3; the five run from
  // 155 to 486, inside the bar below them.
  for (int i = 0; i < 5; ++i) draw(cv, pic(picture_file(PictureStore::LETTER, i)), x0 + 155 + 67 * i, y0 + 100 - 80, 2, enlarged(0), pal.title);
  cv.fill(x0 + 150, y0 + 168 - 80, x0 + 491, y0 + 171 - 80, pal.title[255]);
  // Two circles one pixel apart make a two-tone ring. Its centre, 152 below the top, is level with
  // the middle of the eye picture, which starts at 120 and is 64 high.
  cv.circle(x0 + 320, y0 + 382 - 80 - 150, 45, pal.title[26]);
  cv.circle(x0 + 320, y0 + 382 - 80 - 150, 46, pal.title[23]);
  draw(cv, pic(picture_file(PictureStore::LETTER, 5)), x0 + 290, y0 + 350 - 80 - 150, 2, enlarged(0),
       pal.title);
  cv.circle(x0 + 320 + 130, y0 + 382 - 80 - 150, 45, pal.title[26]);
  cv.circle(x0 + 320 + 130, y0 + 382 - 80 - 150, 46, pal.title[23]);
  draw(cv, pic(picture_file(PictureStore::LETTER, 6)), x0 + 290 + 130, y0 + 350 - 80 - 150, 2,
       enlarged(0), pal.title);
  // The logo at the end of its zoom (size 2), and as the set-up screen shows it.
  draw(cv, pic(picture_file(PictureStore::LOGO, 0)), x0 + 40, y0 + 150, 2, title_logo(), pal.title);
  // The right half starts where the left one ends: 32 source pixels on, which is 64 at 2x and 96
  // in the 3x copy below.
  draw(cv, pic(picture_file(PictureStore::LOGO, 1)), x0 + 40 + 64, y0 + 150, 2, title_logo(), pal.title);
  draw(cv, pic(picture_file(PictureStore::LOGO, 0)), x0 + 40, y0 + 230, 3, enlarged(0), pal.board);
  draw(cv, pic(picture_file(PictureStore::LOGO, 1)), x0 + 40 + 96, y0 + 230, 3, enlarged(0), pal.board);
  // The panel logo as the panel shows it.
  draw(cv, pic(picture_file(PictureStore::PANEL, 0)), x0 + 500, y0 + 160, 2, enlarged(0), pal.board);
  draw(cv, pic(picture_file(PictureStore::PANEL, 1)), x0 + 564, y0 + 160, 2, enlarged(0), pal.board);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vonde_sheet OUT.png DATA_DIR\n");
    return 2;
  }
  const fs::path dir = argv[2];
  std::vector<Section> sections = known_pictures();
  std::set<std::string> known;
  std::map<std::string, Picture> by_name;
  std::vector<std::string> missing;
  for (Section& s : sections)
    for (Entry& e : s.entries) {
      std::vector<uint8_t> b = read_file(dir / e.pic.file);
      // Only an exact size is accepted. Anything else leaves the bytes empty and the name in the
      // missing list, and the sheet is still made.
      if (b.size() == size_t(e.pic.side) * e.pic.side) e.pic.bytes = std::move(b);
      else missing.push_back(e.pic.file);
      // Entered even when the file was rejected, so that a known name does not turn up again among
      // the other files.
      known.insert(e.pic.file);
      // The copy has to be made after the bytes are filled in, since the sample board and title
      // screen draw from this map and not from the sections.
      by_name[e.pic.file] = e.pic;
    }
  // Picture files the list above does not know yet still get a look.
  Section extra{"Other picture files", {}};
  // With the error code, a directory that cannot be opened gives an empty loop instead of an
  // exception, and the sheet comes out with every known picture crossed.
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(dir, ec)) {
    const std::string name = f.path().filename().string();
    if (f.path().extension() != ".dat" || known.count(name)) continue;
    std::vector<uint8_t> b = read_file(f.path());
    // The name says nothing about the format, so only files of 32 * 32 = 1024 bytes are shown;
    // others are passed over without a message.
    if (b.size() == 1024) extra.entries.push_back({{name, "", 32, std::move(b)}, Kind::Plain});
  }
  // Directory order is unspecified; sorting by name keeps the sheet's layout the same from run to
  // run.
  std::sort(extra.entries.begin(), extra.entries.end(),
            [](const Entry& a, const Entry& b) { return a.pic.file < b.pic.file; });
  if (!extra.entries.empty()) sections.push_back(extra);

  // Lay out: a heading per section, then its cells in rows.
  int height = MARGIN;
  // The canvas cannot grow, so this pass only measures. It must take the same steps as the drawing
  // pass below. A section of eight ordinary cells needs two rows: 16 + 2 * 156 + 8 = 336 pixels.
  for (const Section& s : sections) {
    height += 16;
    for (size_t i = 0; i < s.entries.size(); i += COLUMNS) {
      int row_h = 0;
      for (size_t j = i; j < std::min(s.entries.size(), i + COLUMNS); ++j) row_h = std::max(row_h, cell_height(s.entries[j]));
      height += row_h;
    }
    height += 8;
  }
  // The 16 pixels hold the heading, which is drawn 14 above the board and is 8 high.
  const int board_y = height + 16;
  // Four squares of 32 give 128 pixels for the board at 1x and 256 at 2x, with 12 between them and
  // 16 after.
  height = board_y + 128 + 12 + 256 + 16;
  const int title_y = height + 16;
  height = title_y + 340 + MARGIN;

  Canvas cv(SHEET_W, height, palettes().board[16]);
  const uint32_t heading = palettes().board[14];
  int y = MARGIN;
  for (const Section& s : sections) {
    cv.text(MARGIN, y, s.title, heading);
    y += 16;
    for (size_t i = 0; i < s.entries.size(); i += COLUMNS) {
      int row_h = 0;
      for (size_t j = i; j < std::min(s.entries.size(), i + COLUMNS); ++j) {
        draw_cell(cv, s.entries[j], MARGIN + int(j - i) * CELL_W, y);
        // The tallest cell sets the step to the next row, because a death picture may share a row
        // with shorter cells.
        row_h = std::max(row_h, cell_height(s.entries[j]));
      }
      y += row_h;
    }
    y += 8;
  }
  cv.text(MARGIN, board_y - 14, "Sample board at 1x and 2x (players 0..3 in 35, 44, 61, 57; odd players mirrored)", heading);
  draw_board(cv, MARGIN + 1, board_y, 1, by_name);
  draw_board(cv, MARGIN + 1, board_y + 128 + 12, 2, by_name);
  cv.text(MARGIN, title_y - 14, "Title screen after the glow: letters, bar, eye closed and open; logo; panel logo", heading);
  draw_title_screen(cv, MARGIN, title_y, by_name);

  // Failure to write the sheet gives exit status 1. Missing pictures are only listed on stdout and
  // still end in 0, so a partly finished data directory can be looked at.
  if (!write_png(argv[1], cv.width(), cv.height(), cv.data())) {
    std::fprintf(stderr, "vonde_sheet: %s cannot be written\n", argv[1]);
    return 1;
  }
  if (!missing.empty()) {
    std::printf("vonde_sheet: %zu picture files not there yet:", missing.size());
    for (const std::string& m : missing) std::printf(" %s", m.c_str());
    std::printf("\n");
  }
  return 0;
}
