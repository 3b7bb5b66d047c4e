#include "program/online.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "core/random.h"
#include "core/seats.h"
#include "program/entry.h"
#include "program/reset.h"
#include "platform/backend.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/shown_text.h"
#include "platform/system.h"
#ifdef VONDE_HAS_SERVER
#include "server/server.h"
#endif

namespace vonde {

namespace {

// A machine that has heard nothing it waits for in this long gives up (the server and the
// other players are gone for good).
constexpr uint64_t GIVE_UP_MS = 60000;
constexpr uint64_t RECONNECT_EVERY_MS = 1000;
// Batches a second at most: 125 with events, 20 without, under the server's 200 messages.
constexpr uint64_t BATCH_GAP_MS = 8, IDLE_BATCH_GAP_MS = 50;
constexpr uint64_t BANNER_MS = 8000;
constexpr uint64_t AUTO_HAND_OVER_MS = 5000;

uint64_t wall_ms() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "vonde: %s\n", why.c_str());
  program_exit(1);
}

// Waits for the first message of the type `Wanted`; a refusal or a closed link gives nothing,
// with its reason in `why`.
template <typename Wanted>
std::optional<Wanted> reply(NetLink& link, const char* what, std::string& why) {
  const uint64_t until = wall_ms() + 15000;
  for (;;) {
    std::string text;
    while (link.receive(text)) {
      net::Decoded d = net::decode(text, net::MAX_SERVER_MESSAGE_BYTES);
      if (d.fault != net::Fault::NONE) fail(std::string("the server sent a message this program cannot read (") +
                                            net::fault_text(d.fault) + ")");
      if (auto* r = std::get_if<net::Refused>(&d.message)) {
        why = "the server refused: " + shown_text(r->why, 200);
        return std::nullopt;
      }
      if (auto* w = std::get_if<Wanted>(&d.message)) return std::move(*w);
    }
    if (!link.is_open()) {
      why = std::string("no ") + what + " from the server: " + shown_text(link.why_closed(), 200);
      return std::nullopt;
    }
    if (wall_ms() > until) fail(std::string("no ") + what + " from the server within 15 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// As reply(), a refusal or a closed link ending the program with its reason.
template <typename Wanted>
Wanted await(NetLink& link, const char* what) {
  std::string why;
  std::optional<Wanted> w = reply<Wanted>(link, what, why);
  if (!w) fail(why);
  return std::move(*w);
}

std::unique_ptr<NetLink> link_to(const OnlinePlace& place, std::string& error) {
#ifdef VONDE_HAS_SERVER
  if (!place.own_cert.empty()) return open_own_link(place.url, place.own_cert, error);
#endif
  return open_link(place.url, error);
}

net::Rejoin rejoin_message(const OnlinePlace& place) {
  net::Rejoin r;
  r.code = place.code;
  r.seat = place.seat;
  r.secret = place.secret;
  return r;
}

}  // namespace

OnlineSource::OnlineSource(std::unique_ptr<NetLink> link, OnlinePlace place, InputSource* person,
                           const std::vector<std::string>& known, uint64_t known_upto, bool window)
    : link_(std::move(link)), place_(std::move(place)), person_(person), window_(window) {
  take_lines(known, known_upto);
  catch_up_until_ = sent_upto_ = horizon_;
  tap_ = add_input_tap([this](uint64_t, const InputEvent& e) {
    if (taking_ && e.kind != InputEvent::QUIT) taken_.push_back(e);
  });
}

OnlineSource::~OnlineSource() {
  remove_input_tap(tap_);
  if (hurried_ && has_backend()) {
    backend().set_hurry(false);
    backend().set_pace(1, true);
  }
}

std::string OnlineSource::lobby() const {
  std::string text = place_.address;
  for (const net::SeatInfo& s : place_.seats) {
    if (s.seat == place_.seat) continue;
    text += "\n" + std::to_string(s.seat) + " " + (s.state == "free" ? std::string("free") : s.name);
    if (s.state == "gone" || s.state == "computer") text += " (" + s.state + ")";
  }
  return text;
}

std::string OnlineSource::name_of(int seat) const {
  for (const net::SeatInfo& s : place_.seats)
    if (s.seat == seat && !s.name.empty()) return s.name;
  return "seat " + std::to_string(seat);
}

void OnlineSource::take_lines(const std::vector<std::string>& lines, uint64_t upto) {
  for (const std::string& text : lines) {
    RecordedLine l;
    std::string why;
    if (!parse_line(text, l, why)) fail("the server's recording: " + shown_text(why, 200));
    if (l.step <= horizon_) continue;  // already known
    if (l.kind == RecordedLine::EVENT) known_.push_back(l);
    upto = std::max(upto, l.step);
  }
  horizon_ = std::max(horizon_, upto);
}

void OnlineSource::handle(const net::Message& m) {
  if (auto* b = std::get_if<net::Batch>(&m)) {
    // The server relays a room's batches in order: their events lie after what is known.
    if (b->seat != place_.seat) take_lines(b->events, b->upto);
  } else if (auto* s = std::get_if<net::Seats>(&m)) {
    place_.seats = s->seats;
  } else if (auto* j = std::get_if<net::Joined>(&m)) {
    place_.seats = j->seats;
    if (j->seat == 0 && place_.seat != 0) {
      // The others gave this seat to the computer meanwhile: the game goes on here as watched,
      // from the server's recording (what this machine played alone is void).
      std::fprintf(stderr, "vonde: the computer plays seat %d now: watching the game\n", place_.seat);
      place_.seat = 0;
      sent_.clear();
      throw CatchUp{std::move(j->lines), j->upto};
    }
    // Back after a drop: whatever the room took meanwhile.
    take_lines(j->lines, 0);
    uint64_t server_has = 0;
    for (const std::string& l : j->lines) {
      RecordedLine r;
      std::string why;
      if (parse_line(l, r, why)) server_has = std::max(server_has, r.step);
    }
    // Batches of ours the server never wrote (it went down meanwhile) go again.
    server_has = std::max(server_has, j->upto);
    for (const net::Batch& b : sent_)
      if (b.upto > server_has) link_->send(net::encode(b));
  } else if (auto* d = std::get_if<net::Desync>(&m)) {
    // Told and caught up: the game starts again from the server's recording, at full speed.
    std::fprintf(stderr, "vonde: this game went out of step with the server's at round %d: catching up from "
                 "the server's recording\n", d->round);
    link_->send(net::encode(rejoin_message(place_)));
    net::Joined j = await<net::Joined>(*link_, "recording");
    place_.seats = j.seats;
    throw CatchUp{std::move(j.lines), j.upto};
  } else if (auto* r = std::get_if<net::Refused>(&m)) {
    std::fprintf(stderr, "vonde: the server refused: %s\n", shown_text(r->why, 200).c_str());
  }
}

void OnlineSource::pump() {
  std::string text;
  while (link_ && link_->receive(text)) {
    net::Decoded d = net::decode(text, net::MAX_SERVER_MESSAGE_BYTES);
    if (d.fault == net::Fault::NONE) handle(d.message);
  }
  if (link_ && !link_->is_open()) reconnect();
}

void OnlineSource::reconnect() {
  const uint64_t now = wall_ms();
  if (now - last_try_ms_ < RECONNECT_EVERY_MS) return;
  last_try_ms_ = now;
  std::string error;
  std::unique_ptr<NetLink> again = link_to(place_, error);
  if (!again) return;
  if (place_.seat == 0)
    again->send(net::encode(net::Watch{place_.code}));
  else
    again->send(net::encode(rejoin_message(place_)));
  link_ = std::move(again);
}

void OnlineSource::drop_person(InputSink& sink, int gone) {
  // A script waits for its seat's turn (its keys are its seat's); a person's keys go nowhere,
  // but C while the game waits for a player who has gone, which never reaches the game.
  if (!person_ || !has_backend() || person_ != backend().person()) return;
  struct Quits : InputSink {
    InputSink& out;
    bool handing = false;
    explicit Quits(InputSink& o) : out(o) {}
    void take(const InputEvent& e) override {
      if (e.kind == InputEvent::QUIT) out.take(e);  // the window closed: this machine leaves
      if (e.kind == InputEvent::KEY && !e.repeat && (e.code == 'c' || e.code == 'C')) handing = true;
    }
  } quits(sink);
  person_->feed(quits);
  if (quits.handing && gone) hand_over(gone);
}

// Whether seat `seat`'s player has gone and this machine, a player's own, may give the seat to
// the computer.
bool OnlineSource::may_hand_over(int seat) const {
  return place_.seat != 0 && link_ && link_->is_open() && seat_state(seat) == "gone";
}

void OnlineSource::hand_over(int seat) {
  if (!may_hand_over(seat) || handing_[seat - 1]) return;
  handing_[seat - 1] = true;
  net::SeatTo t;
  t.seat = seat;
  t.to = launch_options().hand_over.empty() ? "adept" : launch_options().hand_over;
  link_->send(net::encode(t));
  std::fprintf(stderr, "vonde: %s has gone: the computer is to play seat %d (%s)\n", name_of(seat).c_str(), seat,
               t.to.c_str());
}

void OnlineSource::send_batch(uint64_t upto) {
  // Never more than the server's flood limit allows, however fast the steps go (a headless
  // machine at full speed).
  const uint64_t now = wall_ms();
  if (now < last_sent_ms_ + BATCH_GAP_MS) {
    std::this_thread::sleep_for(std::chrono::milliseconds(last_sent_ms_ + BATCH_GAP_MS - now));
  }
  last_sent_ms_ = wall_ms();
  net::Batch b;
  b.seat = place_.seat;
  b.upto = upto;
  b.events = std::move(pending_);
  pending_.clear();
  link_->send(net::encode(b));
  sent_.push_back(std::move(b));
  sent_upto_ = upto;
}

void OnlineSource::announce(InputSink& sink) {
  for (const net::SeatInfo& s : place_.seats) {
    if (s.seat < 1 || s.seat > net::MAX_SEATS || s.name.empty() || (s.state != "here" && s.state != "gone"))
      continue;
    std::string& told = told_[s.seat - 1];
    if (told == s.name) continue;
    told = s.name;
    sink.take(InputEvent::joined(s.seat, s.name, s.colour));
  }
}

void OnlineSource::hand_empty_seats() {
  for (int seat = 2; seat <= net::MAX_SEATS; ++seat) {
    if (seat_state(seat, "free") != "free") continue;
    net::SeatTo t;
    t.seat = seat;
    if (seat > players) {
      t.to = "removed";
    } else if (is_computer(seat - 1)) {
      t.to = seat_word(seats[seat - 1]);
    } else {
      continue;
    }
    link_->send(net::encode(t));
  }
}

void OnlineSource::live(InputSink& sink, uint64_t n) {
  in_charge_ = true;
  taken_.clear();
  taking_ = true;
  // The host's set-up screen hears who has joined, in its own events, so every game does.
  const bool hosting_lobby = place_.seat == 1 && joined_handler_set();
  if (hosting_lobby) announce(sink);
  if (person_) person_->feed(sink);
  taking_ = false;
  // A host nobody watches (a virtual clock) holds its set-up screen to the wall clock's pace,
  // so that the others have the time to join it.
  if (hosting_lobby && !window_) {
    const uint64_t game = backend().now_ms(), wall = wall_ms();
    if (!lobby_paced_) {
      lobby_paced_ = true;
      lobby_game_ms_ = game;
      lobby_wall_ms_ = wall;
    }
    const uint64_t ahead = game - lobby_game_ms_, behind = wall - lobby_wall_ms_;
    if (ahead > behind) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(ahead - behind, 100)));
  }
  // As the recording writes them: a step's pointer once, where it ended, after the rest.
  const InputEvent* move = nullptr;
  for (const InputEvent& e : taken_) {
    if (e.kind == InputEvent::MOVE) {
      move = &e;
      continue;
    }
    RecordedLine l;
    l.step = n;
    l.event = e;
    pending_.push_back(without_newline(line_text(l)));
  }
  if (move) {
    RecordedLine l;
    l.step = n;
    l.event = *move;
    pending_.push_back(without_newline(line_text(l)));
  }
  horizon_ = std::max(horizon_, n);
  // At once when it holds an event, else every few steps and never more often than an idle one
  // is worth.
  if (!pending_.empty() || (n >= sent_upto_ + BATCH_EVERY_STEPS && wall_ms() >= last_sent_ms_ + IDLE_BATCH_GAP_MS))
    send_batch(n);
}

