// Independent jobs in child processes, as many at once as asked (or as there are cores), each
// handing back a block of bytes. Every job starts from the state of the program as it is when
// this is called, so jobs that change globals never meet.
//
// And other programs started as children (the tests and benchmarks start the game, the server
// and tools so), each bounded in time by whoever waits for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vonde {

int processor_count();

// The processor time this thread has used, in nanoseconds: what a computation costs, whatever
// else the machine is busy with.
uint64_t thread_cpu_ns();

// Runs job(0) .. job(count - 1); results in job order. A job that dies gives an empty string.
std::vector<std::string> run_in_processes(int count, int at_once,
                                          const std::function<std::string(int)>& job);

// Where a child's standard stream goes.
struct Stream {
  enum Kind { NOWHERE, INHERIT, FILE, APPEND, PIPE, WITH_OUTPUT };
  Kind kind = NOWHERE;  // NOWHERE: /dev/null; WITH_OUTPUT (standard error): where standard output goes
  std::string path;     // FILE (made anew, or read for standard input), APPEND
  static Stream file(std::string p) { return {FILE, std::move(p)}; }
  static Stream append(std::string p) { return {APPEND, std::move(p)}; }
};

struct ProgramSetup {
  std::vector<std::string> args;  // args[0]: a path, or a name looked for on PATH
  std::vector<std::string> env;   // "NAME=value", in place of this process's own NAME
  Stream in, out, err;            // one of out and err at most a PIPE
  int keep_fd = -1;               // the child's descriptor 3; nothing else of ours is passed on
};

// A program running as a child process until it is waited for; one still running when the
// object goes is killed first, so that nothing a test starts outlives it.
class Child {
 public:
  Child() = default;
  explicit Child(const ProgramSetup& setup);  // started() says whether it could be
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;

  bool started() const { return pid_ > 0; }
  bool running();  // started and not ended yet
  int pid() const { return pid_; }
  // The reading end of the PIPE stream (-1: none); taken, it is the caller's to close.
  int output() const { return out_; }
  int take_output();
  // Reads the PIPE stream to its end, or until what came is `enough`, for at most `limit`.
  std::string read_output(std::chrono::milliseconds limit,
                          const std::function<bool(const std::string&)>& enough = nullptr);

  // The exit status; -1 for a signal; -2 when it did not end within `limit`, when it is
  // killed unless `then_kill` is false. Once it has ended, its status again.
  int wait(std::chrono::milliseconds limit, bool then_kill = true);
  void signal(int number);
  void kill();  // at once, waiting for it to go

 private:
  void end();  // killed if still running, its pipe closed
  int pid_ = -1, out_ = -1, status_ = -1;
  bool ended_ = false;
};

// Runs `setup` to its end, killed when it takes longer than `limit`: its status as Child::wait
// gives it, and with `output` what came through its PIPE stream.
int run_program(const ProgramSetup& setup, std::chrono::milliseconds limit, std::string* output = nullptr);

}  // namespace vonde
