#include "server/room.h"

#include <unistd.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vonde::server {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

template <class N>
bool number(const std::string& s, N& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The step an event line begins with.
bool event_step(const std::string& line, uint64_t& step) {
  return number(line.substr(0, line.find(' ')), step) && line.find(' ') != std::string::npos;
}

bool printable_lines(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return net::printable(text);
}

std::shared_ptr<const std::string> shared(const net::Message& m) {
  return std::make_shared<const std::string>(net::encode(m));
}

// A referee that dies this often within a minute stops its room's game for good.
constexpr size_t REFEREE_DEATHS = 3;

}  // namespace

Room::Room(Executor executor, RoomSetup setup) : executor_(executor), setup_(std::move(setup)), idle_timer_(executor_) {}

Room::~Room() {
  if (referee_) referee_->stop();
  if (rec_) std::fclose(rec_);
  if (batches_) std::fclose(batches_);
}

std::string Room::path(const char* ext) const { return setup_.dir + "/" + setup_.code + ext; }

void Room::say(const std::string& what) const {
  if (setup_.log) setup_.log("room " + setup_.code + " " + what);
}

bool Room::create(const std::string& header_in, std::string& error) {
  std::string header = header_in;
  if (header.back() != '\n') header += '\n';
  if (header.size() < 7 || header.compare(header.size() - 7, 7, "events\n") != 0) header += "events\n";
  // The referee reads the header line by line: one line "events", at its end, and nothing a
  // line reader would take otherwise.
  if (header.rfind("vonde recording ", 0) != 0 || !printable_lines(header) ||
      header.find("\nevents\n") != header.size() - 8 || header.size() > 16384) {
    error = "not a recording header";
    return false;
  }
  header_ = header;
  rec_ = std::fopen(path(".rec").c_str(), "wx");
  batches_ = std::fopen(path(".batches").c_str(), "wx");
  if (!rec_ || !batches_) {
    error = "cannot write in " + setup_.dir + ": " + std::strerror(errno);
    return false;
  }
  std::fputs(header_.c_str(), rec_);
  std::fflush(rec_);
  return start_referee(error);
}

bool Room::load(std::string& error) {
  std::ifstream in(path(".rec"));
  std::string line;
  bool in_header = true;
  while (std::getline(in, line)) {
    if (in_header) {
      header_ += line + "\n";
      in_header = line != "events";
    } else if (!line.empty()) {
      lines_.push_back(line);
    }
  }
  if (in_header || header_.rfind("vonde recording ", 0) != 0) {
    error = "no recording header";
    return false;
  }
  for (const std::string& l : lines_) {
    auto w = words(l);
    if (w.size() >= 4 && w[1] == "round") round_hashes_[std::atoi(w[2].c_str())] = w[3];
    if (w.size() >= 2 && w[1] == "turn") begun_ = true;
    if (w.size() >= 2 && w[1] == "end") over_ = true;
  }
  std::ifstream seats(path(".seats"));
  while (std::getline(seats, line)) {
    auto w = words(line);
    int s = 0;
    if (w.size() < 3 || !number(w[0], s) || s < 1 || s > net::MAX_SEATS) continue;
    Seat& seat = seats_[s - 1];
    seat.state = w[1] == "here" ? "gone" : w[1];  // nobody is connected to a server just started
    if (!digest_from_hex(w[2], seat.digest)) seat.digest = {};
    size_t name_at = line.find(' ', line.find(' ', line.find(' ') + 1) + 1);
    seat.name = name_at == std::string::npos ? "" : line.substr(name_at + 1);
  }
  rec_ = std::fopen(path(".rec").c_str(), "a");
  batches_ = std::fopen(path(".batches").c_str(), "a");
  if (!rec_ || !batches_) {
    error = "cannot write in " + setup_.dir + ": " + std::strerror(errno);
    return false;
  }
  if (over_) return true;  // a finished game needs no referee: it is only handed out
  if (!start_referee(error)) return false;
  boost::asio::post(executor_, [self = shared_from_this()] {
    self->next_batch();
    self->check_quiet();
  });
  return true;
}

