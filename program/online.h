// Online play, the players' side: every machine runs the same game from the room's header;
// the seat the game listens to (listening_seat) gives its events, which travel through the
// server to the others, who take them at the same idle steps. docs/online.md has the protocol.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/options.h"
#include "net/message.h"
#include "platform/input_source.h"
#include "platform/net_link.h"
#include "platform/recording.h"

namespace vonde {

// How many idle steps the machine in charge lets pass without sending a batch.
constexpr uint64_t BATCH_EVERY_STEPS = 6;

// Where a machine stands in its room.
struct OnlinePlace {
  std::string url;     // the server, ws://HOST:PORT/
  std::string code;    // the room
  int seat = 0;        // this machine's, 1..4
  std::string secret;
  std::vector<net::SeatInfo> seats;
  std::string address;  // the host's: where others join, shown until the game begins
  std::string own_cert;  // the host's own TLS server's certificate: its link takes that one alone
};

// The input source of an online game. At each idle step: while this machine's seat is listened
// to, the person's events (the window's, a script's) go to the game and, as batches, to the
// server; at another seat's step the game takes that seat's events as the server relays them,
// and waits ("Waiting for NAME") where they have not come yet, the person's input going
// nowhere; a computer's step takes nothing (every machine runs the computers itself).
class OnlineSource : public InputSource {
 public:
  // `known`: the room's recording so far (a newcomer's catching up), its events taken where the
  // game listens to a person; `window`: waits show frames (else they only sleep).
  OnlineSource(std::unique_ptr<NetLink> link, OnlinePlace place, InputSource* person,
               const std::vector<std::string>& known, uint64_t known_upto, bool window);
  ~OnlineSource() override;

  void feed(InputSink& sink) override;
  // A line of this machine's recording: a new round's hash goes to the server.
  void recorded(const std::string& line);
  // Sends what is left to send (the game ended).
  void finish();

  const OnlinePlace& place() const { return place_; }
  std::unique_ptr<NetLink> take_link() { return std::move(link_); }
  // Thrown out of the game where this machine must start again from the server's recording.
  struct CatchUp {
    std::vector<std::string> lines;
    uint64_t upto = 0;
  };
  // The name of a seat as the server has it ("seat N" when it has none).
  std::string name_of(int seat) const;
  // The host's lobby, until the game begins: where to join, and who holds the other seats.
  std::string lobby() const;

 private:
  void pump();
  void handle(const net::Message& m);
  void take_lines(const std::vector<std::string>& lines, uint64_t upto);
  void live(InputSink& sink, uint64_t n);
  void send_batch(uint64_t upto);
  void wait_for(int seat, uint64_t n, InputSink& sink);
  // here, gone, computer or free, as the server last said; `unknown` for a seat it never named
  std::string seat_state(int seat, const char* unknown = "here") const;
  void watch_gone(int seat);
  void tell_waiting(int seat);
  // `gone`: the seat waited for, whose player may have gone (C hands it to the computer).
  void drop_person(InputSink& sink, int gone = 0);
  bool may_hand_over(int seat) const;
  void hand_over(int seat);
  void announce(InputSink& sink);
  void hand_empty_seats();
  void reconnect();

  std::unique_ptr<NetLink> link_;
  OnlinePlace place_;
  InputSource* person_;
  bool window_;
  std::vector<RecordedLine> known_;  // the other seats' events, in order
  size_t next_ = 0;
  uint64_t horizon_ = 0;             // every step up to here is settled
  uint64_t catch_up_until_ = 0;      // the steps a newcomer plays at full speed
  bool hurried_ = false;
  std::vector<std::string> pending_;  // this step's lines, to send
  std::vector<net::Batch> sent_;      // for a server that comes back without the last ones
  uint64_t sent_upto_ = 0;
  bool in_charge_ = false;
  int tap_ = 0;
  std::vector<InputEvent> taken_;
  bool taking_ = false;
  uint64_t last_try_ms_ = 0;
  std::array<bool, net::MAX_SEATS> handing_{};  // seats this machine asked the computer to play
  std::array<uint64_t, net::MAX_SEATS> gone_since_ms_{};  // when each seat was first seen gone
  std::array<std::string, net::MAX_SEATS> told_;  // the names the host's set-up screen was given
  bool lobby_was_open_ = false;
  bool lobby_paced_ = false;
  uint64_t lobby_game_ms_ = 0, lobby_wall_ms_ = 0;
  uint64_t last_sent_ms_ = 0;
  uint64_t banner_until_ms_ = 0;  // the host's room notice over its set-up screen, until then
};

// Plays the room's game from its header, with `lines` (its recording so far, its last batch
// ending at step `upto`) caught up at full speed; gives the run's exit status.
int play_online_game(std::unique_ptr<NetLink> link, const OnlinePlace& place,
                     const RecordingHeader& header, const std::vector<std::string>& lines, uint64_t upto,
                     const LaunchOptions& options, bool window);

// Plays the online game `cmd` asks for (--host, --join, --server, --name), in the window or,
// with --headless, fed by the runner's script. Leaves through program_exit.
[[noreturn]] void play_online(const LaunchOptions& cmd, bool window);

}  // namespace vonde
