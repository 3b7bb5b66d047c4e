// The mouse pointer: reads the driver, confines the pointer and draws the game's own picture.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/pictures.h"

namespace vonde {

// What the queries answer: `yes` when the asked-for event happened.
enum class tf : int { yes = 0, no = 1 };

// Pointer pictures chosen by bitmapon's `which` (kept by the callers in `cursor`).
enum : int {
  POINTER_NORMAL = 0,
  POINTER_OTHER = 1,
  POINTER_SPELL = 2,
  POINTER_AIM = 3,
  POINTER_CREATURE = 5,  // the current creature's own picture, while it flies
};

// The block under the picture: 33 x 33 pixels and the block header, with room to spare.
constexpr unsigned POINTER_STORE_BYTES = 1280;

class mouse {
 public:
  mouse();
  ~mouse();
  mouse(const mouse&) = delete;
  mouse& operator=(const mouse&) = delete;

  tf wheremouse();  // yes once the left button was pressed since the last call
  tf right();       // yes once the right button was pressed since the last call
  int setbounds(int centrex, int centrey);  // confines the pointer to the squares in view
  int unsetbounds();                        // the default confinement
  int dobounds();                           // hands l, r, u, d to the driver
  int bitmapon(int which, int col);         // chooses a picture and draws it at the pointer
  int bitmapoff();                          // takes the picture off the screen
  void drawmouse(int ax, int ay, uint8_t* which);  // moves the drawn picture to (ax, ay)
  int initbitmap(int ya_want_centering_with_that);
  int putat(int newx, int newy);  // moves the pointer; the picture follows at the next query

  int x = 0, y = 0;  // the pointer as of the last query, screen pixels
  tf mouseon = tf::yes;
  char noputat = 0;  // "-nocentre": putat never moves the pointer
  int l = 19, r = 624, u = 19, d = 464;
  char bitmap_flag = 0;  // the picture is on the screen
  Block bitmap_0;
  uint8_t* current_map = nullptr;
  Block bitmap_1;
  Block bitmap_2;
  Block bitmap_3;
  Block background;  // the screen block under the picture
  int oldmx = 0, oldmy = 0;       // where the picture is drawn (its centre)
  int colour = 0;                 // for picture value 254
  int flip = 0;                   // draw the picture mirrored

  // False when the driver found no mouse: play is by keyboard alone, every query answers
  // `no` and no pointer picture is drawn (it would only hide the square under it).
  bool present = true;

 private:
  void put_picture(int ax, int ay, const uint8_t* which, int col) const;
  void put_outline(int left, int top, const uint8_t* which) const;
};

// The one pointer, made at the start of the program and gone at its end.
extern std::optional<mouse> m;

}  // namespace vonde
