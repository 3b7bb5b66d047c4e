/*
 * Accepts WebSocket connections, with or without TLS, decodes what they send and posts it to the
 * room each one is in; the room's answers come back as texts to write. A connection and a room
 * each stay on one single-threaded loop and reach each other by posting, so a connection's own
 * state needs no lock. The map of rooms, the counters and the log are shared between threads.
 * Rooms are read from their files before the threads start, and on demand later. Stopping joins
 * the threads before it stops the rooms.
 */
#include "server/server.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>
#include <mutex>
#include <thread>

#include "net/message.h"
#include "server/room.h"

namespace vonde::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Beast refuses longer frames itself (close code 1009); up to this size the connection is closed
// with the reason in words.
constexpr size_t READ_LIMIT = 1 << 20;
constexpr size_t MAX_QUEUED_BYTES = 64 << 20;  // what a reader too slow may keep waiting
constexpr int FLOOD_MESSAGES = 200;            // in any one second

std::string utc_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char s[32];
  std::strftime(s, sizeof s, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return s;
}

// Why a TLS handshake failed, for the log: a plain connection to this TLS server says so.
std::string tls_fault(const beast::error_code& ec) {
  // Error numbers mean something only within their category, so the reason is taken apart for
  // OpenSSL's errors alone; a timeout or a reset falls through to the general text.
  if (ec.category() == asio::error::get_ssl_category()) {
    const int reason = ERR_GET_REASON(ec.value());
    if (reason == SSL_R_HTTP_REQUEST || reason == SSL_R_WRONG_VERSION_NUMBER)
      return "not TLS (this server takes wss:// only)";
  }
  return "TLS handshake failed: " + ec.message();
}

// An event loop run by one thread: told so, it skips the locks of a shared queue. Its handlers
// hold connections and rooms of other loops: every loop is shut down (its handlers gone) before
// any is destroyed.
class Loop : public asio::io_context {
 public:
  Loop() : asio::io_context(1) {}
  // The base class keeps shutdown() protected; this lets ~Impl call it on one loop after another.
  void shut_down() { shutdown(); }
};

}  // namespace

struct Server::Impl {
  Options options;
  std::string error;
  // One event loop per thread: a connection and a room each live on one, so that a batch goes
  // from its sender to the room and on to the others without locks, and crosses threads only
  // where the connections are on other loops.
  std::vector<std::unique_ptr<Loop>> loops;
  // Atomic because a room may be made or read back on any connection's loop, so several threads
  // can take the next number at once.
  std::atomic<size_t> next_connection_at{0}, next_room_at{0};
  // Without these guards run() would return, and its thread end, as soon as a loop had nothing
  // waiting.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::optional<tcp::acceptor> acceptor;
  std::optional<ssl::context> tls;
  std::optional<asio::steady_timer> stats_timer;
  std::vector<std::thread> threads;
  Rooms rooms;
  std::mutex log_mutex;
  std::atomic<uint64_t> messages{0}, relayed{0};
  std::atomic<int> connections{0};
  bool running = false;

  // This body runs before any member is destroyed, so the waiting handlers let go of their
  // connections and rooms while every loop still exists. The members then go in reverse order:
  // rooms, timer and acceptor before the loops they run on, which is why loops is declared ahead
  // of them.
  ~Impl() {
    for (auto& loop : loops) loop->shut_down();
  }

  void log(const std::string& line) {
    // The caller's own log function is called without the mutex, from whichever loop has something
    // to say, so it must stand calls from several threads at once.
    if (options.log) return options.log(line);
    std::lock_guard<std::mutex> l(log_mutex);
    std::fprintf(stderr, "%s %s\n", utc_now().c_str(), line.c_str());
    std::fflush(stderr);
  }
  // The room gets a pointer to relayed and two callbacks holding this, so no room may use its
  // setup after the Impl is gone.
  RoomSetup room_setup(const std::string& code) {
    return RoomSetup{code,     options.dir,          options.game, [this](const std::string& l) { log(l); },
                     &relayed, options.idle_seconds, [this](const std::string& c) { rooms.remove(c); }};
  }
  // Connections and rooms each go round the loops on their own: a room's host and guests come
  // one after another, and would otherwise put every room on one loop.
  asio::io_context& connection_loop() { return *loops[next_connection_at++ % loops.size()]; }
  Executor room_loop() { return loops[next_room_at++ % loops.size()]->get_executor(); }
  void load_rooms();
  std::shared_ptr<Room> load_room(const std::string& code, bool asked_for);
  std::shared_ptr<Room> find_room(const std::string& code);
  void accept();
  void stats(uint64_t messages_before, uint64_t relayed_before);
};

