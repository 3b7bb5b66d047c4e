// Runs the built program as a player would start it from a shell.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vonde::test {

// Runs the program with `args` (shell words), adding what it wrote on either stream to
// `output`; gives its exit status, or -1 when it did not end by itself. `env` ("NAME=value ")
// goes in front of the command.
inline int run_exe(const std::string& args, std::string& output, const std::string& env = "") {
  const std::string cmd = env + std::string(VONDE_EXE) + " " + args + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The same when what it wrote does not matter.
inline int run_exe(const std::string& args) {
  std::string ignored;
  return run_exe(args, ignored);
}

}  // namespace vonde::test
