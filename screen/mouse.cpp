#include "screen/mouse.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/pictures.h"

namespace vonde {

std::optional<mouse> m;

namespace {

constexpr int HALF = 16;  // the picture is drawn centred on the pointer
constexpr int OUTLINE_ON_LIGHT = 0;  // black
constexpr int OUTLINE_ON_DARK = 15;  // white

// Board view pixels: the centres of the first and last squares on screen.
constexpr int BOUND_LOW = 19;
constexpr int BOUND_VIEW_HIGH = 464;
constexpr int BOUND_SCREEN_RIGHT = 634;

// Saves the 33 x 33 block whose top-left corner is (left, top).
void save_block(int left, int top, uint8_t* store) {
  getimage(left, top, left + 2 * HALF, top + 2 * HALF, store);
}

// The squares of the block just outside a picture (drawn mirrored or not), in the order they
// are drawn. Worked out once for each picture: the pointer is drawn again at every move.
const std::vector<std::pair<uint8_t, uint8_t>>& ring_of(const uint8_t* which, bool flip) {
  constexpr int BOX = 2 * HALF + 1;
  struct Ring {
    std::array<uint8_t, PICTURE_BYTES> picture{};
    bool flip = false, made = false;
    std::vector<std::pair<uint8_t, uint8_t>> at;
  };
  static std::array<Ring, 8> rings;
  static size_t next = 0;
  for (const Ring& r : rings)
    if (r.made && r.flip == flip && std::equal(r.picture.begin(), r.picture.end(), which)) return r.at;
  Ring& r = rings[next];
  next = (next + 1) % rings.size();
  std::copy(which, which + PICTURE_BYTES, r.picture.begin());
  r.flip = flip;
  r.made = true;
  r.at.clear();
  std::array<bool, BOX * BOX> drawn{};
  for (int i = 0; i < PICTURE_BYTES; ++i)
    if (which[i] != 255) drawn[(i / 32) * BOX + (flip ? 32 - i % 32 : i % 32)] = true;
  for (int by = 0; by < BOX; ++by)
    for (int bx = 0; bx < BOX; ++bx) {
      if (drawn[by * BOX + bx]) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          const int nx = bx + dx, ny = by + dy;
          edge = nx >= 0 && ny >= 0 && nx < BOX && ny < BOX && drawn[ny * BOX + nx];
        }
      if (edge) r.at.push_back({uint8_t(bx), uint8_t(by)});
    }
  return r.at;
}

}  // namespace

mouse::mouse() {
  console_print("Checking mouse...\n");
  present = mousedrv::reset();
  console_print("still doing it\n");
  mousedrv::show();
  console_print("how long?\n");
  mouseon = tf::yes;

  bitmap_0 = allocate_block(PICTURE_BYTES);
  bitmap_1 = allocate_block(PICTURE_BYTES);
  bitmap_2 = allocate_block(PICTURE_BYTES);
  bitmap_3 = allocate_block(PICTURE_BYTES);
  background = allocate_block(POINTER_STORE_BYTES);
  // The store always holds a whole block, so that nothing ever puts back an unset one.
  save_block(0, 0, background);

  load_picture("mouse0.dat", bitmap_0);
  load_picture("mouse1.dat", bitmap_1);
  load_picture("mouse2.dat", bitmap_2);
  load_picture("mouse3.dat", bitmap_3);

  current_map = bitmap_0;
}

mouse::~mouse() { mousedrv::hide(); }

tf mouse::wheremouse() {
  if (!present) return tf::no;
  int presses = mousedrv::presses(0);
  mousedrv::position(x, y);
  if (bitmap_flag) {
    if (x != oldmx || y != oldmy) drawmouse(x, y, current_map);
    oldmx = x;
    oldmy = y;
  }
  return presses ? tf::yes : tf::no;
}

tf mouse::right() {
  if (!present) return tf::no;
  return mousedrv::presses(1) ? tf::yes : tf::no;
}