namespace {

// One connection, on either kind of stream. Control runs from run() through the handshake,
// read_request() and accept() into read(), which asks for the next message after each one. Every
// pending handler holds a shared pointer to the session, and that keeps it alive. Writes form a
// second chain through queue() and pump(), and both chains may finish in ended().
template <class Stream>
class Session : public Peer, public std::enable_shared_from_this<Session<Stream>> {
 public:
  static constexpr bool TLS = !std::is_same_v<Stream, beast::tcp_stream>;

  Session(Server::Impl& server, tcp::socket&& socket)
    requires(!TLS)
      : server_(server), ws_(std::move(socket)) {}
  Session(Server::Impl& server, tcp::socket&& socket, ssl::context& tls)
    requires TLS
      : server_(server), ws_(std::move(socket), tls) {}

  void run() {
    beast::error_code ec;
    auto ep = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
    who_ = ec ? "?" : ep.address().to_string() + ":" + std::to_string(ep.port());
    // A relayed batch goes at once, not after the peer's delayed acknowledgement of the last.
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
    // One limit of ten seconds for the TLS handshake and the HTTP request together, so that a
    // client which connects and says nothing does not stay. accept() lifts it.
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
    if constexpr (TLS) {
      ws_.next_layer().async_handshake(ssl::stream_base::server,
                                       [self = this->shared_from_this()](beast::error_code ec) {
                                         if (ec) {
                                           self->server_.log("connection " + self->who_ + " refused: " + tls_fault(ec));
                                           return self->ended();
                                         }
                                         self->read_request();
                                       });
    } else {
      read_request();
    }
  }

