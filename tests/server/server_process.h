// vonde-server as a process of its own, on a port it chooses (read from its first line), for
// the tests that kill it and the load benchmark that measures it.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "platform/processes.h"

namespace vonde::test {

struct ServerProcess {
  Child process;
  int port = 0;
  // `shown` picks the lines of its log passed on to this process's standard error.
  // `at`: the port to take (0: any free one).
  ServerProcess(const std::string& exe, const std::string& dir, const std::string& referee,
                std::function<bool(const char*)> shown = [](const char*) { return true; }, int at = 0) {
    ProgramSetup p;
    p.args = {exe, "--port", std::to_string(at), "--dir", dir, "--game", referee};
    p.out.kind = Stream::INHERIT;
    p.err.kind = Stream::PIPE;
    process = Child(p);
    if (!process.started()) return;
    FILE* f = fdopen(process.take_output(), "r");
    char line[512];
    while (port == 0 && std::fgets(line, sizeof line, f)) {
      std::cmatch m;
      if (std::regex_search(line, m, std::regex(R"(listening on 127\.0\.0\.1:([0-9]+))"))) port = std::stoi(m[1]);
    }
    // The rest of its log, until it ends.
    std::thread([f, shown] {
      char l[512];
      while (std::fgets(l, sizeof l, f))
        if (shown(l)) std::fputs(l, stderr);
      std::fclose(f);
    }).detach();
  }
  int pid() const { return process.pid(); }
  void kill_now(int sig = SIGKILL) {
    process.signal(sig);
    process.wait(std::chrono::seconds(30));
  }
  ~ServerProcess() { kill_now(SIGTERM); }
};

}  // namespace vonde::test
