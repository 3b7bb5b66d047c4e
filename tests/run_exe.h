// Runs the built program as a player would start it from a shell.
#pragma once

#include <chrono>
#include <string>

#include "platform/processes.h"

namespace vonde::test {

// Longer than any whole game a test plays, shorter than ctest's limit for the test.
constexpr std::chrono::seconds EXE_LIMIT{240};

// Runs the program with `args` (shell words), adding what it wrote on either stream to
// `output`; gives its exit status, or -1 when it did not end by itself (-2: not within
// EXE_LIMIT). `env`: env(1)'s words for it ("NAME=value ", "-u NAME ").
inline int run_exe(const std::string& args, std::string& output, const std::string& env = "") {
  ProgramSetup p;
  // exec: a program past its time is the one killed, not a shell in front of it
  p.args = {"/bin/sh", "-c", "exec env " + env + VONDE_EXE " " + args};
  p.out = {Stream::PIPE, ""};
  p.err = {Stream::WITH_OUTPUT, ""};
  return run_program(p, EXE_LIMIT, &output);
}

// The same when what it wrote does not matter.
inline int run_exe(const std::string& args) {
  std::string ignored;
  return run_exe(args, ignored);
}

}  // namespace vonde::test
