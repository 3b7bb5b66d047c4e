// The window program's ways out, on an X server of the test's own: the close box, another
// client destroying the window, SIGTERM and SIGINT end it cleanly with status 0; a display that
// dies ends it within two seconds with one line and a status that says so, and the autosave
// of the turn being played stays for --resume.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/processes.h"
#include "x_server.h"

// Last: Xlib defines words such as None and Bool as macros.
#include <X11/Xlib.h>

namespace vonde {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using test::slurp;

// What a sanitizer writes when it finds something.
bool sanitizer_report(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
}

class WindowExit : public ::testing::Test {
 public:
  fs::path dir;
  std::unique_ptr<test::XServer> xvfb;
  std::string display;
  Display* x = nullptr;
  Child game;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("vonde_window_exit_" + std::to_string(getpid()));
    fs::create_directories(dir);
    xvfb = std::make_unique<test::XServer>(dir);
    ASSERT_TRUE(xvfb->process.started()) << "Xvfb is needed (Debian package xvfb)";
    ASSERT_FALSE(xvfb->display.empty()) << slurp(dir / "xvfb.log");
    display = xvfb->display;
    x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
  }

  void TearDown() override {
    game.kill();
    if (x) XCloseDisplay(x);
    xvfb.reset();
    fs::remove_all(dir);
  }

  // Starts the game on the test's display and waits until its window is shown.
  Window start_game() {
    ProgramSetup p;
    p.args = {VONDE_EXE, "--quick", "--seed", "1", "--data-dir", VONDE_TEST_DATA_DIR};
    p.env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + (dir / "data").string(),
             "XDG_CONFIG_HOME=" + (dir / "config").string(),
             "LSAN_OPTIONS=suppressions=" VONDE_SOURCE_DIR "/tools/lsan-suppressions.txt"};
    p.err = Stream::file((dir / "game.err").string());
    game = Child(p);
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      if (Window w = find_window(DefaultRootWindow(x))) return w;
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }

  Window find_window(Window w) {
    char* name = nullptr;
    if (XFetchName(x, w, &name) && name) {
      const bool ours = std::string(name) == "vonde";
      XFree(name);
      XWindowAttributes a;
      if (ours && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = find_window(children[i]);
    if (children) XFree(children);
    return found;
  }

  std::string game_err() const { return slurp(dir / "game.err"); }
};

TEST_F(WindowExit, CloseBoxOtherClientsAndSignalsEndTheGameCleanly) {
  struct Case {
    const char* what;
    std::function<void(WindowExit&, Window)> end;
  };
  const Case cases[] = {
      {"the close box (WM_DELETE_WINDOW)",
       [](WindowExit& t, Window w) {
         XEvent e{};
         e.xclient.type = ClientMessage;
         e.xclient.window = w;
         e.xclient.message_type = XInternAtom(t.x, "WM_PROTOCOLS", False);
         e.xclient.format = 32;
         e.xclient.data.l[0] = long(XInternAtom(t.x, "WM_DELETE_WINDOW", False));
         e.xclient.data.l[1] = CurrentTime;
         XSendEvent(t.x, w, False, NoEventMask, &e);
         XFlush(t.x);
       }},
      {"another client destroys the window",
       [](WindowExit& t, Window w) {
         XDestroyWindow(t.x, w);
         XFlush(t.x);
       }},
      {"SIGTERM", [](WindowExit& t, Window) { t.game.signal(SIGTERM); }},
      {"SIGINT", [](WindowExit& t, Window) { t.game.signal(SIGINT); }},
  };
  for (const Case& c : cases) {
    Window w = start_game();
    ASSERT_NE(w, 0u) << c.what << ": no window; " << game_err();
    std::this_thread::sleep_for(300ms);  // the game is waiting for the player now
    c.end(*this, w);
    EXPECT_EQ(game.wait(10s), 0) << c.what << ": " << game_err();
    EXPECT_FALSE(sanitizer_report(game_err())) << c.what << ": " << game_err();
  }
}

TEST_F(WindowExit, LostDisplayEndsTheGameAtOnceWithOneLine) {
  ASSERT_NE(start_game(), 0u) << game_err();
  std::this_thread::sleep_for(300ms);
  XCloseDisplay(x);
  x = nullptr;
  const auto t0 = Clock::now();
  xvfb->process.kill();
  const int status = game.wait(10s);
  const auto took = Clock::now() - t0;
  EXPECT_EQ(status, 1) << game_err();
  EXPECT_LT(took, 2s);
  const std::string err = game_err();
  EXPECT_EQ(err, "vonde: the display has gone away (lost the connection to the X server)\n");

  // The game goes on from the save of the turn that was being played.
  const fs::path save = dir / "data" / "vonde" / "save.rec";
  ASSERT_TRUE(fs::exists(save));
  EXPECT_NE(slurp(save).find("turn 1\n"), std::string::npos) << slurp(save);
  std::ofstream(dir / "empty.txt").close();
  ProgramSetup resume;
  resume.args = {VONDE_EXE, "--headless", "--resume", save.string(), "--script", (dir / "empty.txt").string(),
                 "--out", (dir / "out").string(), "--data-dir", VONDE_TEST_DATA_DIR};
  EXPECT_EQ(run_program(resume, 60s), 3) << "handed to the players, whose script is empty";
}

}  // namespace
}  // namespace vonde