// A new referee is brought to where the game stands by the batches the room took, then goes on
// with those waiting (the one a referee that died was checking among them).
void Room::feed_kept_batches() {
  std::deque<Pending> kept;
  std::ifstream batches(path(".batches"));
  for (std::string line; std::getline(batches, line);) {
    net::Decoded d = net::decode(line);
    // A line cut short by a kill is the last one: the batch it held was never relayed.
    if (d.fault != net::Fault::NONE || !std::holds_alternative<net::Batch>(d.message)) break;
    kept.push_back(Pending{{}, nullptr, std::get<net::Batch>(std::move(d.message))});
    // Known at once, not when the referee gets there: a newcomer meanwhile is told where the
    // room's last batch ended, and a batch is checked against it.
    last_upto_ = std::max(last_upto_, kept.back().batch.upto);
    any_batch_ = true;
  }
  // Those of the server's own go too: a hand-over still asked for is made again where it fits.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const Pending& p) { return !p.raw; }), queue_.end());
  queue_.insert(queue_.begin(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
  asked_ = false;
  gained_.clear();
  echoed_ = 0;  // it makes the lines the room holds again, checked against them
  listen_ = 1;
  listen_step_ = 1;
}

bool Room::start_referee(std::string& error) {
  referee_ = std::make_shared<Referee>(executor_, setup_.game);
  referee_->on_line = [this](const std::string& l) { referee_line(l); };
  referee_->on_end = [this] { referee_ended(); };
  if (!referee_->start(error)) return false;
  referee_->send(header_);
  feed_kept_batches();
  return true;
}

void Room::stop() {
  retired_ = true;
  idle_timer_.cancel();
  if (referee_) referee_->stop();
}

// --- seats

int Room::seat_of(const Peer* p) const {
  for (int i = 0; i < net::MAX_SEATS; ++i)
    if (auto q = seats_[i].peer.lock(); q && q.get() == p) return i + 1;
  return 0;
}

void Room::host(const std::shared_ptr<Peer>& p, const std::string& name) {
  Seat& s = seats_[0];
  const std::string secret = new_secret();
  s.name = name;
  s.state = "here";
  s.digest = digest_of(secret);
  s.peer = p;
  write_seats();
  say("created by " + name);
  p->send(shared(net::Room{setup_.code, 1, secret}));
  if (broken_) p->send(shared(net::Refused{broken_why_}));  // told before the host sat down
}

void Room::join(const std::shared_ptr<Peer>& p, const std::string& name, int colour) {
  if (seat_of(p.get())) return send_joined(p, seat_of(p.get()), "");
  auto free = std::find_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.state == "free"; });
  if (free == seats_.end() || over_) {
    p->send(shared(net::Refused{over_ ? "the game is over" : "full"}));
    p->left_room();
    return;
  }
  const std::string secret = new_secret();
  free->name = name;
  free->colour = colour;
  free->state = "here";
  free->digest = digest_of(secret);
  free->peer = p;
  const int seat = int(free - seats_.begin()) + 1;
  write_seats();
  say("seat " + std::to_string(seat) + " joined by " + name);
  send_joined(p, seat, secret);
  send_seats();
}

void Room::rejoin(const std::shared_ptr<Peer>& p, int seat, const std::string& secret) {
  Seat& s = seats_[seat - 1];
  // Every seat is checked the same way, a free one included, so that the time says nothing.
  const bool held = s.state != "free" && s.state != "removed";
  if (!same_digest(digest_of(secret), s.digest) || !held) {
    say("seat " + std::to_string(seat) + ": a wrong secret");
    p->close("wrong secret");
    return;
  }
  if (s.state == "computer" || handing_in_flight(seat)) {
    // The computer plays the seat now: its player comes back to watch the game.
    watchers_.push_back(p);
    say("seat " + std::to_string(seat) + " is the computer's: " + s.name + " watches");
    return send_joined(p, 0, "");
  }
  if (!handing_[seat - 1].empty()) {
    handing_[seat - 1].clear();
    say("seat " + std::to_string(seat) + ": the hand-over is dropped, its player is back");
  }
  auto before = s.peer.lock();
  if (before && before != p) before->close("the seat was taken up again elsewhere");
  const bool returned = s.state != "here";
  s.state = "here";
  s.peer = p;
  if (returned) {
    write_seats();
    say("seat " + std::to_string(seat) + " returned: " + s.name);
  }
  send_joined(p, seat, secret);
  if (returned) send_seats();
}

