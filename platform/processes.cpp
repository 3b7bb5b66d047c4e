/*
 * Runs jobs in forked children and brings their bytes back to the parent through pipes.
 * run_in_processes starts children up to the limit, then drains and reaps the one with the lowest
 * job index before it starts more. Results land at the job's index, so their order does not depend
 * on which child finishes first.
 */
#include "platform/processes.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>

namespace vonde {

int processor_count() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? int(n) : 1;
}

uint64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

namespace {

struct Child {
  int index;
  int fd;
  std::string bytes;
};

void read_all(Child& c) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n > 0) {
      c.bytes.append(buf, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(c.fd);
}

}  // namespace

std::vector<std::string> run_in_processes(int count, int at_once,
                                          const std::function<std::string(int)>& job) {
  std::vector<std::string> results(size_t(count > 0 ? count : 0));
  if (at_once < 1) at_once = processor_count();
  std::map<pid_t, Child> running;
  int next = 0;
  while (next < count || !running.empty()) {
    while (next < count && int(running.size()) < at_once) {
      int fds[2];
      if (pipe(fds) != 0) break;
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        // The job's own talk would mix with the parent's; its result goes through the pipe.
        if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
        const std::string out = job(next);
        size_t done = 0;
        while (done < out.size()) {
          ssize_t n = write(fds[1], out.data() + done, out.size() - done);
          if (n <= 0 && errno != EINTR) break;
          if (n > 0) done += size_t(n);
        }
        close(fds[1]);
        _exit(0);
      }
      // The parent must drop its own write end: while that stays open, read_all never sees the end
      // of the pipe.
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        break;
      }
      running[pid] = Child{next++, fds[0], {}};
    }
    // Nothing could be started and nobody is left to wait for: without this the loop would spin.
    // Jobs not yet started keep empty results.
    if (running.empty()) break;
    // The oldest child is read to its end first; a child blocked on a full pipe waits for it.
    auto it = running.begin();
    for (auto i = running.begin(); i != running.end(); ++i)
      if (i->second.index < it->second.index) it = i;
    // Read before waitpid: a child with more output than the pipe holds cannot exit until someone
    // reads it.
    read_all(it->second);
    int status = 0;
    while (waitpid(it->first, &status, 0) < 0 && errno == EINTR) {
    }
    results[size_t(it->second.index)] = WIFEXITED(status) ? std::move(it->second.bytes) : "";
    running.erase(it);
  }
  return results;
}

}  // namespace vonde
