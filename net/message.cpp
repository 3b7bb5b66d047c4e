/*
 * Turns one JSON text into a Message and back. decode checks the size, the JSON shape, the version
 * "v" and the type "t" in that order, then read_fields fills the struct for that type through a
 * Fields reader. Fields does not stop at a bad field but remembers the first one, and decode turns
 * that into a fault. encode goes the other way: it writes "v" and "t", then lets Writer add the
 * fields. The order of the alternatives in Message carries meaning here, since type_name and
 * from_client both work by index.
 */
#include "net/message.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace vonde::net {

using json = nlohmann::json;

namespace {

bool all_hex(std::string_view s, size_t n) {
  return s.size() == n &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool valid_event_line(std::string_view s) { return !s.empty() && s.size() <= 80 && printable(s); }
bool any_text(std::string_view) { return true; }

const std::array<const char*, 4> SEAT_STATES = {"here", "gone", "computer", "free"};
// Shared by the "seat" message and valid_strength, so a word added here is accepted by both.
const std::array<const char*, 4> SEAT_TOS = {"novice", "adept", "master", "removed"};

template <size_t N>
bool one_of(const std::array<const char*, N>& words, std::string_view s) {
  // Compares the characters, not the pointers, and the whole word must match.
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return s == w; });
}

// Takes the fields of one object; the first one missing or of the wrong shape is kept in `bad`.
class Fields {
 public:
  // Keeps only a reference, so the JSON object must outlive the reader. Keys nobody asks for are
  // ignored.
  explicit Fields(const json& j) : j_(j) {}
  const std::string& bad() const { return bad_; }

  template <class Check>
  std::string text(const char* key, Check ok) {
    auto it = j_.find(key);
    // The type test must come before get_ref, which throws on a value that is not a string.
    if (it == j_.end() || !it->is_string() || !ok(it->template get_ref<const std::string&>())) {
      fail(key);
      return {};
    }
    return it->template get<std::string>();
  }
  int64_t number(const char* key, int64_t lo, int64_t hi) {
    auto it = j_.find(key);
    if (it == j_.end() || !it->is_number_integer()) return fail(key), 0;
    // A value past the signed range would turn negative in the conversion below:
    // 18446744073709551615 would read as -1. It is compared unsigned first, which needs hi to be 0
    // or more.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(hi)) return fail(key), 0;
    int64_t v = it->get<int64_t>();
    if (v < lo || v > hi) return fail(key), 0;
    return v;
  }
  template <class Check>
  std::string text_or_none(const char* key, Check ok) {
    // Only an absent key gives the empty string. One that is present must pass the check, so
    // "code":"" is refused by valid_code.
    return j_.contains(key) ? text(key, ok) : std::string();
  }
  // An added field a peer of an older build leaves out: 0 then.
  int64_t number_or_none(const char* key, int64_t lo, int64_t hi) { return j_.contains(key) ? number(key, lo, hi) : 0; }
  uint64_t step_or_none(const char* key) { return j_.contains(key) ? step(key) : 0; }
  // The parser stores whole numbers from 0 up as unsigned, so -1 and 1.0 both fail here, while the
  // full 64-bit range passes.
  uint64_t step(const char* key) {
    auto it = j_.find(key);
    if (it == j_.end() || !it->is_number_unsigned()) return fail(key), 0;
    return it->get<uint64_t>();
  }
  template <class Check>
  std::vector<std::string> texts(const char* key, Check ok) {
    std::vector<std::string> out;
    auto it = j_.find(key);
    if (it == j_.end() || !it->is_array()) return fail(key), out;
    out.reserve(it->size());
    for (const json& e : *it) {
      // On a bad element the ones before it are still returned, so the result counts only while
      // bad() is empty.
      if (!e.is_string() || !ok(e.get_ref<const std::string&>())) return fail(key), out;
      out.push_back(e.get<std::string>());
    }
    return out;
  }
  std::vector<SeatInfo> seats(const char* key) {
    std::vector<SeatInfo> out;
    auto it = j_.find(key);
    if (it == j_.end() || !it->is_array() || it->size() > size_t(MAX_SEATS)) return fail(key), out;
    for (const json& e : *it) {
      if (!e.is_object()) return fail(key), out;
      // Each entry gets its own reader. A fault inside it is reported under the outer key, so a
      // bad name in the list shows as "seats", not "name".
      Fields f(e);
      SeatInfo s;
      s.seat = int(f.number("seat", 1, MAX_SEATS));
      s.name = f.text("name", [](std::string_view n) { return n.empty() || valid_name(n); });
      s.state = f.text("state", [](std::string_view w) { return one_of(SEAT_STATES, w); });
      s.colour = int(f.number_or_none("colour", MIN_COLOUR, MAX_COLOUR));
      if (!f.bad().empty()) return fail(key), out;
      out.push_back(std::move(s));
    }
    return out;
  }