int mouse::setbounds(int centrex, int centrey) {
  l = view_px(0, centrex) + 16;
  r = view_px(width, centrex) - 16;
  u = view_px(0, centrey) + 16;
  d = view_px(height, centrey) - 16;
  r = std::min(r, BOUND_VIEW_HIGH);
  d = std::min(d, BOUND_VIEW_HIGH);
  l = std::max(l, BOUND_LOW);
  u = std::max(u, BOUND_LOW);
  return dobounds();
}

int mouse::unsetbounds() {
  l = BOUND_LOW;
  r = BOUND_SCREEN_RIGHT;
  u = BOUND_LOW;
  d = BOUND_VIEW_HIGH;
  return dobounds();
}

int mouse::dobounds() {
  mousedrv::set_hlimits(l, r);
  mousedrv::set_vlimits(u, d);
  return 0;
}

void mouse::put_picture(int ax, int ay, const uint8_t* which, int col) const {
  if (!which) return;
  const int left = ax - HALF, top = ay - HALF;
  put_outline(left, top, which);
  for (int i = 0; i < PICTURE_BYTES; ++i) {
    const int v = which[i];
    if (v == 255) continue;
    const int c = i % 32;
    putpixel(flip ? left + 32 - c : left + c, top + i / 32, v == 254 ? col : v);
  }
}

// A ring just outside the picture, within the block kept under it: black where the ground is
// light, white where it is dark, so that the pointer shows on every picture, even on its own
// colour over its owner's wizard.
void mouse::put_outline(int left, int top, const uint8_t* which) const {
  const Palette& palette = screen().palette;
  for (const auto& [bx, by] : ring_of(which, flip != 0)) {
    const Rgb& ground = palette[getpixel(left + bx, top + by)];
    const bool light = 299 * ground[0] + 587 * ground[1] + 114 * ground[2] >= 32000;
    putpixel(left + bx, top + by, light ? OUTLINE_ON_LIGHT : OUTLINE_ON_DARK);
  }
}

void mouse::drawmouse(int ax, int ay, uint8_t* which) {
  putimage(oldmx - HALF, oldmy - HALF, background, COPY_PUT);
  save_block(ax - HALF, ay - HALF, background);
  put_picture(ax, ay, which, colour);
}

int mouse::bitmapon(int which, int col) {
  flip = 0;
  switch (which) {
    case POINTER_NORMAL: current_map = bitmap_0; break;
    case POINTER_OTHER: current_map = bitmap_1; break;
    case POINTER_SPELL: current_map = bitmap_2; break;
    case POINTER_AIM: current_map = bitmap_3; break;
    case POINTER_CREATURE:
      // Only a player's creature has a picture to lend; anything else keeps the one in use.
      if (curpla < PLAYER_SLOTS && curmon < CREATURE_SLOTS) {
        const uint8_t g = mon[curpla][curmon].graphic;
        if (g < 26 && tile[g]) {
          current_map = tile[g];
          flip = curpla % 2 == 1;  // players 1 and 3 see their creatures facing left
        }
      }
      break;
    default: break;  // the picture in use stays
  }
  colour = col;
  if (!present) return 0;
  oldmx = x;
  oldmy = y;
  save_block(oldmx - HALF, oldmy - HALF, background);
  put_picture(oldmx, oldmy, current_map, col);
  bitmap_flag = 1;
  return 0;
}

int mouse::bitmapoff() {
  // Only a picture on the screen has a block under it: putting the store back at any other
  // time would paste an old piece of some earlier screen.
  if (!bitmap_flag) return 0;
  putimage(x - HALF, y - HALF, background, COPY_PUT);
  bitmap_flag = 0;
  return 0;
}

int mouse::initbitmap(int ya_want_centering_with_that) {
  if (ya_want_centering_with_that == 1) noputat = 1;
  save_block(0, 0, background);
  return 0;
}

int mouse::putat(int newx, int newy) {
  if (noputat) return 0;
  x = newx;
  y = newy;
  mousedrv::warp(newx, newy);  // the picture follows at the next wheremouse
  return 0;
}

}  // namespace vonde