void Room::watch(const std::shared_ptr<Peer>& p) {
  watchers_.push_back(p);
  send_joined(p, 0, "");
}

void Room::leave(const Peer* p) {
  watchers_.erase(std::remove_if(watchers_.begin(), watchers_.end(),
                                 [&](const PeerRef& w) { auto q = w.lock(); return !q || q.get() == p; }),
                  watchers_.end());
  const int seat = seat_of(p);
  if (seat) {
    Seat& s = seats_[seat - 1];
    s.peer.reset();
    if (s.state == "here") {
      s.state = "gone";
      write_seats();
      say("seat " + std::to_string(seat) + " left: " + s.name);
      send_seats();
    }
  }
  check_quiet();
}

bool Room::nobody_here() const {
  for (const Seat& s : seats_)
    if (!s.peer.expired()) return false;
  for (const PeerRef& w : watchers_)
    if (!w.expired()) return false;
  return true;
}

// Nobody is connected: a finished game goes from memory at once, another once nobody has come
// for idle_seconds.
void Room::check_quiet() {
  if (retired_ || !nobody_here()) return;
  if (over_) {
    if (!asked_) retire();  // else once the batch that ended it is kept
    return;
  }
  if (setup_.idle_seconds <= 0) return;
  quiet_since_ = Clock::now();
  const auto idle = std::chrono::seconds(setup_.idle_seconds);
  idle_timer_.expires_after(idle);
  idle_timer_.async_wait([weak = weak_from_this(), idle](boost::system::error_code ec) {
    auto self = weak.lock();
    if (ec || !self || self->retired_ || !self->nobody_here() || Clock::now() - self->quiet_since_ < idle) return;
    self->say("put away: nobody for " + std::to_string(idle.count()) + " s (its files stay)");
    self->retire();
  });
}

// The room leaves memory and its referee stops; the files are the room from now on.
void Room::retire() {
  retired_ = true;
  idle_timer_.cancel();
  if (referee_) referee_->stop();
  referee_.reset();
  queue_.clear();
  if (rec_) std::fclose(rec_), rec_ = nullptr;
  if (batches_) std::fclose(batches_), batches_ = nullptr;
  // Once the call under way (a referee's line, it may be) has returned: the rooms held it.
  boost::asio::post(executor_, [self = shared_from_this()] {
    if (self->setup_.forget) self->setup_.forget(self->setup_.code);
  });
}

void Room::seat_to(const std::shared_ptr<Peer>& p, const net::SeatTo& t) {
  // A seat nobody took is the host's to give, even when its message comes after the first turn
  // (the host sends it as its set-up screen closes).
  if (over_ || (begun_ && seats_[t.seat - 1].state != "free")) return hand_over(p, t);
  auto refuse = [&](const char* why) { p->send(shared(net::Refused{why})); };
  if (seat_of(p.get()) != 1) return refuse("only the host hands seats");
  Seat& s = seats_[t.seat - 1];
  if (t.seat == 1 || s.state == "here") return refuse("that seat is held");
  if (t.to == "removed" && begun_) return refuse("the game has begun");
  s.state = t.to == "removed" ? "removed" : "computer";
  if (t.to != "removed") s.name = t.to;
  s.colour = 0;
  s.digest = {};
  s.peer.reset();
  write_seats();
  say("seat " + std::to_string(t.seat) + " to " + t.to);
  send_seats();
}

// In play, any player present may give the seat of one who has gone to the computer. The game
// takes it as that seat's own batch of one line, where it next waits for the seat, so that
// every machine, the referee and a replay of the file take it at the same step.
void Room::hand_over(const std::shared_ptr<Peer>& p, const net::SeatTo& t) {
  const int by = seat_of(p.get());
  const Seat& s = seats_[t.seat - 1];
  const char* why = over_ ? "the game is over"
                    : !by ? "only a player hands seats"
                    : t.to == "removed" ? "the game has begun"
                    : s.state == "here" ? "that seat is held"
                    : s.state == "computer" ? "the computer plays that seat"
                    : s.state != "gone" ? "nobody plays that seat"
                    : nullptr;
  if (why) {
    say("seat " + std::to_string(t.seat) + ": hand-over refused: " + why);
    p->send(shared(net::Refused{why}));
    return;
  }
  if (!handing_[t.seat - 1].empty()) return;  // asked already: once is enough
  handing_[t.seat - 1] = t.to;
  say("seat " + std::to_string(t.seat) + " to the computer (" + t.to + "), asked by " + seats_[by - 1].name);
  next_batch();
}