  void send(std::shared_ptr<const std::string> text) override {
    // A room calls this from its own loop, while the queue belongs to the connection's loop, so
    // the text is posted across. Only the pointer is copied: one encoded string can serve every
    // receiver.
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), text] { self->queue(text); });
  }
  void close(const std::string& reason) override {
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), reason] {
      self->begin_close(reason, websocket::close_code::policy_error);
    });
  }
  void left_room() override {
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] { self->room_.reset(); });
  }

 private:
  void read_request() {
    http::async_read(ws_.next_layer(), buffer_, request_,
                     [self = this->shared_from_this()](beast::error_code ec, size_t) {
                       if (ec) return self->ended();
                       self->accept();
                     });
  }

  void accept() {
    if (request_.target() != "/" || !websocket::is_upgrade(request_)) {
      auto res = std::make_shared<http::response<http::string_body>>(http::status::not_found, request_.version());
      res->set(http::field::content_type, "text/plain");
      res->body() = "vonde-server: WebSocket at /\n";
      res->prepare_payload();
      res->keep_alive(false);
      // The handler holds res because the write reads from it until it is done; a local response
      // would be gone when this method returns.
      http::async_write(ws_.next_layer(), *res, [self = this->shared_from_this(), res](beast::error_code, size_t) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      });
      return;
    }
    // The WebSocket layer has timeouts of its own, set just below; the stream's earlier deadline
    // would otherwise cut off a healthy connection.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::seconds(10);
    t.idle_timeout = std::chrono::seconds(30);  // pinged first: a peer silent for that long is gone
    t.keep_alive_pings = true;
    ws_.set_option(t);
    ws_.read_message_max(READ_LIMIT);
    ws_.async_accept(request_, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return self->ended();
      self->accepted_ = true;
      // Counted only from here on, and ended() takes one off only when accepted_ is set, so a
      // failed handshake leaves the count alone.
      ++self->server_.connections;
      self->read();
    });
  }

  void read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        if (ec == websocket::error::message_too_big) self->note_close("message over the read limit");
        return self->ended();
      }
      std::string text = beast::buffers_to_string(self->buffer_.data());
      // The text has been copied out, and the buffer must be emptied, or the next message would be
      // appended to this one.
      self->buffer_.consume(self->buffer_.size());
      // Messages that arrive during closing are dropped, but reading goes on: the read that fails
      // at the end is what calls ended() and so takes the connection out of its room.
      if (!self->closing_) self->take(text);
      self->read();
    });
  }

  void take(const std::string& text) {
    ++server_.messages;
    const Clock::time_point now = Clock::now();
    // arrivals_ is a ring of the last 200 arrival times, and the slot about to be overwritten
    // holds the message 200 places back. If that one is less than a second old, this is at least
    // the 201st within a second. A slot still at zero has never been used and proves nothing.
    Clock::time_point& oldest = arrivals_[next_arrival_];
    if (oldest != Clock::time_point{} && now - oldest < std::chrono::seconds(1))
      return begin_close("flood", websocket::close_code::policy_error);
    oldest = now;
    next_arrival_ = (next_arrival_ + 1) % arrivals_.size();
    if (!ws_.got_text()) return begin_close(net::fault_text(net::Fault::NOT_JSON), websocket::close_code::bad_payload);
    net::Decoded d = net::decode(text);
    if (d.fault != net::Fault::NONE) {
      // The detail goes only into the log line that begin_close() writes; the peer is told the
      // general fault.
      if (!d.detail.empty()) note_close(d.detail);
      return begin_close(net::fault_text(d.fault), d.fault == net::Fault::TOO_BIG ? websocket::close_code::too_big
                                                                                  : websocket::close_code::policy_error);
    }
    if (!net::from_client(d.message))
      return begin_close(net::fault_text(net::Fault::UNKNOWN_TYPE), websocket::close_code::policy_error);
    // Picks the on() for the message's type. The message is passed as a plain reference, not a
    // const one, so that a batch can be moved on to the room without a copy.
    std::visit([this](auto& m) { this->on(m); }, d.message);
  }

  std::shared_ptr<Peer> me() { return this->shared_from_this(); }

  template <class F>
  void to_room(const std::shared_ptr<Room>& r, F f) {
    // A connection is in one room at a time. The old room is told on its own loop, and self is
    // captured so that the raw pointer given to leave() still points to a live connection when
    // that runs.
    if (room_ && room_ != r)
      asio::post(room_->executor(), [old = room_, self = me()] { old->leave(self.get()); });
    // Set before the room has answered, so that a batch sent straight after a join already finds
    // its room and is posted behind the join. If the room refuses the join, left_room() clears it
    // again.
    room_ = r;
    asio::post(r->executor(), [r, self = me(), f = std::move(f)]() mutable { f(*r, self); });
  }
  // A room by its code, read back from its files when it has left memory. One that leaves
  // memory just as this connection comes in is looked for again.
  template <class F>
  void enter(const std::string& code, F f, int tries = 3) {
    auto r = find(code);
    if (!r) return;
    to_room(r, [s = this->shared_from_this(), code, f, tries](Room& room, const std::shared_ptr<Peer>& p) {
      // Asked on the room's loop, where its state changes, so the answer still holds when f runs.
      if (!room.retired()) return f(room, p);
      // The new lookup goes back to the connection's loop, since it sets room_. With tries
      // starting at 3 there are at most four lookups.
      if (tries > 0) asio::post(s->ws_.get_executor(), [s, code, f, tries] { s->enter(code, f, tries - 1); });
    });
  }
  std::shared_ptr<Room> find(const std::string& code) {
    auto r = server_.find_room(code);
    if (!r) queue(std::make_shared<const std::string>(net::encode(net::Refused{"no such room"})));
    return r;
  }
  void refuse(const std::string& why) { queue(std::make_shared<const std::string>(net::encode(net::Refused{why}))); }

  void on(net::Create& m) {
    if (created_) return refuse("one room a connection");
    if (server_.rooms.size() >= server_.options.max_rooms) return refuse("the server is full");
    std::shared_ptr<Room> room;
    for (int tries = 0; tries < 100 && !room; ++tries) {
      std::string code = new_room_code();
      // A room that has left memory still owns its code through its file, so both places are
      // looked at.
      if (server_.rooms.find(code) || std::filesystem::exists(server_.options.dir + "/" + code + ".rec")) continue;
      room = std::make_shared<Room>(server_.room_loop(), server_.room_setup(code));
    }
    std::string error = "no free code";
    // The order matters: the room is made in full before add() lets other threads find it. If no
    // code was free in 100 tries, the text set above is what the client gets.
    if (!room || !room->create(m.header, error) || !server_.rooms.add(room)) {
      server_.log("a room not made: " + error);
      return refuse(error.c_str());
    }
    // Set only on success, so a client whose attempt failed may ask again on the same connection.
    created_ = true;
    to_room(room, [name = m.name](Room& r, const std::shared_ptr<Peer>& p) { r.host(p, name); });
  }
  void on(net::Join& m) {
    auto join = [name = m.name, colour = m.colour](Room& r, const std::shared_ptr<Peer>& p) { r.join(p, name, colour); };
    if (!m.code.empty()) return enter(m.code, join);
    auto open = server_.rooms.open();
    // Only a single open room can be chosen without a code; with none or several the player is
    // asked for one.
    if (open.size() == 1) return to_room(open.front(), join);  // as in the host's own server: no code is needed
    refuse(open.empty() ? "give the room's code: no room here takes a player without one"
                        : "give the room's code: " + std::to_string(open.size()) + " rooms here take players");
  }
  void on(net::Rejoin& m) {
    enter(m.code, [m](Room& r, const std::shared_ptr<Peer>& p) { r.rejoin(p, m.seat, m.secret); });
  }
  void on(net::Watch& m) {
    enter(m.code, [](Room& r, const std::shared_ptr<Peer>& p) { r.watch(p); });
  }
  void on(net::Batch& m) {
    // A batch from outside any room ends the connection, whereas a hash or a seat change there is
    // merely refused.
    if (!room_) return begin_close("not your seat", websocket::close_code::policy_error);
    asio::post(room_->executor(), [r = room_, self = me(), b = std::move(m)]() mutable { r->batch(self, std::move(b)); });
  }
  void on(net::Hash& m) {
    if (!room_) return refuse("not in a room");
    asio::post(room_->executor(), [r = room_, self = me(), m] { r->hash(self, m); });
  }
  void on(net::SeatTo& m) {
    if (!room_) return refuse("not in a room");
    asio::post(room_->executor(), [r = room_, self = me(), m] { r->seat_to(self, m); });
  }
  void on(net::Ping&) { queue(std::make_shared<const std::string>(net::encode(net::Pong{}))); }
  template <class M>
  void on(M&) {}  // the server's own types: from_client() has refused them

  void queue(std::shared_ptr<const std::string> text) {
    // Nothing may be written before the WebSocket handshake is done, and nothing new once closing
    // has begun.
    if (closing_ || gone_ || !accepted_) return;
    // Holds the summed size of everything in out_, including the text being written; each place
    // that removes a text must subtract it.
    queued_bytes_ += text->size();
    out_.push_back(std::move(text));
    if (queued_bytes_ > MAX_QUEUED_BYTES) return begin_close("too slow", websocket::close_code::policy_error);
    pump();
  }

  void pump() {
    // The stream allows one write at a time, so a text that arrives during a write just waits in
    // out_, and the write's handler calls pump() again.
    if (writing_ || gone_) return;
    if (!out_.empty()) {
      writing_ = true;
      ws_.text(true);
      // The buffer only points into the front string, so that entry stays in the queue until the
      // handler runs.
      ws_.async_write(asio::buffer(*out_.front()), [self = this->shared_from_this()](beast::error_code ec, size_t) {
        self->writing_ = false;
        self->queued_bytes_ -= self->out_.front()->size();
        self->out_.pop_front();
        if (ec) return self->ended();
        self->pump();
      });
    } else if (closing_ && !close_sent_) {
      close_sent_ = true;
      writing_ = true;
      ws_.async_close(close_reason_, [self = this->shared_from_this()](beast::error_code) { self->writing_ = false; });
    }
  }

  void begin_close(const std::string& reason, websocket::close_code code) {
    // The first reason wins; later calls change neither the log nor what the peer is told.
    if (closing_ || gone_) return;
    closing_ = true;
    server_.log("connection " + who_ + " closed: " + reason + (close_note_.empty() ? "" : " (" + close_note_ + ")"));
    close_reason_ = websocket::close_reason(code, reason);
    // What waits unsent is dropped; a write under way ends first.
    while (out_.size() > (writing_ ? 1u : 0u)) {
      // With three texts queued and the first being written, the last two go and the first stays,
      // because the stream is still reading its memory.
      queued_bytes_ -= out_.back()->size();
      out_.pop_back();
    }
    pump();
  }
  void note_close(const std::string& note) { close_note_ = note; }

  void ended() {
    // A failed read and a failed write can both get here; the flag keeps the connection from being
    // counted off, or leaving its room, twice.
    if (gone_) return;
    gone_ = true;
    if (accepted_) --server_.connections;
    if (room_) asio::post(room_->executor(), [r = room_, self = me()] { r->leave(self.get()); });
    room_.reset();
  }

  Server::Impl& server_;
  websocket::stream<Stream> ws_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::string who_;
  // The connection owns a share of its room, while the room keeps only weak pointers to its peers,
  // so the two cannot keep each other alive.
  std::shared_ptr<Room> room_;
  std::deque<std::shared_ptr<const std::string>> out_;
  size_t queued_bytes_ = 0;
  std::array<Clock::time_point, FLOOD_MESSAGES> arrivals_{};
  size_t next_arrival_ = 0;
  websocket::close_reason close_reason_;
  std::string close_note_;
  bool accepted_ = false, created_ = false, writing_ = false, closing_ = false, close_sent_ = false, gone_ = false;
};

}  // namespace

