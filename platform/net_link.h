// One connection to the online server, as the game's online input source uses it: the
// messages are the protocol's JSON texts (net/message.h). The native build and the browser
// build each give their own, so that the game above sees no difference.
#pragma once

#include <memory>
#include <string>

namespace vonde {

class NetLink {
 public:
  virtual ~NetLink() = default;
  virtual void send(const std::string& text) = 0;   // queued, never blocks the game
  virtual bool receive(std::string& text) = 0;      // the next message that arrived, if any; never blocks
  virtual bool is_open() const = 0;                 // true while connecting or open; false once closed or failed
  virtual std::string why_closed() const = 0;       // the close reason or the error, for one line
};

// ws://HOST:PORT/ (and wss:// where built); on failure returns null with a one-line `error`.
// Opening may complete later: send() queues until then.
std::unique_ptr<NetLink> open_link(const std::string& url, std::string& error);
// The host's link to its own server (native only): over wss:// the server must show the
// certificate of `cert_file` (PEM), whatever name it bears, as the host reaches it on loopback.
std::unique_ptr<NetLink> open_own_link(const std::string& url, const std::string& cert_file, std::string& error);

// The seat this machine holds in a room, kept so that a dropped or restarted player comes back
// to it. `room` names one room of one server and the player's name there
// ("HOST:PORT/CODE/NAME", or the server's URL + "CODE/NAME"; without a code, the seat of a
// join that gave none, its room in `code`).
struct KeptSeat {
  int seat = 0;
  std::string secret;
  std::string code;  // "" when not kept
};
bool kept_seat(const std::string& room, KeptSeat& out);  // false when none is kept
void keep_seat(const std::string& room, const KeptSeat& seat);

}  // namespace vonde
