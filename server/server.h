// The relay server of online play: WebSocket at "/", many rooms, each room's game checked by a
// referee process. `vonde-server` runs it; `vonde --host` runs the same on a thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vonde::server {

struct Options {
  std::string bind = "127.0.0.1";
  int port = 0;             // 0: any free port (start() tells which)
  std::string dir;          // the rooms' files
  std::string game;         // the vonde program the referees run
  std::string cert, key;    // both set: TLS (PEM files)
  int threads = 4;
  int stats_seconds = 0;    // a stats line this often (0: none)
  int idle_seconds = 300;   // a room nobody is in leaves memory after this long (0: never)
  size_t max_rooms = 2000;
  std::function<void(const std::string& line)> log;  // one line per room event; stderr when unset
};

class Server {
 public:
  explicit Server(Options o);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Carries on the rooms found in the folder and listens. Gives the port bound, or -1 with
  // error() telling why.
  int start();
  // Closes every connection, ends the referees and waits for the threads.
  void stop();
  const std::string& error() const;
  size_t rooms() const;  // in memory: the games someone is in or was lately, finished ones looked at

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vonde::server