bool Room::handing_in_flight(int seat) const {
  return asked_ && !queue_.empty() && queue_.front().handing && queue_.front().batch.seat == seat;
}

void Room::send_joined(const std::shared_ptr<Peer>& p, int seat, const std::string& secret) {
  net::Joined j;
  j.code = setup_.code;
  j.seat = seat;
  j.secret = secret;
  j.header = header_;
  j.lines = lines_;
  j.upto = any_batch_ ? last_upto_ : 0;
  for (int i = 0; i < net::MAX_SEATS; ++i)
    if (seats_[i].state != "removed") j.seats.push_back({i + 1, seats_[i].name, seats_[i].state, seats_[i].colour});
  p->send(shared(j));
}

void Room::send_seats() {
  net::Seats m;
  for (int i = 0; i < net::MAX_SEATS; ++i)
    if (seats_[i].state != "removed") m.seats.push_back({i + 1, seats_[i].name, seats_[i].state, seats_[i].colour});
  to_all(net::encode(m), nullptr);
}

void Room::to_all(const std::string& text, const Peer* except) {
  auto shared_text = std::make_shared<const std::string>(text);
  auto give = [&](const PeerRef& r) {
    if (auto q = r.lock(); q && q.get() != except) q->send(shared_text);
  };
  for (const Seat& s : seats_) give(s.peer);
  for (const PeerRef& w : watchers_) give(w);
}

void Room::update_open() {
  open_ = !over_ && seats_[0].state == "here" &&
          std::any_of(seats_.begin(), seats_.end(), [](const Seat& s) { return s.state == "free"; });
}

// The seats' names and the digests of their secrets: rewritten whole, then moved in place, so
// that a kill leaves the old file or the new one.
void Room::write_seats() {
  update_open();
  const std::string tmp = path(".seats.new");
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return say("cannot write " + tmp + ": " + std::strerror(errno));
  for (int i = 0; i < net::MAX_SEATS; ++i) {
    const Seat& s = seats_[i];
    const bool digest = s.digest != Digest{};
    std::fprintf(f, "%d %s %s %s\n", i + 1, s.state.c_str(), digest ? digest_hex(s.digest).c_str() : "-",
                 s.name.c_str());
  }
  if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path(".seats").c_str()) != 0)
    say("cannot write " + path(".seats") + ": " + std::strerror(errno));
}

// --- batches

void Room::batch(const std::shared_ptr<Peer>& p, net::Batch b) {
  if (seat_of(p.get()) != b.seat) {
    say("seat " + std::to_string(b.seat) + ": a batch from another connection");
    p->close("not your seat");
    return;
  }
  // What the server sees by itself; the referee judges the rest.
  const char* why = nullptr;
  uint64_t step = any_batch_ ? last_upto_ + 1 : 0;
  for (const std::string& e : b.events) {
    uint64_t s = 0;
    if (!event_step(e, s)) why = "an event without its step";
    else if (e.compare(e.find(' '), 8, " handed ") == 0) why = "a hand-over is the server's";
    else if (s < step) why = "steps going down";
    else if (s > b.upto) why = "an event after upto";
    else step = s;
    if (why) break;
  }
  if (!why && any_batch_ && b.upto < last_upto_) why = "steps going down";
  if (!why && (over_ || broken_)) why = over_ ? "the game is over" : broken_why_.c_str();
  if (why) {
    say("seat " + std::to_string(b.seat) + ": batch refused: " + why);
    p->send(shared(net::Refused{why}));
    return;
  }
  if (queue_.size() >= 64) {
    // Batches come far faster than the game takes them: this connection floods the room.
    p->close("flood");
    return;
  }
  queue_.push_back(Pending{p, p.get(), std::move(b)});
  next_batch();
}