std::string OnlineSource::seat_state(int seat, const char* unknown) const {
  for (const net::SeatInfo& s : place_.seats)
    if (s.seat == seat) return s.state;
  return unknown;
}

// A seat waited for whose player has gone: asked for again should the player come back and go
// once more; --hand-over gives the others a moment to come back (a server started again, a link
// that drops for a second) before it asks for them.
void OnlineSource::watch_gone(int seat) {
  const std::string state = seat_state(seat);
  if (state == "here") handing_[seat - 1] = false;
  uint64_t& since = gone_since_ms_[seat - 1];
  since = state != "gone" ? 0 : since ? since : wall_ms();
  if (may_hand_over(seat) && !launch_options().hand_over.empty() && wall_ms() - since >= AUTO_HAND_OVER_MS)
    hand_over(seat);
}

// Whose turn it is, while it is another person's: renewed at every step, it goes by itself
// once this machine's own seat is listened to.
void OnlineSource::tell_waiting(int seat) {
  const std::string state = seat_state(seat);
  const std::string waiting = "waiting (code " + place_.code + ")";
  if (handing_[seat - 1] || state == "computer")  // asked, or taken where this game has not got yet
    backend().notice(name_of(seat) + " has gone;", "the computer\ntakes the seat");
  else if (may_hand_over(seat))
    backend().notice(name_of(seat) + " has gone;", waiting + "\nC: computer plays\n" + name_of(seat));
  else if (state == "gone" || (link_ && !link_->is_open()))
    backend().notice(name_of(seat) + " has gone;", waiting);
  else
    backend().notice("Waiting for", name_of(seat));
}

