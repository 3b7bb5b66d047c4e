// A room: its seats, its recording (kept in memory and in its file), its referee, and the relay
// of every accepted batch to the others. Everything of one room runs on its loop.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/message.h"
#include "server/referee.h"
#include "server/secret.h"

namespace vonde::server {

using Log = std::function<void(const std::string&)>;

// A connection as a room sees it. Both calls may come from any thread.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void send(std::shared_ptr<const std::string> text) = 0;
  virtual void close(const std::string& reason) = 0;
  virtual void left_room() = 0;  // a join was refused: the connection is in no room
};
using PeerRef = std::weak_ptr<Peer>;

struct RoomSetup {
  std::string code, dir, game;
  Log log;
  std::atomic<uint64_t>* relayed = nullptr;  // batches relayed, for the stats
  int idle_seconds = 0;  // a game nobody is in leaves memory after this long (0: never)
  // The room leaves memory (a finished game nobody looks at, or nobody in it for idle_seconds);
  // its files stay, to be read again when it is asked for.
  std::function<void(const std::string& code)> forget;
};

class Room : public std::enable_shared_from_this<Room> {
 public:
  Room(Executor executor, RoomSetup setup);
  ~Room();
  const std::string& code() const { return setup_.code; }
  bool over() const { return over_; }  // before it is shared, or on its loop
  // From any thread: its host is here, a seat is free and the game goes on (a join without a
  // code may come in).
  bool open() const { return open_; }
  bool retired() const { return retired_; }  // it has left memory: ask the rooms again
  Executor& executor() { return executor_; }

  // Before the room is shared: a new room, or one read back from its files.
  bool create(const std::string& header, std::string& error);
  bool load(std::string& error);
  // The creator takes seat 1 (on its loop, as every call below).
  void host(const std::shared_ptr<Peer>& p, const std::string& name);

  void join(const std::shared_ptr<Peer>& p, const std::string& name, int colour = 0);
  void rejoin(const std::shared_ptr<Peer>& p, int seat, const std::string& secret);
  void watch(const std::shared_ptr<Peer>& p);
  void batch(const std::shared_ptr<Peer>& p, net::Batch b);
  void hash(const std::shared_ptr<Peer>& p, const net::Hash& h);
  void seat_to(const std::shared_ptr<Peer>& p, const net::SeatTo& s);
  void leave(const Peer* p);
  void stop();  // the server ends, or another reading of the room won: the referee goes

 private:
  struct Seat {
    std::string name;
    std::string state = "free";  // here, gone, computer, free, removed
    int colour = 0;              // wished by its player (kept in memory only)
    Digest digest{};
    PeerRef peer;
  };
  struct Pending {
    PeerRef from;
    const Peer* raw = nullptr;  // who sent it (never followed); none while the room is rebuilt
    net::Batch batch;
    bool handing = false;       // the server's own: a gone player's seat to the computer
    bool from_file() const { return !raw && !handing; }
  };

  using Clock = std::chrono::steady_clock;

  bool start_referee(std::string& error);
  void feed_kept_batches();
  void referee_line(const std::string& line);
  void referee_ended();
  void fail(const std::string& told);
  void next_batch();
  void hand_over(const std::shared_ptr<Peer>& p, const net::SeatTo& t);
  bool handing_in_flight(int seat) const;
  void accepted(uint64_t upto, int listen);
  void append(const std::vector<std::string>& lines, const Pending* p);
  void write_seats();
  void update_open();
  void send_seats();
  void send_joined(const std::shared_ptr<Peer>& p, int seat, const std::string& secret);
  void to_all(const std::string& text, const Peer* except);
  int seat_of(const Peer* p) const;
  std::string path(const char* ext) const;
  void say(const std::string& what) const;
  bool nobody_here() const;
  void check_quiet();
  void retire();

  Executor executor_;
  RoomSetup setup_;
  std::string header_;              // ends with the line "events"
  std::vector<std::string> lines_;  // every line after it, as the file holds them
  std::array<Seat, net::MAX_SEATS> seats_;
  std::vector<PeerRef> watchers_;
  std::shared_ptr<Referee> referee_;
  std::deque<Pending> queue_;
  bool asked_ = false;                          // the front batch is with the referee
  std::vector<std::string> gained_;  // the recording's lines the referee made for that batch
  bool lines_from_referee_ = false;
  size_t echoed_ = 0;  // lines the referee has made again, while a room is rebuilt
  int listen_ = 1;
  uint64_t listen_step_ = 1;  // where the referee's game waits for seat listen_
  // Hand-overs asked for, by seat: the computer's strength, until the game waits for that seat.
  std::array<std::string, net::MAX_SEATS> handing_;
  uint64_t last_upto_ = 0;
  bool any_batch_ = false, begun_ = false, over_ = false, broken_ = false, retired_ = false;
  std::atomic<bool> open_{false};
  std::string broken_why_;          // told to everyone once the game has stopped for good
  std::deque<Clock::time_point> referee_deaths_;  // within the last minute
  boost::asio::steady_timer idle_timer_;
  Clock::time_point quiet_since_{};
  std::map<int, std::string> round_hashes_;
  std::vector<std::pair<PeerRef, net::Hash>> early_hashes_;  // sent before the referee got there
  FILE* rec_ = nullptr;
  FILE* batches_ = nullptr;
};

// Every room of the server, by code.
class Rooms {
 public:
  std::shared_ptr<Room> find(const std::string& code);
  bool add(const std::shared_ptr<Room>& r);  // false when the code is taken
  void remove(const std::string& code);
  std::vector<std::shared_ptr<Room>> all();
  std::vector<std::shared_ptr<Room>> open();  // those a join without a code may go to
  size_t size();

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Room>> rooms_;
};

}  // namespace vonde::server