void Room::next_batch() {
  while (!asked_ && !broken_) {
    // A hand-over goes where the game waits for its seat, after what that seat sent before.
    if (listen_ >= 1 && !handing_[listen_ - 1].empty() &&
        (queue_.empty() || (!queue_.front().from_file() && queue_.front().batch.seat != listen_))) {
      Pending h;
      h.handing = true;
      h.batch.seat = listen_;
      h.batch.upto = listen_step_;
      h.batch.events = {std::to_string(listen_step_) + " handed " + std::to_string(listen_) + " " +
                        handing_[listen_ - 1]};
      queue_.push_front(std::move(h));
    }
    if (queue_.empty()) return;
    Pending& p = queue_.front();
    const bool rebuilding = p.from_file();
    // The game runs on by itself (a computer plays): whose turn comes next is not known yet.
    if (!rebuilding && listen_ == 0) return;
    if (!rebuilding && listen_ != p.batch.seat) {
      say("seat " + std::to_string(p.batch.seat) + ": batch refused: not your turn");
      if (auto q = p.from.lock()) q->send(shared(net::Refused{"not your turn"}));
      queue_.pop_front();
      continue;
    }
    std::string text = "batch " + std::to_string(p.batch.seat) + " " + std::to_string(p.batch.upto) + " " +
                       std::to_string(p.batch.events.size()) + "\n";
    for (const std::string& e : p.batch.events) text += e + "\n";
    asked_ = true;
    gained_.clear();
    referee_->send(std::move(text));
  }
}

void Room::referee_line(const std::string& line) {
  auto w = words(line);
  if (w.empty()) return;
  const std::string& what = w[0];
  uint64_t upto = 0;
  int seat = 0;
  if (what == "line" && line.size() > 5) {
    lines_from_referee_ = true;
    if (echoed_ < lines_.size()) {
      // Rebuilding: the referee goes again over lines the file holds.
      if (lines_[echoed_] != line.substr(5)) say("the referee left the file's path at line " + std::to_string(echoed_));
      ++echoed_;
    } else if (asked_) {
      gained_.push_back(line.substr(5));
    } else {
      append({line.substr(5)}, nullptr);
    }
  } else if (what == "ok" && asked_ && w.size() == 3 && number(w[1], upto) && number(w[2], seat)) {
    accepted(upto, seat);
  } else if (what == "no" && !asked_) {
    // Refused before any batch: the header is not a game this referee plays.
    fail("the room's game cannot start: " + line.substr(std::min<size_t>(3, line.size())));
  } else if (what == "no" && asked_) {
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    asked_ = false;
    gained_.clear();
    const std::string why = line.size() > 3 ? line.substr(3) : "refused";
    if (p.handing) {
      handing_[p.batch.seat - 1].clear();
      say("seat " + std::to_string(p.batch.seat) + ": hand-over refused by the game: " + why);
      return next_batch();
    }
    if (!p.raw) return fail("the room's game has stopped: its file does not replay: " + why);
    say("seat " + std::to_string(p.batch.seat) + ": batch refused: " + why);
    if (auto q = p.from.lock()) q->send(shared(net::Refused{why}));
    next_batch();
  } else if (what == "round" && w.size() == 3 && net::valid_hash(w[2]) && number(w[1], seat)) {
    round_hashes_[seat] = w[2];
    // Hashes that came before the referee got to their round are judged now.
    auto early = std::move(early_hashes_);
    early_hashes_.clear();
    for (auto& [who, h] : early)
      if (auto q = who.lock()) hash(q, h);
  } else if (what == "turn") {
    begun_ = true;
  } else if (what == "over") {
    over_ = true;
    update_open();
    say("ended: " + line.substr(std::min<size_t>(5, line.size())));
    for (; !queue_.empty() && !asked_; queue_.pop_front())
      if (auto q = queue_.front().from.lock()) q->send(shared(net::Refused{"the game is over"}));
    check_quiet();
  } else if (what == "listen" && w.size() == 3 && number(w[1], seat) && number(w[2], upto)) {
    listen_ = seat;
    listen_step_ = upto;
    next_batch();
  } else {
    say("the referee said: " + line.substr(0, 80));
  }
}