 private:
  void fail(const char* key) {
    // Later failures are often just a consequence of the first, so the first key is kept.
    if (bad_.empty()) bad_ = key;
  }
  const json& j_;
  std::string bad_;
};

// Reads on after a bad field, with 0 or empty text in its place. The caller must look at known and
// f.bad() before using the result.
Message read_fields(const std::string& type, Fields& f, bool& known) {
  known = true;
  auto seat = [&] { return int(f.number("seat", 1, MAX_SEATS)); };
  if (type == "create") {
    Create m;
    m.name = f.text("name", valid_name);
    m.header = f.text("header", [](std::string_view h) { return !h.empty(); });
    return m;
  }
  if (type == "join") {
    Join m;
    m.code = f.text_or_none("code", valid_code);  // none: the server's one room open
    m.name = f.text("name", valid_name);
    m.colour = int(f.number_or_none("colour", MIN_COLOUR, MAX_COLOUR));
    return m;
  }
  // A seat proven: `rejoin` asks for it, `room` gives it.
  auto proven = [&](auto m) {
    // Works for Rejoin and Room alike because both have members code, seat and secret.
    m.code = f.text("code", valid_code);
    m.seat = seat();
    m.secret = f.text("secret", valid_secret);
    return m;
  };
  if (type == "rejoin") return proven(Rejoin{});
  if (type == "watch") return Watch{f.text("code", valid_code)};
  if (type == "batch") {
    Batch m;
    m.seat = seat();
    m.upto = f.step("upto");
    m.events = f.texts("events", valid_event_line);
    return m;
  }
  if (type == "hash") {
    Hash m;
    m.round = int(f.number("round", 0, 1 << 30));
    m.hash = f.text("hash", valid_hash);
    return m;
  }
  if (type == "seat") {
    SeatTo m;
    m.seat = seat();
    m.to = f.text("to", [](std::string_view w) { return one_of(SEAT_TOS, w); });
    return m;
  }
  if (type == "ping") return Ping{};
  if (type == "pong") return Pong{};
  if (type == "room") return proven(Room{});
  if (type == "joined") {
    Joined m;
    m.code = f.text("code", valid_code);
    m.seat = int(f.number("seat", 0, MAX_SEATS));
    // Depends on the seat read just before: seat 0 must come with an empty secret, seats 1 to 4
    // with a valid one. A malformed seat also reads as 0, but is already recorded as the bad
    // field.
    m.secret = f.text("secret", [&](std::string_view s) { return m.seat == 0 ? s.empty() : valid_secret(s); });
    m.header = f.text("header", any_text);
    // Unlike the events of a batch, these lines may be empty or longer than 80 characters.
    m.lines = f.texts("lines", printable);
    m.seats = f.seats("seats");
    m.upto = f.step_or_none("upto");
    return m;
  }
  if (type == "seats") return Seats{f.seats("seats")};
  if (type == "desync") {
    Desync m;
    m.round = int(f.number("round", 0, 1 << 30));
    m.expected = f.text("expected", valid_hash);
    return m;
  }
  if (type == "refused") return Refused{f.text("why", any_text)};
  known = false;
  return Ping{};
}

json seats_json(const std::vector<SeatInfo>& seats) {
  json a = json::array();
  for (const SeatInfo& s : seats) {
    a.push_back({{"seat", s.seat}, {"name", s.name}, {"state", s.state}});
    // Colour 0 is left out because a reader would refuse it as outside 32..125; an absent key
    // reads back as 0.
    if (s.colour) a.back()["colour"] = s.colour;
  }
  return a;
}

