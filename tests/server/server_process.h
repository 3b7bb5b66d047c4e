// vonde-server as a process of its own, on a port it chooses (read from its first line), for
// the tests that kill it and the load benchmark that measures it.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/processes.h"

namespace vonde::test {

// The processes `parent` started that run `program`, from /proc: a server's referees.
inline std::vector<pid_t> children_running(pid_t parent, const std::string& program) {
  namespace fs = std::filesystem;
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t name_end = line.rfind(')');  // "pid (name) state ppid ..."
    if (name_end == std::string::npos) continue;
    std::istringstream rest(line.substr(name_end + 1));
    char state = 0;
    pid_t ppid = 0;
    if (!(rest >> state >> ppid) || ppid != parent) continue;
    std::error_code gone;
    if (fs::equivalent(e.path() / "exe", program, gone)) found.push_back(pid_t(std::stoi(name)));
  }
  return found;
}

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
