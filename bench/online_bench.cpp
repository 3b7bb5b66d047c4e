// The relay server under load: one vonde-server on loopback holding N rooms of four simulated
// players, every room playing a recorded four-player game at full speed. The recording is split
// into the batches each seat's machine sends (an event's step at once, an empty batch every few
// idle steps in charge, the rest when the charge ends), and every room's referee is the game
// itself (`vonde --referee`), as in real play.
//
// Full speed: a room's next batch goes as soon as the one before has reached the room's three
// others (the next seat could not play on earlier; the same seat could, but then one room alone
// would fill the server's queues), and no connection sends more than one message in 8 ms, as a
// player's machine paces them (the server closes a connection at 200 a second). Each machine also sends its hash at every new round.
//
// Measured: events and batches relayed a second, the time from a batch sent to its receipt by
// each other player (50th, 99th percentile, worst), the memory of the server and its referees
// per room (resident, and proportional: the referees share the program's pages), rooms lost (a
// player refused or closed, a room unfinished in time, or a room file that is not the recording
// played). The peer in the same run: the round trip of a plain WebSocket echo through Beast on
// this machine.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_game.h"
#include "core/seats.h"
#include "net/message.h"
#include "program/online.h"
#include "tests/server/server_process.h"

namespace vonde {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int SEATS = 4;
constexpr auto SEND_GAP = std::chrono::milliseconds(8);  // as a player's machine paces them
constexpr auto PLAY_LIMIT = std::chrono::seconds(600);

const char GAME[] = VONDE_BENCH_SOURCE_DIR "/tests/golden/replays/four_casting_most_spells.rec";

// The recorded game as the room plays it: each batch, the round hashes due with it, and the
// room file it must leave.
struct Play {
  std::string header;  // up to and including "events"
  std::vector<net::Batch> batches;
  std::vector<std::vector<net::Hash>> hashes;  // the rounds begun up to each batch's end
  std::string room_file;                       // header and lines, without the end
  size_t events = 0;
};

// A file's bytes; empty when it cannot be read.
std::string whole_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Play split_game() {
  Play play;
  const std::string text = whole_file(GAME);
  play.header = text.substr(0, text.find("\nevents\n") + 8);
  Recording rec;
  std::string error;
  std::istringstream parse(text);
  if (!parse_recording(parse, GAME, rec, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  // The seat the game listens to at each idle step, from a replay of the recording.
  std::vector<int> seat_at;
  SessionSetup setup;
  setup.mode = SessionSetup::REPLAY;
  setup.replay = rec;
  setup.replay_file = GAME;
  setup.header = rec.header;
  set_console_aside(true);
  run_game(std::move(setup), nullptr, [&seat_at](HeadlessBackend& b) {
    b.on_idle = [&seat_at, &b] {
      if (seat_at.size() <= b.idle_steps) seat_at.resize(b.idle_steps + 1, 0);
      seat_at[b.idle_steps] = listening_seat();
    };
  });
  set_console_aside(false);

  std::map<uint64_t, std::vector<std::string>> events_at;
  std::map<uint64_t, std::vector<net::Hash>> rounds_at;
  play.room_file = play.header;
  uint64_t last = 0;
  for (const RecordedLine& l : rec.lines) {
    if (l.kind == RecordedLine::END) break;
    play.room_file += line_text(l);
    last = std::max(last, l.step);
    if (l.kind == RecordedLine::EVENT) events_at[l.step].push_back(without_newline(line_text(l)));
    if (l.kind == RecordedLine::ROUND) rounds_at[l.step].push_back(net::Hash{l.number, hash_text(l.hash)});
  }
  // Each machine's batches, as it sends them while the game listens to its seat.
  std::array<uint64_t, SEATS + 1> sent_upto{};
  int in_charge = 0;
  auto send = [&](int seat, uint64_t upto, std::vector<std::string> events) {
    play.events += events.size();
    play.batches.push_back(net::Batch{seat, upto, std::move(events)});
    sent_upto[seat] = upto;
  };
  for (uint64_t n = 1; n <= last; ++n) {
    const int seat = n < seat_at.size() ? seat_at[n] : 0;
    if (in_charge && seat != in_charge && sent_upto[in_charge] < n - 1) send(in_charge, n - 1, {});
    in_charge = seat;
    auto e = events_at.find(n);
    if (seat == 0) {
      if (e != events_at.end()) std::fprintf(stderr, "%s: events at step %llu, nobody's\n", GAME, (unsigned long long)n);
      continue;
    }
    if (e != events_at.end()) send(seat, n, e->second);
    else if (n >= sent_upto[seat] + BATCH_EVERY_STEPS) send(seat, n, {});
  }
  if (in_charge && sent_upto[in_charge] < last) send(in_charge, last, {});
  uint64_t from = 0;
  for (const net::Batch& b : play.batches) {
    play.hashes.emplace_back();
    for (auto r = rounds_at.lower_bound(from); r != rounds_at.end() && r->first <= b.upto; ++r)
      play.hashes.back().insert(play.hashes.back().end(), r->second.begin(), r->second.end());
    from = b.upto + 1;
  }
  return play;
}

const Play& the_play() {
  static const Play play = split_game();
  return play;
}

struct Memory {
  double rss_kib = 0, pss_kib = 0;
  double server_pss_kib = 0;  // the server's own part
};

double status_kib(const std::string& file, const char* field) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field)));
  return 0;
}

