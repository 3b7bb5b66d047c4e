// Independent jobs in child processes, as many at once as asked (or as there are cores), each
// handing back a block of bytes. Every job starts from the state of the program as it is when
// this is called, so jobs that change globals never meet.
#pragma once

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

}  // namespace vonde