void Room::accepted(uint64_t upto, int listen) {
  Pending p = std::move(queue_.front());
  queue_.pop_front();
  asked_ = false;
  listen_ = listen;
  listen_step_ = upto + 1;
  last_upto_ = std::max(last_upto_, upto);
  any_batch_ = true;
  if (!p.from_file()) {
    // Kept before it is relayed: a server killed in between still holds what others may have.
    if (!lines_from_referee_) gained_ = p.batch.events;
    append(gained_, &p);
    if (setup_.relayed) ++*setup_.relayed;
    to_all(net::encode(p.batch), p.raw);
  } else if (!gained_.empty()) {
    append(gained_, nullptr);  // the file was cut before the lines of a batch it holds
  }
  gained_.clear();
  if (p.handing) {
    Seat& s = seats_[p.batch.seat - 1];
    handing_[p.batch.seat - 1].clear();
    s.state = "computer";  // its name and digest stay: its player comes back as a watcher
    write_seats();
    say("seat " + std::to_string(p.batch.seat) + " handed to the computer: " + s.name);
    send_seats();
  }
  if (over_) return check_quiet();
  next_batch();
}

void Room::append(const std::vector<std::string>& lines, const Pending* p) {
  // The batch first: a room rebuilt from a file cut between the two gets its lines again from
  // the referee.
  if (p) {
    std::fputs((net::encode(p->batch) + "\n").c_str(), batches_);
    std::fflush(batches_);
  }
  for (const std::string& l : lines) {
    std::fputs((l + "\n").c_str(), rec_);
    lines_.push_back(l);
  }
  echoed_ = lines_.size();
  if (std::fflush(rec_) != 0) say("cannot write " + path(".rec") + ": " + std::strerror(errno));
}

void Room::hash(const std::shared_ptr<Peer>& p, const net::Hash& h) {
  auto known = round_hashes_.find(h.round);
  if (known == round_hashes_.end()) {
    if (early_hashes_.size() < 64) early_hashes_.push_back({p, h});
    return;
  }
  if (known->second == h.hash) return;
  const int seat = seat_of(p.get());
  say("seat " + std::to_string(seat) + ": desync at round " + std::to_string(h.round));
  p->send(shared(net::Desync{h.round, known->second}));
}

// A referee that died (a crash, a kill, out of memory) is started again from the room's files,
// and the batch it was checking is asked again: nothing taken is lost, nothing is relayed twice.
void Room::referee_ended() {
  referee_.reset();
  if (over_ || broken_ || retired_) return;
  const Clock::time_point now = Clock::now();
  referee_deaths_.push_back(now);
  while (now - referee_deaths_.front() > std::chrono::minutes(1)) referee_deaths_.pop_front();
  if (referee_deaths_.size() >= REFEREE_DEATHS)
    return fail("the room's game has stopped: its referee failed " + std::to_string(REFEREE_DEATHS) +
                " times in a minute");
  say("its referee stopped: started again from the room's files");
  std::string error;
  if (!start_referee(error)) return fail("the room's game has stopped: " + error);
  next_batch();
}

// The game cannot go on: everyone is told, and every batch from now on is refused. The room
// stays as it is until it leaves memory (read back, it tries again).
void Room::fail(const std::string& told) {
  broken_ = true;
  broken_why_ = told;
  say(told);
  queue_.clear();
  asked_ = false;
  to_all(net::encode(net::Refused{told}), nullptr);
}

// --- the rooms

std::shared_ptr<Room> Rooms::find(const std::string& code) {
  std::lock_guard<std::mutex> l(mutex_);
  auto it = rooms_.find(code);
  return it == rooms_.end() ? nullptr : it->second;
}

bool Rooms::add(const std::shared_ptr<Room>& r) {
  std::lock_guard<std::mutex> l(mutex_);
  return rooms_.emplace(r->code(), r).second;
}

std::vector<std::shared_ptr<Room>> Rooms::all() {
  std::lock_guard<std::mutex> l(mutex_);
  std::vector<std::shared_ptr<Room>> v;
  for (auto& [code, r] : rooms_) v.push_back(r);
  return v;
}

std::vector<std::shared_ptr<Room>> Rooms::open() {
  std::lock_guard<std::mutex> l(mutex_);
  std::vector<std::shared_ptr<Room>> v;
  for (auto& [code, r] : rooms_)
    if (r->open()) v.push_back(r);
  return v;
}

void Rooms::remove(const std::string& code) {
  std::lock_guard<std::mutex> l(mutex_);
  rooms_.erase(code);
}

size_t Rooms::size() {
  std::lock_guard<std::mutex> l(mutex_);
  return rooms_.size();
}

}  // namespace vonde::server
