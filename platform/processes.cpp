/*
 * Forks copies of this process to compute blocks of bytes, and spawns other programs with chosen
 * standard streams. A forked job writes its result into a pipe, which the parent reads to its end
 * before it reaps the job. A Child owns a process id and the reading end of its pipe; its exit
 * status is collected once, in running() or kill(), and kept for later calls. Output has to be
 * read before waiting, since a child blocked on a full pipe cannot exit.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <thread>

extern char** environ;

namespace vonde {

int processor_count() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it cannot tell; one keeps run_in_processes able to start something.
  return n > 0 ? int(n) : 1;
}

uint64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // The seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

namespace {

struct Job {
  int index;
  int fd;
  std::string bytes;
};

void read_all(Job& c) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n > 0) {
      c.bytes.append(buf, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      // A signal came before any byte did, so nothing is lost by reading again.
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
  std::map<pid_t, Job> running;
  int next = 0;
  while (next < count || !running.empty()) {
    while (next < count && int(running.size()) < at_once) {
      int fds[2];
      // A failed pipe or fork stops the starting, not the work: the running jobs are collected,
      // then it is tried again. With none running the loop gives up, and the results left over
      // stay empty.
      if (pipe(fds) != 0) break;
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        // The job's own talk would mix with the parent's; its result goes through the pipe.
        if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
        const std::string out = job(next);
        size_t done = 0;
        // write may take just part of a large result, so it goes on from the bytes already done.
        while (done < out.size()) {
          ssize_t n = write(fds[1], out.data() + done, out.size() - done);
          if (n <= 0 && errno != EINTR) break;
          if (n > 0) done += size_t(n);
        }
        close(fds[1]);
        // Skips the exit handlers and stdio buffers copied from the parent, which exit() would run
        // and flush a second time.
        _exit(0);
      }
      // While the parent holds a writing end, read_all would never see the end of the pipe.
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        break;
      }
      running[pid] = Job{next++, fds[0], {}};
    }
    if (running.empty()) break;
    // The oldest child is read to its end first; a child blocked on a full pipe waits for it.
    auto it = running.begin();
    // The map is ordered by process id, which need not follow the order of starting, so the lowest
    // job index is searched for.
    for (auto i = running.begin(); i != running.end(); ++i)
      if (i->second.index < it->second.index) it = i;
    read_all(it->second);
    int status = 0;
    while (waitpid(it->first, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal may have sent part of its result; that part is dropped.
    results[size_t(it->second.index)] = WIFEXITED(status) ? std::move(it->second.bytes) : "";
    running.erase(it);
  }
  return results;
}

// The browser has no processes to start.
#ifndef __EMSCRIPTEN__

namespace {

int status_of(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : -1; }

// This process's environment with `changes` in place of the variables they name.
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  // The comparison takes in the '=', so a change "HOME=/x" replaces HOME but leaves HOME2 alone.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool changed = false;
    for (const std::string& c : changes)
      changed |= c.compare(0, c.find('=') + 1, v, 0, c.find('=') + 1) == 0;
    if (!changed) env.push_back(v);
  }
  env.insert(env.end(), changes.begin(), changes.end());
  return env;
}

// Sets descriptor `fd` of the child to `s`; the pipe's writing end is `pipe_end`.
void place(posix_spawn_file_actions_t& fa, int fd, const Stream& s, int pipe_end) {
  const int write_flags = O_WRONLY | O_CREAT | (s.kind == Stream::APPEND ? O_APPEND : O_TRUNC);
  switch (s.kind) {
    case Stream::INHERIT:
      break;
    case Stream::FILE:
    case Stream::APPEND:
      posix_spawn_file_actions_addopen(&fa, fd, s.path.c_str(), fd == 0 ? O_RDONLY : write_flags, 0644);
      break;
    case Stream::PIPE:
      if (fd > 0) posix_spawn_file_actions_adddup2(&fa, pipe_end, fd);
      break;
    case Stream::WITH_OUTPUT:
      // Copies descriptor 1 as it stands in the child by then, so standard output has to be placed
      // before standard error.
      if (fd == 2) posix_spawn_file_actions_adddup2(&fa, 1, 2);
      break;
    case Stream::NOWHERE:
      posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
      break;
  }
}

}  // namespace

Child::Child(const ProgramSetup& setup) {
  if (setup.args.empty()) return;
  int fds[2] = {-1, -1};
  // Both ends close on exec; the copies dup2 makes at 1 or 2 stay open in the new program.
  if ((setup.out.kind == Stream::PIPE || setup.err.kind == Stream::PIPE) && pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  place(fa, 0, setup.in, fds[1]);
  place(fa, 1, setup.out, fds[1]);
  place(fa, 2, setup.err, fds[1]);
  if (setup.keep_fd >= 0) posix_spawn_file_actions_adddup2(&fa, setup.keep_fd, 3);
  // The test's other children's pipes stay out of it, or their ends would never be seen.
  posix_spawn_file_actions_addclosefrom_np(&fa, setup.keep_fd >= 0 ? 4 : 3);
  std::vector<std::string> args = setup.args, env = environment_with(setup.env);
  std::vector<char*> argv, envp;
  // The pointers lead into args and env, which must stay unchanged until the spawn is done.
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  pid_ = pid;
  // The child has its own copy; if this one stayed open, read_output would wait for an end that
  // never comes.
  if (fds[1] >= 0) close(fds[1]);
  if (pid_ > 0) out_ = fds[0];
  else if (fds[0] >= 0) close(fds[0]);
}

Child::~Child() { end(); }

void Child::end() {
  if (running()) kill();
  if (out_ >= 0) close(out_);
  out_ = -1;
}

Child::Child(Child&& other) noexcept { *this = std::move(other); }

Child& Child::operator=(Child&& other) noexcept {
  if (this == &other) return *this;
  end();
  pid_ = other.pid_, out_ = other.out_, status_ = other.status_, ended_ = other.ended_;
  // Emptied, so that the other object's destructor neither kills the process nor closes the pipe.
  other.pid_ = other.out_ = -1;
  other.ended_ = false;
  return *this;
}

bool Child::running() {
  if (pid_ <= 0 || ended_) return false;
  int st = 0;
  // WNOHANG makes this a glance. A successful waitpid reaps the child, so its status has to be
  // stored here.
  if (waitpid(pid_, &st, WNOHANG) != pid_) return true;
  ended_ = true;
  status_ = status_of(st);
  return false;
}

int Child::take_output() {
  const int fd = out_;
  out_ = -1;
  return fd;
}

std::string Child::read_output(std::chrono::milliseconds limit,
                               const std::function<bool(const std::string&)>& enough) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + limit;
  // `enough` is asked before each read, at first with an empty string. What is returned may run
  // past the point where it was satisfied, or be incomplete when time ran out.
  while (out_ >= 0 && !(enough && enough(got))) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out_, POLLIN, 0};
    const int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  return got;
}

int Child::wait(std::chrono::milliseconds limit, bool then_kill) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The child is looked at before the clock, so a limit of zero still gives the status of one that
  // has ended.
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) {
      if (!then_kill) return -2;
      kill();
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pid_ > 0 ? status_ : -1;
}

void Child::signal(int number) {
  // Once reaped, the process id may belong to another process, hence the check of ended_.
  if (pid_ > 0 && !ended_) ::kill(pid_, number);
}

void Child::kill() {
  if (pid_ <= 0 || ended_) return;
  ::kill(pid_, SIGKILL);
  int st = 0;
  while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  status_ = status_of(st);
}

int run_program(const ProgramSetup& setup, std::chrono::milliseconds limit, std::string* output) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Child c(setup);
  if (!c.started()) return -1;
  if (output) *output += c.read_output(limit);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  // Reading and waiting share one limit: of 1000 ms, 700 spent reading leave about 300 here.
  return c.wait(std::max(left, std::chrono::milliseconds(0)));
}

#endif

}  // namespace vonde