// A room from its files: every game going on at the start, any room when someone asks for it
// (a finished game, or one that left memory when nobody was in it).
std::shared_ptr<Room> Server::Impl::load_room(const std::string& code, bool asked_for) {
  auto room = std::make_shared<Room>(room_loop(), room_setup(code));
  std::string error;
  // Reading happens on the caller's thread, which is allowed because no one else can reach the
  // room until it is added.
  if (!room->load(error)) {
    log("room " + code + " not carried on: " + error);
    return nullptr;
  }
  if (room->over() && !asked_for) return nullptr;
  // Two connections on different loops can ask for the same code and both read its files; add()
  // lets one of them in, and the other caller is given that room.
  if (!rooms.add(room)) {
    room->stop();
    return rooms.find(code);  // another connection read it first
  }
  if (!room->over()) log("room " + code + (asked_for ? " read back from its files" : " carried on"));
  return room;
}

void Server::Impl::load_rooms() {
  std::error_code ec;
  // With ec given, a folder that cannot be opened yields an empty walk instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(options.dir, ec)) {
    const auto& p = entry.path();
    if (p.extension() == ".rec" && net::valid_code(p.stem().string())) load_room(p.stem().string(), false);
  }
}

std::shared_ptr<Room> Server::Impl::find_room(const std::string& code) {
  if (auto r = rooms.find(code)) return r;
  std::error_code ec;
  // An unknown code is answered here, without building a room or writing a log line.
  if (!std::filesystem::exists(options.dir + "/" + code + ".rec", ec)) return nullptr;
  return load_room(code, true);
}

