// vonde-server as a process of its own, on a port it chooses (read from its first line), for
// the tests that kill it and the load benchmark that measures it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>

namespace vonde::test {

struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  // `shown` picks the lines of its log passed on to this process's standard error.
  // `at`: the port to take (0: any free one).
  ServerProcess(const std::string& exe, const std::string& dir, const std::string& referee,
                std::function<bool(const char*)> shown = [](const char*) { return true; }, int at = 0) {
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 2);
      close(out[0]);
      const std::string port_text = std::to_string(at);
      execl(exe.c_str(), exe.c_str(), "--port", port_text.c_str(), "--dir", dir.c_str(), "--game", referee.c_str(),
            (char*)nullptr);
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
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
  void kill_now(int sig = SIGKILL) {
    if (pid > 0) ::kill(pid, sig), waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~ServerProcess() { kill_now(SIGTERM); }
};

}  // namespace vonde::test
