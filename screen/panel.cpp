#include "screen/panel.h"

#include "platform/system.h"

namespace vonde {

std::optional<screenmsgs> s;

screenmsgs::screenmsgs() { console_print("Checking screen...\n"); }

screenmsgs::~screenmsgs() {
  delete[] logsp;
  delete[] loga;
  delete[] logb;
}

// drawn by the board view
void screenmsgs::logo() {}
// drawn by the board view
void screenmsgs::boxes() {}
// drawn by the board view
void screenmsgs::plecho(int) {}
// drawn by the board view
void screenmsgs::modecho(int) {}
// drawn by the board view
void screenmsgs::mecho(int, int) {}
// drawn by the board view
void screenmsgs::recho(int8_t, int8_t) {}
// drawn by the board view
void screenmsgs::usespace() {}
// drawn by the board view
void screenmsgs::help() {}

}  // namespace vonde