// A process and its children (the referees).
Memory memory_of(pid_t pid) {
  Memory m;
  auto add = [&m](const std::string& p) {
    m.rss_kib += status_kib(p + "/status", "VmRSS:");
    m.pss_kib += status_kib(p + "/smaps_rollup", "Pss:");
  };
  add("/proc/" + std::to_string(pid));
  m.server_pss_kib = m.pss_kib;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    std::ifstream in(e.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == pid) add(e.path().string());
  }
  return m;
}

struct Load {
  std::atomic<int> ready{0}, finished{0}, failed{0};
  std::atomic<uint64_t> events_received{0}, batches_received{0};
};

class Player;

struct RoomPlay {
  const Play& play;
  Load& load;
  std::string code;
  std::vector<std::shared_ptr<Player>> players;
  std::array<Player*, SEATS> at_seat{};  // as the server seated them
  std::atomic<bool> made{false};          // the host has its room's code
  std::atomic<size_t> next{0};      // the batch in flight
  std::atomic<int> receipts{0};     // of that batch
  std::atomic<int64_t> sent_ns{0};  // when it went
  std::vector<float> latency_ms;
  std::atomic<size_t> latencies{0};
  std::atomic<bool> failed{false};
  RoomPlay(const Play& p, Load& l) : play(p), load(l), latency_ms(p.batches.size() * (SEATS - 1)) {}
  void send_next();
  void received(int seat, const net::Batch& b);
  void fail(const std::string& why) {
    if (failed.exchange(true)) return;
    ++load.failed;
    std::fprintf(stderr, "room %s: %s\n", code.c_str(), why.c_str());
  }
};

// One simulated player's machine: a connection, its messages sent in order and paced.
class Player : public std::enable_shared_from_this<Player> {
 public:
  Player(asio::io_context& ioc, RoomPlay& room)
      : ws_(asio::make_strand(ioc)), timer_(ws_.get_executor()), room_(room) {}

  void start(int port, net::Message first) {
    auto self = shared_from_this();
    beast::get_lowest_layer(ws_).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)), [self, first](beast::error_code ec) {
          if (ec) return self->room_.fail("connect: " + ec.message());
          beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
          self->ws_.read_message_max(net::MAX_SERVER_MESSAGE_BYTES);
          self->ws_.async_handshake("127.0.0.1", "/", [self, first](beast::error_code ec) {
            if (ec) return self->room_.fail("handshake: " + ec.message());
            self->read();
            self->send(first);
          });
        });
  }
  // `on_sent` runs as the message goes out.
  void send(const net::Message& m, std::function<void()> on_sent = {}) {
    auto text = std::make_shared<std::string>(net::encode(m));
    asio::post(ws_.get_executor(), [self = shared_from_this(), text, on_sent = std::move(on_sent)] {
      self->out_.push_back({text, on_sent});
      if (self->out_.size() == 1) self->write();
    });
  }
  void hashes(size_t batch) {
    for (const net::Hash& h : room_.play.hashes[batch]) send(h);
  }
  void close() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      self->timer_.cancel();
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
  }

 private:
  void write() {
    const auto now = Clock::now();
    if (now < last_write_ + SEND_GAP) {
      timer_.expires_at(last_write_ + SEND_GAP);
      timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec) self->write();
      });
      return;
    }
    last_write_ = now;
    if (out_.front().on_sent) out_.front().on_sent();
    ws_.async_write(asio::buffer(*out_.front().text), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->out_.pop_front();
      if (ec) return;
      if (!self->out_.empty()) self->write();
    });
  }
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        if (ec != asio::error::operation_aborted && ec != asio::error::bad_descriptor &&
            self->room_.next < self->room_.play.batches.size())
          self->room_.fail("seat " + std::to_string(self->seat_) + " lost its connection: " + ec.message());
        return;
      }
      self->take(beast::buffers_to_string(self->buffer_.data()));
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }
  void take(const std::string& text) {
    net::Decoded d = net::decode(text, net::MAX_SERVER_MESSAGE_BYTES);
    if (auto* r = std::get_if<net::Room>(&d.message)) {
      room_.code = r->code;
      seated(r->seat);
      room_.made = true;
    } else if (auto* j = std::get_if<net::Joined>(&d.message)) {
      seated(j->seat);
    } else if (auto* b = std::get_if<net::Batch>(&d.message)) {
      room_.received(seat_, *b);
    } else if (auto* f = std::get_if<net::Refused>(&d.message)) {
      room_.fail("refused: " + f->why);
    } else if (auto* s = std::get_if<net::Desync>(&d.message)) {
      room_.fail("desync at round " + std::to_string(s->round));
    }
  }

  void seated(int seat) {
    if (seat < 1 || seat > SEATS || room_.at_seat[seat - 1]) return room_.fail("a seat given twice");
    seat_ = seat;
    room_.at_seat[seat - 1] = this;
    ++room_.load.ready;
  }

  struct Out {
    std::shared_ptr<std::string> text;
    std::function<void()> on_sent;
  };
  websocket::stream<beast::tcp_stream> ws_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::deque<Out> out_;
  Clock::time_point last_write_{};
  RoomPlay& room_;
  int seat_ = 0;
};

