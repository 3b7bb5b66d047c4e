// A room's referee: the game program run headless in a process of its own (the game keeps
// global state), fed and read through pipes without ever blocking the server's threads.
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace vonde::server {

// What runs a room and its referee in turn: the event loop they live on, which one thread runs.
using Executor = boost::asio::io_context::executor_type;

class Referee : public std::enable_shared_from_this<Referee> {
 public:
  Referee(Executor executor, std::string program);
  ~Referee();
  // Starts `program --referee`. Its handlers run on its loop.
  bool start(std::string& error);
  void send(std::string text);  // whole lines
  void stop();                  // ends the process; no handler is called after

  std::function<void(const std::string& line)> on_line;
  std::function<void()> on_end;  // its output ended: it is gone
  pid_t pid() const { return pid_; }

 private:
  void read();
  void write();
  void end_process();

  Executor executor_;
  std::string program_;
  boost::asio::posix::stream_descriptor in_, out_;  // its stdin, its stdout
  std::string buffer_;
  std::deque<std::string> queue_;
  bool writing_ = false, stopped_ = false;
  pid_t pid_ = -1;
};

}  // namespace vonde::server
