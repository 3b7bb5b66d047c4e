/*
 * Runs the referee program as a child process and turns its output into callbacks, one per line.
 * start() spawns it and begins the read loop; send() queues text that write() passes on one piece
 * at a time. Pending operations hold a shared pointer to the object, so it must be owned by one
 * before start() or send() is called. The queue, buffer and flags have no lock and rely on
 * everything running on the executor's one thread.
 */
#include "server/referee.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace vonde::server {

namespace asio = boost::asio;

namespace {
constexpr size_t MAX_LINE = 1 << 20;  // a referee that writes more on one line has gone wrong
}

Referee::Referee(Executor executor, std::string program)
    : executor_(executor), program_(std::move(program)), in_(executor), out_(executor) {}

Referee::~Referee() { end_process(); }

bool Referee::start(std::string& error) {
  int to_child[2], from_child[2];
  // Close-on-exec keeps these ends out of children that other threads spawn at the same moment; a
  // stray copy of a write end would hide the end of the stream.
  if (pipe2(to_child, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(to_child[0]), close(to_child[1]);
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&fa, from_child[1], 1);
  // Nothing else of the server's (its listening socket above all) goes to the child.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  std::string flag = "--referee";
  char* argv[] = {program_.data(), flag.data(), nullptr};
  int rc = posix_spawn(&pid_, program_.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  // The child has its own copies. Keeping from_child[1] open here would stop the read side from
  // ever seeing the child's output end.
  close(to_child[0]);
  close(from_child[1]);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    pid_ = -1;
    close(to_child[1]), close(from_child[0]);
    error = "cannot start " + program_ + ": " + std::strerror(rc);
    return false;
  }
  in_.assign(to_child[1]);
  out_.assign(from_child[0]);
  read();
  return true;
}

void Referee::send(std::string text) {
  if (stopped_) return;
  queue_.push_back(std::move(text));
  if (!writing_) write();
}

void Referee::write() {
  writing_ = true;
  // The buffer points into the front string, which must stay queued until the handler runs;
  // push_back on a deque does not move it.
  asio::async_write(in_, asio::buffer(queue_.front()),
                    asio::bind_executor(executor_, [self = shared_from_this()](boost::system::error_code ec, size_t) {
                      // Closing a pipe cancels its operation, but the handler still runs, so it
                      // checks for a stop first.
                      if (self->stopped_) return;
                      self->queue_.pop_front();
                      self->writing_ = false;
                      if (ec) return;  // its end of the pipe closed: the read side tells
                      if (!self->queue_.empty()) self->write();
                    }));
}

void Referee::read() {
  // A line beyond MAX_LINE also arrives as an error and ends the referee like a closed pipe.
  asio::async_read_until(out_, asio::dynamic_buffer(buffer_, MAX_LINE), '\n',
                         asio::bind_executor(executor_, [self = shared_from_this()](boost::system::error_code ec, size_t n) {
                           if (self->stopped_) return;
                           if (ec) {
                             // Taken out first because stop() clears on_end; the callback then
                             // runs with the process already reaped.
                             auto end = std::move(self->on_end);
                             self->stop();
                             if (end) end();
                             return;
                           }
                           // n counts the newline: for "ok 12 3\n" it is 8, the line is the first
                           // 7 characters, and 8 are erased. Anything read beyond stays for the
                           // next round.
                           std::string line = self->buffer_.substr(0, n - 1);
                           self->buffer_.erase(0, n);
                           // A copy: the handler may stop the referee, which lets go of it.
                           if (auto f = self->on_line) f(line);
                           if (!self->stopped_) self->read();
                         }));
}

void Referee::stop() {
  stopped_ = true;
  on_line = nullptr;
  on_end = nullptr;
  boost::system::error_code ignored;
  in_.close(ignored);
  out_.close(ignored);
  end_process();
}

void Referee::end_process() {
  // Besides making a second call harmless, this keeps -1 from kill, which would signal every
  // process it may.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Collects the exit status so that no zombie remains, trying again when a signal interrupts the
  // wait.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace vonde::server