// std::visit needs an overload for every alternative of Message, so a new message type does not
// compile until it has one here.
struct Writer {
  json& j;
  void operator()(const Create& m) { j["name"] = m.name, j["header"] = m.header; }
  void operator()(const Join& m) {
    j["name"] = m.name;
    // An empty code must be left out, not written, or the reader would refuse it.
    if (!m.code.empty()) j["code"] = m.code;
    if (m.colour) j["colour"] = m.colour;
  }
  void operator()(const Rejoin& m) { j["code"] = m.code, j["seat"] = m.seat, j["secret"] = m.secret; }
  void operator()(const Watch& m) { j["code"] = m.code; }
  void operator()(const Batch& m) { j["seat"] = m.seat, j["upto"] = m.upto, j["events"] = m.events; }
  void operator()(const Hash& m) { j["round"] = m.round, j["hash"] = m.hash; }
  void operator()(const SeatTo& m) { j["seat"] = m.seat, j["to"] = m.to; }
  void operator()(const Ping&) {}
  void operator()(const Pong&) {}
  void operator()(const Room& m) { j["code"] = m.code, j["seat"] = m.seat, j["secret"] = m.secret; }
  void operator()(const Joined& m) {
    j["code"] = m.code, j["seat"] = m.seat, j["secret"] = m.secret, j["header"] = m.header;
    j["lines"] = m.lines, j["seats"] = seats_json(m.seats), j["upto"] = m.upto;
  }
  void operator()(const Seats& m) { j["seats"] = seats_json(m.seats); }
  void operator()(const Desync& m) { j["round"] = m.round, j["expected"] = m.expected; }
  void operator()(const Refused& m) { j["why"] = m.why; }
};

}  // namespace

const char* type_name(const Message& m) {
  static const char* const names[] = {"create", "join",   "rejoin", "watch", "batch",
                                      "hash",   "seat",   "ping",   "pong",  "room",
                                      "joined", "seats",  "desync", "refused"};
  // Checks only the count. The names must also stand in the order of the variant, which nothing
  // here verifies.
  static_assert(std::size(names) == std::variant_size_v<Message>);
  return names[m.index()];
}

// Relies on Message listing the client's types first, with Ping (index 7) the last of them; Pong
// at 8 is already the server's.
bool from_client(const Message& m) { return m.index() <= Message(Ping{}).index(); }

const char* fault_text(Fault f) {
  switch (f) {
    case Fault::NONE: return "";
    case Fault::TOO_BIG: return "message over 64 KiB";
    case Fault::NOT_JSON: return "not a JSON object";
    case Fault::VERSION: return "other protocol version";
    case Fault::UNKNOWN_TYPE: return "unknown type";
    case Fault::BAD_FIELD: return "malformed message";
  }
  return "";
}

// The message is meaningful only when fault is NONE. A text of exactly limit bytes still passes.
Decoded decode(std::string_view text, size_t limit) {
  Decoded d;
  if (text.size() > limit) {
    d.fault = Fault::TOO_BIG;
    return d;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    d.fault = Fault::NOT_JSON;
    return d;
  }
  auto v = j.find("v");
  // Tested before the type, so a peer of another version is told so even if its type is unknown
  // here.
  if (v == j.end() || !v->is_number_integer() || v->get<int64_t>() != PROTOCOL_VERSION) {
    d.fault = Fault::VERSION;
    return d;
  }
  auto t = j.find("t");
  if (t == j.end() || !t->is_string()) {
    d.fault = Fault::UNKNOWN_TYPE;
    return d;
  }
  Fields f(j);
  bool known = false;
  d.message = read_fields(t->get_ref<const std::string&>(), f, known);
  if (!known) {
    d.fault = Fault::UNKNOWN_TYPE;
    // The type is the peer's own text and may be nearly as long as the message, so the detail is
    // cut to 32 bytes.
    d.detail = t->get<std::string>().substr(0, 32);
  } else if (!f.bad().empty()) {
    d.fault = Fault::BAD_FIELD;
    d.detail = f.bad();
  }
  return d;
}

std::string encode(const Message& m) {
  json j = {{"v", PROTOCOL_VERSION}, {"t", type_name(m)}};
  std::visit(Writer{j}, m);
  // Gives compact JSON on one line. Invalid UTF-8 in a field is replaced, where the default
  // handler would throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool valid_code(std::string_view s) {
  return s.size() == CODE_LETTERS && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}
bool valid_secret(std::string_view s) { return all_hex(s, SECRET_HEX); }
bool valid_hash(std::string_view s) { return all_hex(s, HASH_HEX); }
bool printable(std::string_view s) {
  // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7e.
  // Empty text passes, so callers that need some text check for it themselves.
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool valid_name(std::string_view s) { return !s.empty() && s.size() <= MAX_NAME_BYTES && printable(s); }
// "removed" is a valid order for a seat but not a strength, hence the exclusion.
bool valid_strength(std::string_view s) { return s != "removed" && one_of(SEAT_TOS, s); }

}  // namespace vonde::net