void Server::Impl::accept() {
  // The loop is chosen before anyone connects, because the new socket is tied to it from the
  // start.
  asio::io_context& loop = connection_loop();
  acceptor->async_accept(loop, [this, &loop](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!ec) {
      // The connection starts on the loop it lives on.
      asio::post(loop, [this, socket = std::move(socket)]() mutable {
        // Whether TLS is used is known only at run time, but the stream is part of the session's
        // type, hence two branches.
        if (tls)
          std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(*this, std::move(socket), *tls)->run();
        else
          std::make_shared<Session<beast::tcp_stream>>(*this, std::move(socket))->run();
      });
    }
    accept();
  });
}

void Server::Impl::stats(uint64_t messages_before, uint64_t relayed_before) {
  stats_timer->expires_after(std::chrono::seconds(options.stats_seconds));
  stats_timer->async_wait([this, messages_before, relayed_before](beast::error_code ec) {
    if (ec) return;
    // The totals are read once, so that the figures printed now and the starting point of the next
    // round agree. With stats_seconds at 10 and messages going from 1000 to 1500, the line shows
    // 50.0 messages/s.
    const uint64_t m = messages, r = relayed;
    const double s = options.stats_seconds;
    char line[160];
    std::snprintf(line, sizeof line, "stats: %zu rooms, %d connections, %.1f messages/s, %.1f batches relayed/s",
                  rooms.size(), connections.load(), (m - messages_before) / s, (r - relayed_before) / s);
    log(line);
    stats(m, r);
  });
}

