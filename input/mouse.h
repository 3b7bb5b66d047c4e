// The mouse pointer: reads the driver, confines the pointer and draws the game's own picture.
#pragma once

#include <cstdint>
#include <optional>

namespace vonde {

// What the queries answer: `yes` when the asked-for event happened.
enum class tf : int { yes = 0, no = 1 };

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
  int bitmapon(int which, int col);
  int bitmapoff();
  void drawmouse(int ax, int ay, uint8_t* which);
  int initbitmap(int ya_want_centering_with_that);
  int putat(int newx, int newy);

  int x = 0, y = 0;  // the pointer as of the last query, screen pixels
  tf mouseon = tf::yes;
  char noputat = 0;  // "-nocentre": putat never moves the pointer
  int l = 19, r = 624, u = 19, d = 464;
  char bitmap_flag = 0;  // the picture is on the screen
  uint8_t* bitmap_0 = nullptr;
  uint8_t* current_map = nullptr;
  uint8_t* bitmap_1 = nullptr;
  uint8_t* bitmap_2 = nullptr;
  uint8_t* bitmap_3 = nullptr;
  uint8_t* background = nullptr;  // the screen block under the picture
  int oldmx = 0, oldmy = 0;       // where the picture is drawn
  int colour = 0;                 // for picture value 254
  int flip = 0;                   // draw the picture mirrored
};

// The one pointer, made at the start of the program and gone at its end.
extern std::optional<mouse> m;

}  // namespace vonde
