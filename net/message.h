// The messages of online play, as the server and the players' programs exchange them: one JSON
// object in each WebSocket text frame. Plain C++ (no OS header), so that every back end and the
// server share one codec. docs/online.md is the protocol's page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vonde::net {

constexpr int PROTOCOL_VERSION = 1;
constexpr size_t MAX_MESSAGE_BYTES = 64 * 1024;  // from a client
// A `joined` carries the whole recording so far: the server's messages may be longer.
constexpr size_t MAX_SERVER_MESSAGE_BYTES = 16 * 1024 * 1024;
constexpr int MAX_SEATS = 4;
constexpr size_t MAX_NAME_BYTES = 16;
constexpr int MIN_COLOUR = 32, MAX_COLOUR = 125;  // the set-up screen's colour columns
constexpr size_t CODE_LETTERS = 6;
constexpr size_t SECRET_HEX = 32;  // 128 bits
constexpr size_t HASH_HEX = 16;    // as recordings write a state's hash

// Client to server.
struct Create {
  std::string name, header;
};
struct Join {
  std::string code, name;  // code "" (left out): the one room the server has open
  int colour = 0;  // the colour wished, 32..125; 0: none (left out)
};
struct Rejoin {
  std::string code;
  int seat = 0;
  std::string secret;
};
struct Watch {
  std::string code;
};
// The events of one seat up to and including idle step `upto`, as recording event lines.
// Relayed unchanged from server to the others.
struct Batch {
  int seat = 0;
  uint64_t upto = 0;
  std::vector<std::string> events;
};
struct Hash {
  int round = 0;
  std::string hash;
};
struct SeatTo {  // "t":"seat": a seat to a computer ("novice"...) or "removed"; in play, a gone one
  int seat = 0;
  std::string to;
};
struct Ping {};

// Server to client.
struct Pong {};
struct Room {
  std::string code;
  int seat = 0;
  std::string secret;
};
struct SeatInfo {
  int seat = 0;
  std::string name;
  std::string state;  // "here", "gone", "computer", "free"
  int colour = 0;     // the colour its player wished; 0: none (left out)
  bool operator==(const SeatInfo&) const = default;
};
struct Joined {
  std::string code;
  int seat = 0;  // 0 for a watcher
  std::string secret;
  std::string header;
  std::vector<std::string> lines;
  std::vector<SeatInfo> seats;
  uint64_t upto = 0;  // the last batch the room took ended there (0: none)
};
struct Seats {
  std::vector<SeatInfo> seats;
};
struct Desync {
  int round = 0;
  std::string expected;
};
struct Refused {
  std::string why;
};

using Message = std::variant<Create, Join, Rejoin, Watch, Batch, Hash, SeatTo, Ping, Pong, Room,
                             Joined, Seats, Desync, Refused>;

const char* type_name(const Message& m);  // its "t"
bool from_client(const Message& m);       // a type a player's program sends

// What is wrong with a message that does not decode. Each is a reason to close the connection.
enum class Fault { NONE, TOO_BIG, NOT_JSON, VERSION, UNKNOWN_TYPE, BAD_FIELD };
const char* fault_text(Fault f);  // short, for a close reason: "not JSON"

struct Decoded {
  Fault fault = Fault::NONE;
  std::string detail;  // which field, for the log
  Message message;
};
Decoded decode(std::string_view text, size_t limit = MAX_MESSAGE_BYTES);
std::string encode(const Message& m);

// The shapes the fields must have (the codec checks them; the server uses them for its own).
bool valid_code(std::string_view s);    // six letters A-Z
bool valid_secret(std::string_view s);  // 32 hex digits, lower case
bool valid_hash(std::string_view s);    // 16 hex digits, lower case
bool valid_name(std::string_view s);    // 1..16 printable ASCII characters
bool valid_strength(std::string_view s);  // a computer's strength: novice, adept or master
bool printable(std::string_view s);     // ASCII from the space to the tilde, as every text sent

}  // namespace vonde::net