void OnlineSource::wait_for(int seat, uint64_t n, InputSink& sink) {
  // A player who has gone may be waited for as long as the others like; only a server that
  // cannot be reached ends the wait.
  uint64_t since = wall_ms();
  while (horizon_ < n) {
    pump();
    drop_person(sink, seat);
    watch_gone(seat);
    tell_waiting(seat);
    if (link_ && link_->is_open()) since = wall_ms();
    if (wall_ms() - since > GIVE_UP_MS)
      fail("no server for " + std::to_string(GIVE_UP_MS / 1000) + " s: " +
           shown_text(link_ ? link_->why_closed() : std::string("no link"), 200));
    if (horizon_ >= n) break;
    if (window_)
      backend().idle();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void OnlineSource::feed(InputSink& sink) {
  pump();
  const uint64_t n = idle_steps();
  const bool catching_up = n <= catch_up_until_;
  if (catching_up != hurried_) {
    // A newcomer goes over the game so far at full speed, unseen.
    hurried_ = catching_up;
    backend().set_hurry(catching_up);
    backend().set_pace(catching_up ? 0 : 1, !catching_up);
  }
  // The host's set-up screen is left: seats nobody took are the computer's or removed.
  const bool lobby_open = joined_handler_set();
  if (lobby_was_open_ && !lobby_open && place_.seat == 1 && link_) hand_empty_seats();
  lobby_was_open_ = lobby_open;
  const int seat = listening_seat();
  // The host's title says where the others join, and its set-up screen for a few seconds (the
  // notice lies over some of its buttons).
  if (lobby_open && !banner_until_ms_) banner_until_ms_ = wall_ms() + BANNER_MS;
  if (!in_play && place_.seat == 1 && !place_.address.empty() && (!lobby_open || wall_ms() < banner_until_ms_))
    backend().notice("Room " + place_.code + ":", lobby());
  if (seat != 0 && seat != place_.seat) {
    watch_gone(seat);
    tell_waiting(seat);
  }
  if (in_charge_ && seat != place_.seat) {
    // This seat's charge ended at the step before: the others may run on from there.
    in_charge_ = false;
    if (sent_upto_ < n - 1 || !pending_.empty()) send_batch(n - 1);
  }
  // This seat's own steps are played here, but those the room's recording already held.
  if (seat != 0 && seat == place_.seat && n > catch_up_until_) return live(sink, n);
  if (seat != 0 && horizon_ < n) wait_for(seat, n, sink);
  // The settled events of this step; at a computer's step its own, which it gives itself.
  while (next_ < known_.size() && known_[next_].step <= n) {
    const RecordedLine& l = known_[next_++];
    if (l.step == n && seat != 0) sink.take(l.event);
  }
  drop_person(sink, seat != place_.seat ? seat : 0);
}

void OnlineSource::recorded(const std::string& line) {
  RecordedLine l;
  std::string why;
  if (!parse_line(line, l, why) || l.kind != RecordedLine::ROUND || !link_) return;
  net::Hash h;
  h.round = l.number;
  h.hash = hash_text(l.hash);
  link_->send(net::encode(h));
}

void OnlineSource::finish() {
  if (in_charge_ && (!pending_.empty() || sent_upto_ < idle_steps())) send_batch(idle_steps());
}

// A seat is kept for one player of one room: two players of a room on one machine (a host and
// a guest trying it out) each come back to their own. A join without a code keeps it by server
// and name, so that the same command comes back to it.
static std::string seat_key(const OnlinePlace& place, const std::string& name) {
  return place.url + place.code + "/" + name;
}

// A guest's seat in its room: the one kept (a player back after a drop) or a new one.
static net::Joined take_seat(std::unique_ptr<NetLink>& link, OnlinePlace& place, const std::string& name,
                             int colour, int& was) {
  KeptSeat kept;
  if (kept_seat(seat_key(place, name), kept) && (!place.code.empty() || net::valid_code(kept.code))) {
    was = kept.seat;
    OnlinePlace back = place;
    back.code = place.code.empty() ? kept.code : place.code;
    back.seat = kept.seat;
    back.secret = kept.secret;
    link->send(net::encode(rejoin_message(back)));
    std::string why;
    std::optional<net::Joined> j = reply<net::Joined>(*link, "seat", why);
    if (!j && !place.code.empty()) fail(why);
    // Without a code, a seat kept from an earlier game at this address counts only while its
    // host is there; else this player is a newcomer to the room open now.
    if (j && (!place.code.empty() || (!j->seats.empty() && j->seats[0].state == "here"))) return std::move(*j);
    was = 0;
    if (!link->is_open()) {
      std::string error;
      link = link_to(place, error);
      if (!link) fail(error);
    }
  }
  net::Join j;
  j.code = place.code;
  j.name = name;
  j.colour = colour;
  link->send(net::encode(j));
  return await<net::Joined>(*link, "seat");
}

[[noreturn]] void play_online(const LaunchOptions& cmd, bool window) {
  const std::string name = cmd.online_name.empty() ? "Player" : cmd.online_name;
  OnlinePlace place;
  std::string error;
#ifdef VONDE_HAS_SERVER
  std::unique_ptr<server::Server> embedded;  // --host: stops when the game ends
#endif
  std::string join_as;  // what others type
  if (!cmd.server.empty()) {
    place.url = cmd.server;
    if (place.url.back() != '/') place.url += '/';
    place.address = place.url;
    join_as = "vonde --server " + place.url + " --join";
  } else if (cmd.host) {
#ifdef VONDE_HAS_SERVER
    // The host's own server, on threads of this program; the room files in the save folder.
    server::Options so;
    so.bind = cmd.host_bind.empty() ? "0.0.0.0" : cmd.host_bind;
    so.port = cmd.host_port ? cmd.host_port : ONLINE_PORT;
    const std::string saves = default_save_folder();
    so.dir = saves.empty() ? "" : saves + "/rooms";
    std::error_code ec;
    if (!so.dir.empty()) std::filesystem::create_directories(so.dir, ec);
    if (so.dir.empty() || ec) fail("no folder for the rooms (" + so.dir + ")");
    so.game = program_file();
    so.cert = cmd.cert;
    so.key = cmd.key;
    embedded = std::make_unique<server::Server>(so);
    const int port = embedded->start();
    if (port < 0) fail("cannot host on port " + std::to_string(so.port) + ": " + embedded->error());
    const char* scheme = cmd.cert.empty() ? "ws://" : "wss://";
    place.url = scheme + std::string("127.0.0.1:") + std::to_string(port) + "/";
    place.own_cert = cmd.cert;
    // Over TLS the others' programs check the certificate against the name they are given.
    place.address = (cmd.cert.empty() ? "" : scheme) + (cmd.host_bind.empty() ? host_name() : cmd.host_bind) +
                    ":" + std::to_string(port);
    join_as = "vonde --join " + place.address;
#else
    fail("this build has no server of its own: --host needs --server URL");
#endif
  } else {
    std::string host = cmd.join;
    std::string scheme = "ws://";  // a TLS host's address says wss://
    for (const char* given : {"ws://", "wss://"})
      if (host.rfind(given, 0) == 0) scheme = given, host.erase(0, scheme.size());
    if (!host.empty() && host.back() == '/') host.pop_back();
    if (host.find(':') == std::string::npos || host.back() == ']') host += ":" + std::to_string(ONLINE_PORT);
    place.url = scheme + host + "/";
  }
  std::unique_ptr<NetLink> link = link_to(place, error);
  if (!link) fail(error);

  RecordingHeader header;
  std::vector<std::string> lines;
  uint64_t upto = 0;  // where the room's last batch ended
  LaunchOptions o;
  if (cmd.host) {
    o = cmd;
    o.lobby = !o.quick;  // the set-up screen hears who joins
    header.version = VONDE_VERSION;
    header.seed = cmd.seed ? *cmd.seed : uint32_t(time_of_day_seconds());
    header.options = recorded_options(o);
    header.args = o.game_args;
    net::Create c;
    c.name = name;
    c.header = header_text(header);
    link->send(net::encode(c));
    net::Room r = await<net::Room>(*link, "room");
    place.code = r.code;
    place.seat = r.seat;
    place.secret = r.secret;
    place.seats = {{1, name, "here", cmd.online_colour}};
    keep_seat(seat_key(place, name), {place.seat, place.secret, place.code});
    // The host's own server has this room alone open: its guests need no code.
    std::printf("vonde: room %s: others join with  %s%s\n", place.code.c_str(), join_as.c_str(),
                cmd.server.empty() ? "" : (" " + place.code).c_str());
    std::fflush(stdout);
  } else {
    place.code = cmd.join_code;
    const std::string key = seat_key(place, name);
    int kept = 0;  // the seat this player had, if any
    net::Joined j = take_seat(link, place, name, cmd.online_colour, kept);
    place.code = j.code;
    place.seat = j.seat;
    if (j.seat)
      std::printf("vonde: seat %d of room %s\n", j.seat, j.code.c_str());
    else  // the others gave the seat to the computer while its player was away
      std::printf("vonde: the computer plays seat %d of room %s now: watching\n", kept, j.code.c_str());
    std::fflush(stdout);
    place.secret = j.secret;
    place.seats = j.seats;
    if (j.seat) keep_seat(key, {place.seat, place.secret, place.code});
    Recording r;
    std::istringstream in(j.header + (j.header.find("\nevents") == std::string::npos ? "events\n" : ""));
    if (!parse_recording(in, "the room's header", r, error)) fail(error);
    header = r.header;
    lines = j.lines;
    upto = j.upto;
    if (!recording_launch(header.options, header.args, cmd, o, error)) fail("the room's game: " + error);
  }
  o.high_contrast = cmd.high_contrast;
  const int status = play_online_game(std::move(link), place, header, lines, upto, o, window);
#ifdef VONDE_HAS_SERVER
  // The host's server stays a moment, for the game's last batch to reach the others.
  if (embedded) std::this_thread::sleep_for(std::chrono::seconds(2));
#endif
  program_exit(status);
}

int play_online_game(std::unique_ptr<NetLink> link, const OnlinePlace& place,
                     const RecordingHeader& header, const std::vector<std::string>& lines, uint64_t upto,
                     const LaunchOptions& options, bool window) {
  InputSource* person = input_source();
  OnlinePlace here = place;
  std::vector<std::string> known = lines;
  for (;;) {
    LaunchOptions o = options;
    o.online = true;
    o.play_again = false;
    launch_options() = o;
    force_seed(header.seed);
    OnlineSource source(std::move(link), here, person, known, upto, window);
    SessionSetup setup;
    setup.header = header;
    setup.record_file = options.record;
    setup.on_line = [&source](const std::string& l) { source.recorded(l); };
    std::string error;
    if (!start_session(std::move(setup), error)) {
      std::fprintf(stderr, "vonde: %s\n", error.c_str());
      return 2;
    }
    ScopedInputSource in_charge(&source);
    try {
      game_entry(o.game_args);
    } catch (const ProgramExit& e) {
      source.finish();
      return finish_session(e.status);
    } catch (OnlineSource::CatchUp& c) {
      known = std::move(c.lines);
      upto = c.upto;
    }
    here = source.place();
    link = source.take_link();
    reset_game();
    input().reset();
  }
}

}  // namespace vonde