void RoomPlay::send_next() {
  const net::Batch& b = play.batches[next];
  Player& p = *at_seat[b.seat - 1];
  p.send(b, [this] { sent_ns = Clock::now().time_since_epoch().count(); });
  p.hashes(next);
}

void RoomPlay::received(int seat, const net::Batch& b) {
  const double ms = double(Clock::now().time_since_epoch().count() - sent_ns.load()) / 1e6;
  if (next >= play.batches.size() || b.upto != play.batches[next].upto)
    return fail("seat " + std::to_string(seat) + " got a batch out of turn");
  if (!b.events.empty()) latency_ms[latencies++] = float(ms);
  load.events_received += b.events.size();
  ++load.batches_received;
  // This machine's game has come to where it plays on; the others' hashes of the batch too.
  if (seat != b.seat) at_seat[seat - 1]->hashes(next);
  if (++receipts < SEATS - 1) return;
  receipts = 0;
  if (++next == play.batches.size()) return void(++load.finished);
  send_next();
}

// Matches lines: the room files of the rooms that finished.
bool room_file_right(const fs::path& dir, const std::string& code, const Play& play) {
  return whole_file(dir / (code + ".rec")) == play.room_file;
}

double percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The peer: a WebSocket echo served by Beast on a thread of its own, round trips from one
// client, each a message of the size of a batch.
std::vector<float> echo_round_trips(int count, const std::string& message) {
  asio::io_context ioc;
  tcp::acceptor acceptor(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const int port = acceptor.local_endpoint().port();
  std::thread server([&] {
    websocket::stream<tcp::socket> ws(acceptor.accept());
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
  std::vector<float> ms;
  beast::flat_buffer b;
  for (int i = 0; i < count; ++i) {
    const auto t = Clock::now();
    ws.write(asio::buffer(message));
    ws.read(b);
    b.consume(b.size());
    ms.push_back(float(std::chrono::duration<double, std::milli>(Clock::now() - t).count()));
  }
  ws.close(websocket::close_code::normal);
  server.join();
  return ms;
}

template <class Pred>
bool wait_until(Pred done, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The programs measured: the build's own, or with range(1) 1 another pair named by
// VONDE_BENCH_PEER_SERVER and VONDE_BENCH_PEER_GAME (an older build, side by side in one run).
struct Programs {
  std::string server, game;
};

std::optional<Programs> programs(int which) {
  if (which == 0) return Programs{VONDE_BENCH_SERVER, VONDE_BENCH_REFEREE};
  const char* server = std::getenv("VONDE_BENCH_PEER_SERVER");
  const char* game = std::getenv("VONDE_BENCH_PEER_GAME");
  if (!server || !game) return std::nullopt;
  return Programs{server, game};
}

void BM_OnlineRelay(benchmark::State& state) {
  const int rooms_wanted = int(state.range(0));
  const std::optional<Programs> run = programs(int(state.range(1)));
  if (!run) return state.SkipWithError("no peer programs: VONDE_BENCH_PEER_SERVER, VONDE_BENCH_PEER_GAME");
  const Play& play = the_play();
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  for (auto _ : state) {
    const fs::path dir = fs::temp_directory_path() / ("vonde_online_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Load load;
    std::vector<std::unique_ptr<RoomPlay>> rooms;
    double seconds = 0;
    Memory empty, seated, played;
    int wrong_files = 0;
    {
      // The server's own words on what went wrong, if anything did.
      test::ServerProcess server(run->server, dir.string(), run->game, [](const char* l) {
        return std::strstr(l, "closed") || std::strstr(l, "refused") || std::strstr(l, "not carried");
      });
      if (server.port == 0) return state.SkipWithError("vonde-server did not start");
      empty = memory_of(server.pid());
      asio::io_context ioc;
      auto work = asio::make_work_guard(ioc);
      std::vector<std::thread> threads;
      for (int i = 0; i < 4; ++i) threads.emplace_back([&] { ioc.run(); });
      for (int r = 0; r < rooms_wanted; ++r) {
        auto room = std::make_unique<RoomPlay>(play, load);
        for (int s = 0; s < SEATS; ++s) room->players.push_back(std::make_shared<Player>(ioc, *room));
        rooms.push_back(std::move(room));
      }
      // Every room made and filled first; then all play at once.
      for (auto& room : rooms) {
        room->players[0]->start(server.port, net::Create{"Ann", play.header});
        // A room that failed here leaves the rest unmade: the run is lost, not played half-seated.
        if (!wait_until([&] { return room->made || load.failed > 0; }, std::chrono::seconds(10)) || load.failed > 0)
          break;
        const char* names[] = {"Bob", "Cyd", "Dee"};
        for (int s = 1; s < SEATS; ++s) room->players[s]->start(server.port, net::Join{room->code, names[s - 1]});
      }
      const bool all_seated = wait_until([&] { return load.ready == rooms_wanted * SEATS || load.failed > 0; },
                                         std::chrono::seconds(60)) &&
                              load.ready == rooms_wanted * SEATS;
      seated = memory_of(server.pid());
      const auto t0 = Clock::now();
      if (all_seated) {
        for (auto& room : rooms) room->send_next();
        wait_until([&] { return load.finished + load.failed >= rooms_wanted; }, PLAY_LIMIT);
      }
      seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      played = memory_of(server.pid());
      for (auto& room : rooms)
        for (auto& p : room->players) p->close();
      work.reset();
      for (std::thread& t : threads) t.join();
      for (auto& room : rooms) room->players.clear();  // their sockets before their io_context
    }
    std::vector<float> latencies;
    int lost = 0;
    for (auto& room : rooms) {
      const bool done = !room->failed && room->next == play.batches.size();
      if (done && !room_file_right(dir, room->code, play)) ++wrong_files;
      if (!done || !room_file_right(dir, room->code, play)) ++lost;
      latencies.insert(latencies.end(), room->latency_ms.begin(), room->latency_ms.begin() + room->latencies);
    }
    rooms.clear();
    fs::remove_all(dir);
    const std::vector<float> echo = echo_round_trips(5000, net::encode(play.batches[play.batches.size() / 2]));
    const double p99 = percentile(latencies, 0.99), echo_p99 = percentile(echo, 0.99);
    state.SetIterationTime(seconds);
    state.counters["rooms_lost"] = lost;
    state.counters["room_files_wrong"] = wrong_files;
    state.counters["batches_a_room"] = double(play.batches.size());
    state.counters["events_relayed_per_s"] = double(load.events_received) / seconds;
    state.counters["batches_relayed_per_s"] = double(load.batches_received) / seconds;
    state.counters["p50_ms"] = percentile(latencies, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = percentile(latencies, 1.0);
    state.counters["echo_p99_ms"] = echo_p99;
    state.counters["p99_over_echo_p99"] = echo_p99 > 0 ? p99 / echo_p99 : 0;
    state.counters["MiB_a_room_rss"] = (played.rss_kib - empty.rss_kib) / 1024.0 / rooms_wanted;
    state.counters["MiB_a_room_pss"] = (played.pss_kib - empty.pss_kib) / 1024.0 / rooms_wanted;
    state.counters["MiB_a_room_server_pss"] = (played.server_pss_kib - empty.server_pss_kib) / 1024.0 / rooms_wanted;
    state.counters["MiB_a_room_pss_seated"] = (seated.pss_kib - empty.pss_kib) / 1024.0 / rooms_wanted;
  }
}
BENCHMARK(BM_OnlineRelay)->Args({50, 0})->Args({500, 0})->Args({500, 1})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vonde
