// The relay server under load: one vonde-server holding 500 rooms of four simulated players,
// every room playing its game at full speed (each seat sends its turn's batch as soon as the one
// before has reached it). Measured: batches relayed a second, the 99th percentile from a batch
// sent to its receipt by each other player of the room, the server's memory per room, rooms
// that did not finish. The peer in the same run: the round trip of a plain WebSocket echo on the
// same machine, the least any relay can take.
//
// The referees are the stand-in of the server's tests (tests/server/fake_referee.cpp), which
// judges by a simple rule: what is measured is the server, not the game's own speed.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net/message.h"
#include "tests/server/server_process.h"

namespace vonde {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int ROOMS = 500;
constexpr int SEATS = 4;
constexpr int TURNS = 120;  // batches a room plays: 30 rounds of four turns
constexpr int EVENTS = 6;   // events a batch
const std::string HEADER = "vonde recording 1\nversion " VONDE_VERSION "\nseed 7\noptions --players 4\nargs\nevents\n";

long rss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct Shared {
  std::mutex mutex;
  std::vector<double> latencies_ms;
  std::atomic<int> finished{0}, failed{0}, ready{0};
  std::atomic<long> received{0};
};

struct RoomPlay;

// One simulated player: sends its seat's batch when the turn comes to it.
class Player : public std::enable_shared_from_this<Player> {
 public:
  Player(asio::io_context& ioc, RoomPlay& room, int seat) : ws_(asio::make_strand(ioc)), room_(room), seat_(seat) {}
  void start(int port, std::function<void()> then);
  void send(const net::Message& m) {
    auto text = std::make_shared<std::string>(net::encode(m));
    asio::post(ws_.get_executor(), [self = shared_from_this(), text] {
      self->out_.push_back(text);
      if (self->out_.size() == 1) self->write();
    });
  }
  void read();
  void close() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] { beast::get_lowest_layer(self->ws_).close(); });
  }
  int seat() const { return seat_; }

 private:
  void write() {
    ws_.async_write(asio::buffer(*out_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->out_.pop_front();
      if (!ec && !self->out_.empty()) self->write();
    });
  }
  void take(const std::string& text);

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::shared_ptr<std::string>> out_;
  RoomPlay& room_;
  int seat_;
  std::function<void()> then_;
};

struct RoomPlay {
  Shared& shared;
  std::string code;
  std::vector<std::shared_ptr<Player>> players;
  std::vector<std::shared_ptr<Player>> by_seat = std::vector<std::shared_ptr<Player>>(SEATS);
  std::vector<std::atomic<int64_t>> sent_ns = std::vector<std::atomic<int64_t>>(TURNS);
  std::atomic<int> receipts{0};
  std::atomic<bool> made{false};
  explicit RoomPlay(Shared& s) : shared(s) {}

  static uint64_t upto_of(int turn) { return uint64_t(turn + 1) * 10; }
  net::Batch batch(int turn) const {
    net::Batch b{turn % SEATS + 1, upto_of(turn), {}};
    for (int e = 0; e < EVENTS - 1; ++e) b.events.push_back(std::to_string(upto_of(turn) - 5 + e / 2) + " key a");
    b.events.push_back(std::to_string(upto_of(turn)) + " key enter");
    return b;
  }
  void play(int turn) {
    sent_ns[turn] = Clock::now().time_since_epoch().count();
    by_seat[turn % SEATS]->send(batch(turn));
  }
  void received(int turn, int seat) {
    const double ms = (Clock::now().time_since_epoch().count() - sent_ns[turn].load()) / 1e6;
    {
      std::lock_guard<std::mutex> l(shared.mutex);
      shared.latencies_ms.push_back(ms);
    }
    ++shared.received;
    if (turn + 1 < TURNS && (turn + 1) % SEATS + 1 == seat) play(turn + 1);
    if (++receipts == TURNS * (SEATS - 1)) ++shared.finished;
  }
};

void Player::start(int port, std::function<void()> then) {
  then_ = std::move(then);
  auto self = shared_from_this();
  beast::get_lowest_layer(ws_).async_connect(
      tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)), [self](beast::error_code ec) {
        if (ec) return void(++self->room_.shared.failed);
        beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
        self->ws_.read_message_max(net::MAX_SERVER_MESSAGE_BYTES);
        self->ws_.async_handshake("127.0.0.1", "/", [self](beast::error_code ec) {
          if (ec) return void(++self->room_.shared.failed);
          self->read();
          self->then_();
        });
      });
}

void Player::read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec) return;
    self->take(beast::buffers_to_string(self->buffer_.data()));
    self->buffer_.consume(self->buffer_.size());
    self->read();
  });
}

void Player::take(const std::string& text) {
  net::Decoded d = net::decode(text, net::MAX_SERVER_MESSAGE_BYTES);
  if (auto* r = std::get_if<net::Room>(&d.message)) {
    room_.code = r->code;
    room_.by_seat[0] = shared_from_this();
    room_.made = true;
    ++room_.shared.ready;
  } else if (auto* j = std::get_if<net::Joined>(&d.message)) {
    seat_ = j->seat;
    room_.by_seat[seat_ - 1] = shared_from_this();
    ++room_.shared.ready;
  } else if (auto* b = std::get_if<net::Batch>(&d.message)) {
    room_.received(int(b->upto / 10) - 1, seat_);
  } else if (auto* f = std::get_if<net::Refused>(&d.message)) {
    std::fprintf(stderr, "refused: %s\n", f->why.c_str());
    ++room_.shared.failed;
  }
}