Server::Server(Options o) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.options = std::move(o);
  // There is at least one loop even when threads is zero or negative, as the acceptor and the
  // stats timer need loops[0].
  for (int i = 0; i < std::max(1, s.options.threads); ++i) s.loops.push_back(std::make_unique<Loop>());
  s.acceptor.emplace(*s.loops[0]);
  s.stats_timer.emplace(*s.loops[0]);
}

// The threads use the Impl, so they must be joined before impl_ is destroyed.
Server::~Server() { stop(); }

const std::string& Server::error() const { return impl_->error; }

size_t Server::rooms() const { return impl_->rooms.size(); }

// Returns the port listened on, or -1 with the reason in error(). When port 0 is asked for, the
// system chooses one and the result is the real number.
int Server::start() {
  Impl& s = *impl_;
  // A referee that has gone must not take the server with it.
  signal(SIGPIPE, SIG_IGN);
  std::error_code fs_ec;
  std::filesystem::create_directories(s.options.dir, fs_ec);
  // The result of creating the folder is not looked at; what counts is that a folder is there now.
  if (!std::filesystem::is_directory(s.options.dir)) {
    s.error = "no folder " + s.options.dir;
    return -1;
  }
  // Either option alone turns TLS on, so half a pair ends in an error here and not in a server
  // without TLS.
  if (!s.options.cert.empty() || !s.options.key.empty()) {
    try {
      s.tls.emplace(ssl::context::tls_server);
      s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    } catch (const std::exception& e) {
      s.error = "TLS: " + std::string(e.what());
      return -1;
    }
    // The key is checked against the certificate as it is read.
    beast::error_code ec;
    s.tls->use_certificate_chain_file(s.options.cert, ec);
    if (ec) {
      s.error = "TLS: the certificate " + s.options.cert + ": " + ec.message();
      return -1;
    }
    s.tls->use_private_key_file(s.options.key, ssl::context::pem, ec);
    if (ec) {
      s.error = "TLS: the key " + s.options.key + ": " + ec.message();
      return -1;
    }
  }
  beast::error_code ec;
  auto address = asio::ip::make_address(s.options.bind, ec);
  if (ec) {
    s.error = "not an address: " + s.options.bind;
    return -1;
  }
  tcp::endpoint ep(address, uint16_t(s.options.port));
  s.acceptor->open(ep.protocol(), ec);
  // Lets a restarted server take its port again while connections of the last run are still
  // winding down in the system.
  if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor->bind(ep, ec);
  if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    s.error = "cannot listen on " + s.options.bind + ":" + std::to_string(s.options.port) + ": " + ec.message();
    return -1;
  }
  // Done after the port is secured, so a second server on the same port gives up before reading
  // any room, and before the threads run, so the games are in place when the first connection is
  // handled.
  s.load_rooms();
  for (auto& loop : s.loops) s.work.push_back(asio::make_work_guard(*loop));
  s.accept();
  if (s.options.stats_seconds > 0) s.stats(0, 0);
  for (auto& loop : s.loops) s.threads.emplace_back([&l = *loop] { l.run(); });
  s.running = true;
  return s.acceptor->local_endpoint().port();
}

void Server::stop() {
  Impl& s = *impl_;
  // Also covers a server that never started and a second call, as when the destructor follows an
  // explicit stop().
  if (!s.running) return;
  s.running = false;
  asio::post(*s.loops[0], [&s] {
    beast::error_code ignored;
    s.acceptor->close(ignored);
    s.stats_timer->cancel();
  });
  s.work.clear();
  // stop() makes run() return without waiting for the handlers still queued; those are kept until
  // ~Impl shuts the loops down.
  for (auto& loop : s.loops) loop->stop();
  for (std::thread& t : s.threads) t.join();
  s.threads.clear();
  // With every loop thread joined, no handler can be at work in a room while it is stopped from
  // this thread.
  for (auto& r : s.rooms.all()) r->stop();
}

}  // namespace vonde::server
