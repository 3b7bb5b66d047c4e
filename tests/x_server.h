// An X server of the test's own (Xvfb on a display it picks), and programs started beside it.
// Tests that need a display start one here and stop it themselves: CI has no display.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace vonde::test {

// Starts `args` with standard input and output on /dev/null, standard error into `err_file`,
// the environment and `env_extra`, and `keep_fd` (when given) as descriptor 3.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env_extra,
                   const std::filesystem::path& err_file, int keep_fd = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), env_extra.begin(), env_extra.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&fa, keep_fd, 3);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit status; -1 for a signal; -2 when it did not end in time (it is then killed, unless
// `then_kill` is false).
inline int wait_for(pid_t pid, std::chrono::milliseconds limit, bool then_kill = true) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (std::chrono::steady_clock::now() > end) {
      if (!then_kill) return -2;
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Xvfb on a free display, its log in `dir`; gone with the object.
struct XServer {
  pid_t pid = -1;
  std::string display;  // ":N", empty when it did not start

  explicit XServer(const std::filesystem::path& dir) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Xvfb picks a free display and writes its number to descriptor 3.
    // -noreset: between two games no client is left, and a server that resets then may turn
    // the next one away.
    pid = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"}, {},
                dir / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~XServer() { stop(); }
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    wait_for(pid, std::chrono::seconds(5));
    pid = -1;
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
};

}  // namespace vonde::test
