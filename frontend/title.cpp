#include "frontend/title.h"

#include "platform/graphics.h"
#include "platform/system.h"

namespace vonde {

namespace {

void open_graphics_mode() {
  initgraph();
  int error = graphresult();
  if (error != grOk) {
    console_print("Graphics error: %s\n", grapherrormsg(error));
    console_print("Press any key to halt:");
    getch();
    program_exit(1);
  }
}

}  // namespace

int title() {
  open_graphics_mode();
  return 0;
}

}  // namespace vonde
