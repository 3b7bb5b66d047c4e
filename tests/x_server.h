// An X server of the test's own (Xvfb on a display it picks).
// Tests that need a display start one here and stop it themselves: CI has no display.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/processes.h"
#include "test_support.h"

namespace vonde::test {

// Xvfb on a free display, its log in `dir`; gone with the object.
struct XServer {
  Child process;
  std::string display;  // ":N", empty when it did not start

  explicit XServer(const std::filesystem::path& dir) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Xvfb picks a free display and writes its number to descriptor 3.
    // -noreset: between two games no client is left, and a server that resets then may turn
    // the next one away.
    ProgramSetup p;
    p.args = {"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"};
    p.err = Stream::file((dir / "xvfb.log").string());
    p.keep_fd = fds[1];
    process = Child(p);
    close(fds[1]);
    std::string number;
    char c;
    while (process.started() && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~XServer() { stop(); }
  void stop() {
    process.signal(SIGTERM);
    process.wait(std::chrono::seconds(5));
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
};

}  // namespace vonde::test
