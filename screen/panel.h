// The message panel on the right of the board view, and the game's other fixed text screens.
#pragma once

#include <cstdint>
#include <optional>

namespace vonde {

class screenmsgs {
 public:
  screenmsgs();
  ~screenmsgs();
  screenmsgs(const screenmsgs&) = delete;
  screenmsgs& operator=(const screenmsgs&) = delete;

  void logo();
  void boxes();
  void plecho(int player);
  void modecho(int mode);  // 1 moves, 2 flight, 3 "NEXT PIECE", 4 aiming, 5 "NEW TURN"
  void mecho(int player, int creature);
  void recho(int8_t sqx, int8_t sqy);
  void usespace();
  void help();

  uint8_t* logsp = nullptr;  // the spell book's picture
  uint8_t* loga = nullptr;   // the two halves of the panel logo
  uint8_t* logb = nullptr;
};

// The one panel, made right after the pointer and gone before it.
extern std::optional<screenmsgs> s;

}  // namespace vonde