template <class Pred>
bool wait_for(Pred done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The peer: a WebSocket echo served by Beast on its own thread, its round trips from one client.
std::vector<double> echo_round_trips(int count) {
  asio::io_context ioc;
  tcp::acceptor acceptor(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const int port = acceptor.local_endpoint().port();
  std::thread server([&] {
    tcp::socket s = acceptor.accept();
    websocket::stream<tcp::socket> ws(std::move(s));
    ws.next_layer().set_option(tcp::no_delay(true));
    ws.accept();
    beast::flat_buffer b;
    beast::error_code ec;
    while (!ec) {
      ws.read(b, ec);
      if (!ec) ws.write(b.data(), ec);
      b.consume(b.size());
    }
  });
  asio::io_context cioc;
  websocket::stream<tcp::socket> ws(cioc);
  ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)));
  ws.next_layer().set_option(tcp::no_delay(true));
  ws.handshake("127.0.0.1", "/");
  const std::string msg = net::encode(net::Batch{2, 100, {"95 key a", "95 key a", "96 key a", "96 key a", "97 key a", "100 key enter"}});
  std::vector<double> ms;
  beast::flat_buffer b;
  for (int i = 0; i < count; ++i) {
    const auto t = Clock::now();
    ws.write(asio::buffer(msg));
    ws.read(b);
    b.consume(b.size());
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  ws.close(websocket::close_code::normal);
  server.join();
  return ms;
}

void BM_OnlineRelay(benchmark::State& state) {
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  for (auto _ : state) {
    const fs::path dir = fs::temp_directory_path() / ("vonde_online_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Shared shared;
    std::vector<std::unique_ptr<RoomPlay>> rooms;
    double seconds = 0, rss_empty = 0, rss_full = 0;
    {
      test::ServerProcess server(VONDE_BENCH_SERVER, dir, VONDE_BENCH_REFEREE, [](const char* l) {
        return std::strstr(l, "closed") || std::strstr(l, "refused") || std::strstr(l, "stopped");
      });
      if (server.port == 0) return state.SkipWithError("vonde-server did not start");
      rss_empty = double(rss_kib(server.pid));
      asio::io_context ioc;
      auto work = asio::make_work_guard(ioc);
      std::vector<std::thread> threads;
      for (int i = 0; i < 3; ++i) threads.emplace_back([&] { ioc.run(); });
      // The rooms are made and filled first; then all play at once.
      for (int r = 0; r < ROOMS; ++r) {
        auto room = std::make_unique<RoomPlay>(shared);
        for (int s = 1; s <= SEATS; ++s) room->players.push_back(std::make_shared<Player>(ioc, *room, s));
        rooms.push_back(std::move(room));
      }
      for (auto& room : rooms) {
        RoomPlay* rp = room.get();
        rp->players[0]->start(server.port, [rp] { rp->players[0]->send(net::Create{"Ann", HEADER}); });
        if (!wait_for([&] { return rp->made || shared.failed > 0; }, std::chrono::seconds(10))) break;
        for (int s = 1; s < SEATS; ++s)
          rp->players[s]->start(server.port, [rp, s] { rp->players[s]->send(net::Join{rp->code, "P" + std::to_string(s)}); });
      }
      const bool seated = wait_for([&] { return shared.ready == ROOMS * SEATS || shared.failed > 0; }, std::chrono::seconds(60));
      const auto t0 = Clock::now();
      if (seated) {
        for (auto& room : rooms) room->play(0);
        wait_for([&] { return shared.finished == ROOMS || shared.failed > 0; }, std::chrono::seconds(300));
      }
      seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      rss_full = double(rss_kib(server.pid));
      for (auto& room : rooms)
        for (auto& p : room->players) p->close();
      work.reset();
      ioc.stop();
      for (std::thread& t : threads) t.join();
      for (auto& room : rooms) room->by_seat.clear();
      rooms.clear();  // the players' sockets go before their io_context
    }
    fs::remove_all(dir);
    const std::vector<double> echo = echo_round_trips(5000);
    const double p99 = percentile(shared.latencies_ms, 0.99), echo_p99 = percentile(echo, 0.99);
    state.SetIterationTime(seconds);
    state.counters["rooms_lost"] = ROOMS - shared.finished;
    state.counters["failures"] = shared.failed.load();
    state.counters["batches_relayed_per_s"] = double(shared.received) / seconds;
    state.counters["events_relayed_per_s"] = double(shared.received) * EVENTS / seconds;
    state.counters["p50_ms"] = percentile(shared.latencies_ms, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = percentile(shared.latencies_ms, 1.0);
    state.counters["echo_p99_ms"] = echo_p99;
    state.counters["p99_over_echo_p99"] = echo_p99 > 0 ? p99 / echo_p99 : 0;
    state.counters["server_MiB_per_room"] = (rss_full - rss_empty) / 1024.0 / ROOMS;
  }
}
BENCHMARK(BM_OnlineRelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vonde
