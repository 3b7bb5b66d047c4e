// The relay server on loopback, its referees played by a small stand-in (fake_referee.cpp): rooms
// and seats, batches checked before they are relayed, the room's files, bad input, and a server
// killed and started again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <regex>
#include <thread>

#include "net/message.h"
#include "platform/recording.h"
#include "server/secret.h"
#include "server/server.h"
#include "tests/server/certificate.h"
#include "tests/server/server_process.h"
#include "tests/server/ws_client.h"
#include "tests/test_support.h"

namespace vonde::test {
namespace {

using namespace std::chrono_literals;

const std::string HEADER = "vonde recording 1\nversion " VONDE_VERSION "\nseed 7\noptions --players 3\nargs\nevents\n";
const std::string HEADER2 = std::regex_replace(HEADER, std::regex("--players 3"), "--players 2");

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_folder("server");
    start();
  }
  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void start() {
    server::Options o;
    o.dir = dir_.string();
    o.game = FAKE_REFEREE;
    o.stats_seconds = stats_seconds_;
    o.idle_seconds = idle_seconds_;
    o.log = [this](const std::string& l) {
      std::lock_guard<std::mutex> g(log_mutex_);
      log_ += l + "\n";
    };
    server_ = std::make_unique<server::Server>(o);
    port_ = server_->start();
    ASSERT_GT(port_, 0) << server_->error();
  }
  std::string log() {
    std::lock_guard<std::mutex> g(log_mutex_);
    return log_;
  }

  struct Player {
    std::unique_ptr<WsClient> ws;
    int seat = 0;
    std::string secret;
  };
  // A room of `count` players (the host first), each seen into its seat.
  std::vector<Player> room(int count, std::string& code, const std::string& header = HEADER) {
    std::vector<Player> ps;
    ps.push_back({std::make_unique<WsClient>(port_), 0, ""});
    EXPECT_TRUE(ps[0].ws->send(net::Create{"Ann", header}));
    auto r = ps[0].ws->next<net::Room>();
    EXPECT_TRUE(r);
    if (!r) return ps;
    code = r->code;
    ps[0].seat = r->seat, ps[0].secret = r->secret;
    const char* names[] = {"Bob", "Cyd", "Dee"};
    for (int i = 1; i < count; ++i) {
      ps.push_back({std::make_unique<WsClient>(port_), 0, ""});
      EXPECT_TRUE(ps[i].ws->send(net::Join{code, names[i - 1]}));
      auto j = ps[i].ws->next<net::Joined>();
      EXPECT_TRUE(j);
      if (j) ps[i].seat = j->seat, ps[i].secret = j->secret;
    }
    return ps;
  }
  // A watcher of the room, once it is in; nullptr when it is not let in.
  std::unique_ptr<WsClient> watch_room(const std::string& code) {
    auto w = std::make_unique<WsClient>(port_);
    if (!w->send(net::Watch{code}) || !w->next<net::Joined>()) return nullptr;
    return w;
  }
  // Why the server refused what `c` sent last.
  static std::string refused(WsClient& c) {
    auto r = c.next<net::Refused>();
    return r ? r->why : std::string("(nothing)");
  }
  std::string room_file(const std::string& code) {
    return slurp(dir_ / (code + ".rec"));
  }

  fs::path dir_;
  int port_ = 0;
  int stats_seconds_ = 0;
  int idle_seconds_ = 300;
  std::unique_ptr<server::Server> server_;
  std::mutex log_mutex_;
  std::string log_;
};

TEST_F(ServerTest, SeatsAreGivenInTurnAndEachSecretIsItsOwn) {
  std::string code;
  auto ps = room(4, code);
  ASSERT_EQ(ps.size(), 4u);
  EXPECT_TRUE(net::valid_code(code));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ps[i].seat, i + 1);
    EXPECT_TRUE(net::valid_secret(ps[i].secret));
    for (int k = 0; k < i; ++k) EXPECT_NE(ps[i].secret, ps[k].secret);
  }
  // A fifth is refused, and so is a room that does not exist; both connections stay open.
  WsClient fifth(port_);
  ASSERT_TRUE(fifth.send(net::Join{code, "Eve"}));
  EXPECT_EQ(fifth.next<net::Refused>()->why, "full");
  ASSERT_TRUE(fifth.send(net::Join{code == "AAAAAA" ? "BBBBBB" : "AAAAAA", "Eve"}));
  EXPECT_EQ(fifth.next<net::Refused>()->why, "no such room");
  ASSERT_TRUE(fifth.send(net::Ping{}));
  EXPECT_TRUE(fifth.next<net::Pong>());
  // A newcomer sees who sits where; the secrets are kept as digests only, and never logged.
  WsClient watcher(port_);
  ASSERT_TRUE(watcher.send(net::Watch{code}));
  auto j = watcher.next<net::Joined>();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->header, HEADER);
  const std::vector<net::SeatInfo> seats = {{1, "Ann", "here"}, {2, "Bob", "here"}, {3, "Cyd", "here"}, {4, "Dee", "here"}};
  EXPECT_EQ(j->seats, seats);
  const std::string kept = slurp(dir_ / (code + ".seats"));
  EXPECT_NE(kept.find(server::digest_hex(server::digest_of(ps[1].secret))), std::string::npos) << kept;
  for (const Player& p : ps) {
    EXPECT_EQ(kept.find(p.secret), std::string::npos);
    EXPECT_EQ(log().find(p.secret), std::string::npos);
  }
  EXPECT_NE(log().find("room " + code + " created by Ann"), std::string::npos) << log();
  EXPECT_NE(log().find("room " + code + " seat 4 joined by Dee"), std::string::npos) << log();
}

TEST_F(ServerTest, AJoinWithoutACodeGoesToTheOneRoomOpen) {
  auto codeless = [this](const char* name) {
    auto c = std::make_unique<WsClient>(port_);
    EXPECT_TRUE(c->send(net::Join{"", name}));
    return c;
  };
  auto first = codeless("Eve");
  EXPECT_EQ(refused(*first), "give the room's code: no room here takes a player without one");
  std::string a, b;
  auto ann = room(1, a);
  auto bob = codeless("Bob");
  auto j = bob->next<net::Joined>();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->code, a);
  EXPECT_EQ(j->seat, 2);
  auto other = room(1, b);
  auto cyd = codeless("Cyd");
  EXPECT_EQ(refused(*cyd), "give the room's code: 2 rooms here take players");
  // A room whose host has gone takes nobody without its code.
  other.clear();
  for (int i = 0; i < 200 && log().find("room " + b + " seat 1 left") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(cyd->send(net::Join{"", "Cyd"}));
  EXPECT_EQ(cyd->next<net::Joined>()->seat, 3);
  auto dee = codeless("Dee");
  EXPECT_EQ(dee->next<net::Joined>()->seat, 4);
  // Nor does a full one.
  auto eve = codeless("Eve");
  EXPECT_EQ(refused(*eve), "give the room's code: no room here takes a player without one");
  ASSERT_TRUE(eve->send(net::Ping{}));
  EXPECT_TRUE(eve->next<net::Pong>());
}

TEST_F(ServerTest, ABatchIsCheckedThenRelayedToTheOthersAndKept) {
  std::string code;
  auto ps = room(3, code);
  ASSERT_EQ(ps.size(), 3u);
  auto watching = watch_room(code);
  ASSERT_TRUE(watching);
  WsClient& watcher = *watching;
  const net::Batch first{1, 12, {"5 key a", "12 key enter"}};
  ASSERT_TRUE(ps[0].ws->send(first));
  for (WsClient* other : {ps[1].ws.get(), ps[2].ws.get(), &watcher}) {
    auto b = other->next<net::Batch>();
    ASSERT_TRUE(b);
    EXPECT_EQ(net::encode(*b), net::encode(first));
  }
  // The turn is seat 2's now: seat 1 is refused, seat 2 is taken; nobody gets their own back.
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 20, {}}));
  EXPECT_EQ(ps[0].ws->next<net::Refused>()->why, "not your turn");
  ASSERT_TRUE(ps[1].ws->send(net::Batch{2, 30, {"30 key c"}}));  // a computer plays a step, then seat 3
  EXPECT_EQ(ps[0].ws->next<net::Batch>()->upto, 30u);
  ASSERT_TRUE(ps[2].ws->send(net::Batch{3, 40, {"40 key enter"}}));
  EXPECT_EQ(ps[0].ws->next<net::Batch>()->upto, 40u);
  EXPECT_EQ(ps[2].ws->next<net::Batch>(300ms)->upto, 30u);
  EXPECT_FALSE(ps[2].ws->next<net::Batch>(300ms)) << "its own batch came back";
  // The room's file is the recording the referee made, the computer's event included.
  Recording r;
  std::string error;
  std::istringstream in(room_file(code));
  ASSERT_TRUE(parse_recording(in, "room", r, error)) << error << "\n" << room_file(code);
  std::vector<std::string> lines;
  for (const RecordedLine& l : r.lines) lines.push_back(line_text(l).substr(0, line_text(l).size() - 1));
  std::vector<std::string> want = {"0 round 1 cbf29ce484222325", "5 key a", "12 key enter", "12 turn 1",
                                   "30 key c", "31 key x", "31 turn 2", "40 key enter", "40 turn 3"};
  ASSERT_EQ(lines.size(), want.size() + 1);
  EXPECT_EQ(lines.back().rfind("40 round 2 ", 0), 0u) << lines.back();
  want.push_back(lines.back());
  EXPECT_EQ(lines, want);
  // A newcomer gets every line so far.
  WsClient late(port_);
  ASSERT_TRUE(late.send(net::Watch{code}));
  EXPECT_EQ(late.next<net::Joined>()->lines, want);
}

TEST_F(ServerTest, BadInputClosesOnlyItsOwnConnection) {
  std::string code;
  auto ps = room(2, code);
  ASSERT_EQ(ps.size(), 2u);
  const std::string s = ps[1].secret, other_secret = std::string(31, '0') + (s.back() == '1' ? "2" : "1");
  struct Case {
    const char* name;
    std::function<void(WsClient&)> send;
    std::string closed;   // the close reason, or empty: the connection stays open
    std::string refused;  // when it stays open: the refusal
  };
  auto text = [](std::string t) { return [t](WsClient& c) { c.send_text(t); }; };
  const Case cases[] = {
      {"malformed", text(R"({"v":1,"t":"join","code":5})"), "malformed message", ""},
      {"not JSON", text("hello"), "not a JSON object", ""},
      {"binary frame", [](WsClient& c) { c.send_text(R"({"v":1,"t":"ping"})", true); }, "not a JSON object", ""},
      {"unknown type", text(R"({"v":1,"t":"teleport"})"), "unknown type", ""},
      {"a server's type", text(R"({"v":1,"t":"pong"})"), "unknown type", ""},
      {"wrong version", text(R"({"v":2,"t":"ping"})"), "other protocol version", ""},
      {"over 64 KiB", text(R"({"v":1,"t":"ping","pad":")" + std::string(65536, 'x') + "\"}"), "message over 64 KiB", ""},
      {"flood", [](WsClient& c) { for (int i = 0; i < 260; ++i) c.send(net::Ping{}); }, "flood", ""},
      {"wrong secret", [&](WsClient& c) { c.send(net::Rejoin{code, 2, other_secret}); }, "wrong secret", ""},
      {"a free seat's secret", [&](WsClient& c) { c.send(net::Rejoin{code, 3, s}); }, "wrong secret", ""},
      {"a batch before joining", [](WsClient& c) { c.send(net::Batch{1, 100, {}}); }, "not your seat", ""},
      {"another seat's batch", [&](WsClient& c) { c.send(net::Watch{code}), c.send(net::Batch{1, 100, {}}); },
       "not your seat", ""},
      {"out of turn", [&](WsClient& c) { c.send(net::Rejoin{code, 2, s}), c.send(net::Batch{2, 1000000, {}}); }, "",
       "not your turn"},
      {"steps going down", [&](WsClient& c) { c.send(net::Rejoin{code, 2, s}), c.send(net::Batch{2, 1000000, {"7 key a", "6 key b"}}); },
       "", "steps going down"},
      {"an event past upto", [&](WsClient& c) { c.send(net::Rejoin{code, 2, s}), c.send(net::Batch{2, 1000000, {"1000001 key a"}}); },
       "", "an event after upto"},
  };
  uint64_t upto = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WsClient bad(port_);
    ASSERT_TRUE(bad.connected());
    c.send(bad);
    if (!c.closed.empty()) {
      EXPECT_TRUE(bad.wait_closed());
      EXPECT_EQ(bad.close_reason(), c.closed);
    } else {
      auto r = bad.next<net::Refused>();
      ASSERT_TRUE(r);
      EXPECT_EQ(r->why, c.refused);
      ASSERT_TRUE(bad.send(net::Ping{}));
      EXPECT_TRUE(bad.next<net::Pong>()) << "the connection stays open";
      // It took seat 2 over: its player comes back.
      ps[1].ws = std::make_unique<WsClient>(port_);
      ASSERT_TRUE(ps[1].ws->send(net::Rejoin{code, 2, s}));
      ASSERT_TRUE(ps[1].ws->next<net::Joined>());
    }
    // The game of the others goes on.
    upto += 10;
    ASSERT_TRUE(ps[0].ws->send(net::Batch{1, upto, {std::to_string(upto) + " key a"}}));
    auto relayed = ps[1].ws->next<net::Batch>();
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->upto, upto);
  }
  EXPECT_NE(log().find("closed: flood"), std::string::npos);
  EXPECT_NE(log().find("room " + code + " seat 2: a wrong secret"), std::string::npos);
}

TEST_F(ServerTest, APlayerWhoLeavesComesBackToTheSameSeatCaughtUp) {
  std::string code;
  auto ps = room(2, code);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].ws->next<net::Seats>()->seats[1], (net::SeatInfo{2, "Bob", "here"}));
  ps[1].ws->drop();
  EXPECT_EQ(ps[0].ws->next<net::Seats>()->seats[1], (net::SeatInfo{2, "Bob", "gone"}));
  // The seat is not there for the taking, but its secret brings its player back.
  WsClient eve(port_);
  ASSERT_TRUE(eve.send(net::Join{code, "Eve"}));
  EXPECT_EQ(eve.next<net::Joined>()->seat, 3);
  EXPECT_EQ(ps[0].ws->next<net::Seats>()->seats[2], (net::SeatInfo{3, "Eve", "here"}));
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 9, {"9 key enter"}}));
  ASSERT_TRUE(eve.next<net::Batch>());
  WsClient bob(port_);
  ASSERT_TRUE(bob.send(net::Rejoin{code, 2, ps[1].secret}));
  auto j = bob.next<net::Joined>();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->seat, 2);
  EXPECT_EQ(j->lines, (std::vector<std::string>{"0 round 1 cbf29ce484222325", "9 key enter", "9 turn 1"}));
  auto here = ps[0].ws->next<net::Seats>();
  ASSERT_TRUE(here);
  EXPECT_EQ(here->seats[1].state, "here");
  // Its turn: the batch is taken and relayed.
  ASSERT_TRUE(bob.send(net::Batch{2, 20, {"20 key enter"}}));
  EXPECT_EQ(ps[0].ws->next<net::Batch>()->upto, 20u);
  EXPECT_NE(log().find("room " + code + " seat 2 left: Bob"), std::string::npos) << log();
  EXPECT_NE(log().find("room " + code + " seat 2 returned: Bob"), std::string::npos) << log();
}

// In play, a player present may give the seat of one who has gone to the computer: the server
// takes it as that seat's batch of one line where the game next waits for the seat, and relays
// it to everyone. A player back before then keeps the seat; one back while it is taken, or
// after, watches.
TEST_F(ServerTest, AGoneSeatIsHandedToTheComputerWhereTheGameWaitsForIt) {
  std::string code;
  auto ps = room(3, code);
  ASSERT_EQ(ps.size(), 3u);
  auto watching = watch_room(code);
  ASSERT_TRUE(watching);
  WsClient& watcher = *watching;
  auto step = [&](int seat, uint64_t upto, const std::string& what) {
    ASSERT_TRUE(ps[seat - 1].ws->send(net::Batch{seat, upto, {std::to_string(upto) + " " + what}}));
    auto b = watcher.next<net::Batch>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->upto, upto);
  };
  // What `c` sent before is with the room once its ping is answered (the room takes messages in
  // the order they come).
  auto settled = [](WsClient& c) { return c.send(net::Ping{}) && c.next<net::Pong>(); };
  const std::string cyd = ps[2].secret;
  auto cyd_goes = [&] {
    ps[2].ws->drop();
    auto s = watcher.next<net::Seats>();
    return s && s->seats[2].state == "gone";
  };
  auto cyd_back = [&] {
    auto c = std::make_unique<WsClient>(port_);
    auto j = c->send(net::Rejoin{code, 3, cyd}) ? c->next<net::Joined>() : std::nullopt;
    return std::make_pair(std::move(c), j ? j->seat : -1);
  };
  // Before play it is the lobby's: only the host gives seats there.
  ASSERT_TRUE(ps[1].ws->send(net::SeatTo{3, "adept"}));
  EXPECT_EQ(refused(*ps[1].ws), "only the host hands seats");
  step(1, 10, "key enter");  // in play: seat 2's turn
  // A seat nobody took is still the host's to give to the computer (its set-up screen's message
  // may come after the first turn), but no longer to remove.
  ASSERT_TRUE(ps[0].ws->send(net::SeatTo{4, "adept"}));
  auto late = watcher.next<net::Seats>();
  ASSERT_TRUE(late);
  ASSERT_EQ(late->seats.size(), 4u);
  EXPECT_EQ(late->seats[3], (net::SeatInfo{4, "adept", "computer"}));
  ASSERT_TRUE(cyd_goes());
  const struct {
    WsClient* from;
    int seat;
    const char* to;
    const char* why;
  } refusals[] = {
      {ps[0].ws.get(), 2, "adept", "that seat is held"},
      {ps[0].ws.get(), 3, "removed", "the game has begun"},
      {ps[0].ws.get(), 4, "novice", "the computer plays that seat"},
      {&watcher, 3, "adept", "only a player hands seats"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(std::to_string(c.seat) + " " + c.to);
    ASSERT_TRUE(c.from->send(net::SeatTo{c.seat, c.to}));
    EXPECT_EQ(refused(*c.from), c.why);
  }
  // Nobody gives the line in a batch of their own.
  ASSERT_TRUE(ps[1].ws->send(net::Batch{2, 15, {"15 handed 3 adept"}}));
  EXPECT_EQ(refused(*ps[1].ws), "a hand-over is the server's");

  // Asked in seat 2's turn, it waits for seat 3's; its player comes back first and keeps it.
  ASSERT_TRUE(ps[1].ws->send(net::SeatTo{3, "novice"}));
  ASSERT_TRUE(settled(*ps[1].ws));
  int seat = 0;
  std::tie(ps[2].ws, seat) = cyd_back();
  EXPECT_EQ(seat, 3);
  step(2, 20, "key enter");
  EXPECT_FALSE(watcher.next<net::Batch>(300ms)) << "a hand-over came for a seat held again";
  step(3, 30, "key enter");
  ASSERT_TRUE(cyd_goes());

  // Gone again and asked for once more (twice): the line comes at seat 3's next turn, once.
  // Back while the game takes it: watching.
  ASSERT_TRUE(ps[0].ws->send(net::SeatTo{3, "master"}));
  ASSERT_TRUE(settled(*ps[0].ws));
  ASSERT_TRUE(ps[1].ws->send(net::SeatTo{3, "novice"}));
  ASSERT_TRUE(settled(*ps[1].ws));
  step(1, 40, "key enter");
  ASSERT_TRUE(ps[1].ws->send(net::Batch{2, 50, {"50 key enter"}}));
  auto b = watcher.next<net::Batch>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->upto, 50u);
  auto [meanwhile, seat_meanwhile] = cyd_back();
  EXPECT_EQ(seat_meanwhile, 0);
  const std::string handed = net::encode(net::Batch{3, 51, {"51 handed 3 master"}});
  b = watcher.next<net::Batch>();
  ASSERT_TRUE(b);
  EXPECT_EQ(net::encode(*b), handed);
  auto seats = watcher.next<net::Seats>();
  ASSERT_TRUE(seats);
  EXPECT_EQ(seats->seats[2], (net::SeatInfo{3, "Cyd", "computer"}));
  EXPECT_FALSE(watcher.next<net::Batch>(300ms)) << "a second hand-over";
  // The players have it too, after what they were relayed before.
  for (WsClient* c : {ps[0].ws.get(), ps[1].ws.get()}) {
    do b = c->next<net::Batch>();
    while (b && b->upto < 51);
    ASSERT_TRUE(b);
    EXPECT_EQ(net::encode(*b), handed);
  }
  ASSERT_TRUE(ps[0].ws->send(net::SeatTo{3, "adept"}));
  EXPECT_EQ(refused(*ps[0].ws), "the computer plays that seat");
  // The computer played its turn; seat 1's comes.
  step(1, 60, "key enter");
  // Cyd back once more: watching, with no seat and no secret.
  WsClient back(port_);
  ASSERT_TRUE(back.send(net::Rejoin{code, 3, cyd}));
  auto j = back.next<net::Joined>();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->seat, 0);
  EXPECT_EQ(j->secret, "");
  const std::string file = room_file(code);
  EXPECT_NE(file.find("\n51 handed 3 master\n52 key x\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("handed 3 novice"), std::string::npos) << file;
  // Once the game is over, nothing is handed.
  step(2, 70, "key q");
  ASSERT_TRUE(ps[0].ws->send(net::SeatTo{3, "adept"}));
  EXPECT_EQ(refused(*ps[0].ws), "the game is over");
  EXPECT_NE(log().find("room " + code + " seat 3: the hand-over is dropped, its player is back"), std::string::npos)
      << log();
  EXPECT_NE(log().find("room " + code + " seat 3 handed to the computer: Cyd"), std::string::npos) << log();
  EXPECT_LT(log().find("room " + code + " seat 3 is the computer's: Cyd watches"),
            log().find("room " + code + " seat 3 handed to the computer: Cyd"))
      << "back while the game took the line: " << log();
}

TEST_F(ServerTest, AMachineWhoseHashDiffersIsTold) {
  std::string code;
  auto ps = room(2, code, HEADER2);
  ASSERT_EQ(ps.size(), 2u);
  // Told before the referee got there, and after.
  ASSERT_TRUE(ps[1].ws->send(net::Hash{2, "00000000000000aa"}));
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 5, {"5 key enter"}}));
  ASSERT_TRUE(ps[1].ws->next<net::Batch>());
  ASSERT_TRUE(ps[1].ws->send(net::Batch{2, 8, {"8 key enter"}}));
  ASSERT_TRUE(ps[0].ws->next<net::Batch>());
  auto d = ps[1].ws->next<net::Desync>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->round, 2);
  EXPECT_TRUE(net::valid_hash(d->expected));
  ASSERT_TRUE(ps[0].ws->send(net::Hash{2, d->expected}));
  ASSERT_TRUE(ps[0].ws->send(net::Hash{1, "0123456789abcdef"}));
  auto d1 = ps[0].ws->next<net::Desync>();
  ASSERT_TRUE(d1);
  EXPECT_EQ(d1->round, 1) << "the right hash of round 2 is not told";
}

TEST_F(ServerTest, AFinishedGameLeavesMemoryButIsStillHandedOut) {
  std::string code;
  auto ps = room(2, code);
  ASSERT_EQ(ps.size(), 2u);
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 5, {"5 key q"}}));
  ASSERT_TRUE(ps[1].ws->next<net::Batch>());
  EXPECT_EQ(server_->rooms(), 1u);
  for (Player& p : ps) p.ws->drop();
  for (int i = 0; i < 100 && server_->rooms() > 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(server_->rooms(), 0u);
  EXPECT_NE(log().find("room " + code + " ended"), std::string::npos) << log();
  // Read again from its files when asked for: the whole game, but no seat to take.
  WsClient watcher(port_);
  ASSERT_TRUE(watcher.send(net::Watch{code}));
  auto j = watcher.next<net::Joined>();
  ASSERT_TRUE(j);
  ASSERT_FALSE(j->lines.empty());
  EXPECT_EQ(j->lines.back().rfind("5 end exit 0 ", 0), 0u) << j->lines.back();
  ASSERT_TRUE(watcher.send(net::Join{code, "Eve"}));
  EXPECT_EQ(watcher.next<net::Refused>()->why, "the game is over");
  EXPECT_EQ(server_->rooms(), 1u);
}

// Each line of the room's file begins as one of these, in this order, and nothing else is there.
void expect_lines_begin(const std::string& file, const std::vector<std::string>& starts) {
  std::istringstream in(file.substr(file.find("\nevents\n") + 8));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), starts.size()) << file;
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
}

// The referee is killed while it checks a batch: a new one is brought to where the game stood
// from the room's files, the batch is answered, and nothing is lost or relayed twice.
TEST_F(ServerTest, ARefereeKilledWhileItChecksIsStartedAgain) {
  std::string code;
  auto ps = room(2, code, HEADER2);
  ASSERT_EQ(ps.size(), 2u);
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 10, {"4 key a", "10 key enter"}}));
  ASSERT_TRUE(ps[1].ws->next<net::Batch>());
  const auto before = children_running(getpid(), FAKE_REFEREE);
  ASSERT_EQ(before.size(), 1u);
  // Held still, it is given the next batch but cannot answer.
  ASSERT_EQ(kill(before[0], SIGSTOP), 0);
  ASSERT_TRUE(ps[1].ws->send(net::Batch{2, 20, {"20 key enter"}}));
  EXPECT_FALSE(ps[0].ws->next<net::Batch>(300ms));
  ASSERT_EQ(kill(before[0], SIGKILL), 0);
  auto b = ps[0].ws->next<net::Batch>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->upto, 20u);
  const auto after = children_running(getpid(), FAKE_REFEREE);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], before[0]);
  // The new one knows whose turn it is, and the game goes on to its end.
  ASSERT_TRUE(ps[1].ws->send(net::Batch{2, 25, {}}));
  EXPECT_EQ(ps[1].ws->next<net::Refused>()->why, "not your turn");
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 30, {"30 key q"}}));
  EXPECT_EQ(ps[1].ws->next<net::Batch>()->upto, 30u);
  EXPECT_FALSE(ps[0].ws->next<net::Batch>(300ms)) << "a batch relayed twice";
  expect_lines_begin(room_file(code), {"0 round 1 ", "4 key a", "10 key enter", "10 turn 1", "20 key enter",
                                       "20 turn 2", "20 round 2 ", "30 key q", "30 end exit 0 "});
  EXPECT_NE(log().find("room " + code + " its referee stopped: started again from the room's files"),
            std::string::npos) << log();
}

// A batch that kills its referee every time it is checked: after three deaths in a minute that
// room's game stops, its players are told, and another room goes on.
TEST_F(ServerTest, ARefereeThatKeepsDyingStopsOnlyItsRoom) {
  std::string code, other;
  auto ps = room(2, code, HEADER2);
  auto qs = room(2, other, HEADER2);
  ASSERT_EQ(ps.size() + qs.size(), 4u);
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 5, {"5 key a"}}));
  ASSERT_TRUE(ps[1].ws->next<net::Batch>());
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 9, {"9 key !"}}));
  const std::string why = "the room's game has stopped: its referee failed 3 times in a minute";
  for (Player& p : ps) {
    auto r = p.ws->next<net::Refused>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->why, why);
  }
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 12, {"12 key a"}}));
  EXPECT_EQ(ps[0].ws->next<net::Refused>()->why, why);
  ASSERT_TRUE(qs[0].ws->send(net::Batch{1, 5, {"5 key enter"}}));
  auto b = qs[1].ws->next<net::Batch>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->upto, 5u);
  // What was taken stays, once; what killed it never got in.
  expect_lines_begin(room_file(code), {"0 round 1 ", "5 key a"});
  const std::string said = log();
  EXPECT_NE(said.find("room " + code + " " + why), std::string::npos) << said;
  EXPECT_EQ(said.find("room " + other + " its referee"), std::string::npos) << said;
}

// A room nobody is in leaves memory after a while, and its referee goes; asked for again, it is
// read back from its files and the game goes on, its seats' secrets as they were.
TEST_F(ServerTest, ARoomLeftIdleLeavesMemoryAndComesBackWhenAskedFor) {
  server_.reset();
  idle_seconds_ = 1;
  start();
  std::string code;
  auto ps = room(2, code, HEADER2);
  ASSERT_EQ(ps.size(), 2u);
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 10, {"10 key enter"}}));
  ASSERT_TRUE(ps[1].ws->next<net::Batch>());
  // One connection keeps it.
  ps[0].ws->drop();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(server_->rooms(), 1u);
  ps[1].ws->drop();
  for (int i = 0; i < 150 && server_->rooms() > 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(server_->rooms(), 0u);
  EXPECT_TRUE(children_running(getpid(), FAKE_REFEREE).empty());
  EXPECT_NE(log().find("room " + code + " put away: nobody for 1 s"), std::string::npos) << log();
  WsClient bob(port_), ann(port_);
  ASSERT_TRUE(bob.send(net::Rejoin{code, 2, ps[1].secret}));
  auto j = bob.next<net::Joined>();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->lines, (std::vector<std::string>{"0 round 1 cbf29ce484222325", "10 key enter", "10 turn 1"}));
  EXPECT_EQ(j->seats[0].state, "gone");
  ASSERT_TRUE(ann.send(net::Rejoin{code, 1, ps[0].secret}));
  ASSERT_TRUE(ann.next<net::Joined>());
  EXPECT_EQ(server_->rooms(), 1u);
  // Its referee was brought to where the game stood.
  ASSERT_TRUE(ann.send(net::Batch{1, 15, {}}));
  EXPECT_EQ(ann.next<net::Refused>()->why, "not your turn");
  ASSERT_TRUE(bob.send(net::Batch{2, 20, {"20 key enter"}}));
  auto b = ann.next<net::Batch>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->upto, 20u);
  EXPECT_NE(log().find("room " + code + " read back from its files"), std::string::npos) << log();
}

// A server stopped between a batch and its lines (the batch is written first): started again, its
// referee makes the lines the file lacks, and they are added.
TEST_F(ServerTest, ARoomFileCutBeforeABatchsLinesGetsThemBack) {
  std::string code;
  auto ps = room(2, code, HEADER2);
  ASSERT_EQ(ps.size(), 2u);
  ASSERT_TRUE(ps[0].ws->send(net::Batch{1, 10, {"10 key enter"}}));
  ASSERT_TRUE(ps[1].ws->next<net::Batch>());
  ASSERT_TRUE(ps[1].ws->send(net::Batch{2, 20, {"20 key a"}}));
  ASSERT_TRUE(ps[0].ws->next<net::Batch>());
  ps.clear();
  server_.reset();
  const std::string whole = room_file(code);
  const size_t cut = whole.find("20 key a\n");
  ASSERT_NE(cut, std::string::npos) << whole;
  std::ofstream(dir_ / (code + ".rec"), std::ios::trunc) << whole.substr(0, cut);
  start();
  auto watcher = watch_room(code);
  ASSERT_TRUE(watcher);
  for (int i = 0; i < 100 && room_file(code) != whole; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(room_file(code), whole);
}

TEST_F(ServerTest, AHeaderTheRefereeRefusesIsTold) {
  WsClient host(port_);
  ASSERT_TRUE(host.send(net::Create{"Ann", "vonde recording 1\nargs\n"}));
  ASSERT_TRUE(host.next<net::Room>());
  auto r = host.next<net::Refused>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->why, "the room's game cannot start: header: no seed");
}

TEST_F(ServerTest, TheStatsLineComesAsOften) {
  server_.reset();
  stats_seconds_ = 1;
  start();
  WsClient c(port_);
  ASSERT_TRUE(c.send(net::Ping{}));
  ASSERT_TRUE(c.next<net::Pong>());
  for (int i = 0; i < 40 && log().find("stats:") == std::string::npos; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(std::regex_search(log(), std::regex(R"(stats: 0 rooms, 1 connections, [0-9.]+ messages/s)"))) << log();
}

TEST_F(ServerTest, OnlySlashIsServed) {
  WsClient wrong(port_, "/rooms");
  EXPECT_FALSE(wrong.connected());
  WsClient right(port_, "/");
  EXPECT_TRUE(right.connected());
}

// --- TLS, with a certificate made for the test

TEST_F(ServerTest, WithACertificateEveryConnectionIsTls) {
  const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "cert.key").string();
  if (!make_certificate(dir_, "cert", "127.0.0.1")) GTEST_SKIP() << "no openssl command";
  server_.reset();
  server::Options o;
  o.dir = (dir_ / "rooms").string();
  o.game = FAKE_REFEREE;
  o.cert = cert, o.key = key;
  server_ = std::make_unique<server::Server>(o);
  port_ = server_->start();
  ASSERT_GT(port_, 0) << server_->error();
  namespace ssl = boost::asio::ssl;
  ssl::context trusting(ssl::context::tls_client);
  trusting.load_verify_file(cert);
  trusting.set_verify_mode(ssl::verify_peer);
  trusting.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
  TlsWsClient host(port_, trusting), guest(port_, trusting);
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(host.send(net::Create{"Ann", HEADER}));
  auto r = host.next<net::Room>();
  ASSERT_TRUE(r);
  ASSERT_TRUE(guest.send(net::Join{r->code, "Bob"}));
  ASSERT_TRUE(guest.next<net::Joined>());
  ASSERT_TRUE(host.send(net::Batch{1, 5, {"5 key enter"}}));
  EXPECT_EQ(guest.next<net::Batch>()->upto, 5u);
  // A client that does not know the certificate is turned away, and so is one without TLS.
  ssl::context other(ssl::context::tls_client);
  other.set_verify_mode(ssl::verify_peer);
  EXPECT_FALSE(TlsWsClient(port_, other).connected());
  EXPECT_FALSE(WsClient(port_).connected());
  // The wrong files stop the start with a word.
  server::Options bad = o;
  bad.key = cert;
  server::Server wrong(bad);
  EXPECT_EQ(wrong.start(), -1);
  EXPECT_NE(wrong.error().find("TLS"), std::string::npos) << wrong.error();
}

// --- the server as its own program, killed and started again

TEST(ServerProcessTest, AServerKilledCarriesOnEveryRoomFromItsFiles) {
  const fs::path dir = fresh_folder("server_kill");
  std::string codes[2];
  std::string secrets[2][2];
  {
    ServerProcess first(VONDE_SERVER_EXE, dir, FAKE_REFEREE);
    ASSERT_GT(first.port, 0);
    std::vector<std::unique_ptr<WsClient>> clients;
    for (int room = 0; room < 2; ++room) {
      auto host = std::make_unique<WsClient>(first.port);
      auto guest = std::make_unique<WsClient>(first.port);
      ASSERT_TRUE(host->send(net::Create{"Ann", HEADER2}));
      auto r = host->next<net::Room>();
      ASSERT_TRUE(r);
      codes[room] = r->code, secrets[room][0] = r->secret;
      ASSERT_TRUE(guest->send(net::Join{r->code, "Bob"}));
      secrets[room][1] = guest->next<net::Joined>()->secret;
      // Room 0 is left in seat 2's turn, room 1 in seat 1's.
      ASSERT_TRUE(host->send(net::Batch{1, 10, {"4 key a", "10 key enter"}}));
      ASSERT_TRUE(guest->next<net::Batch>());
      if (room == 1) {
        ASSERT_TRUE(guest->send(net::Batch{2, 20, {"20 key enter"}}));
        ASSERT_TRUE(host->next<net::Batch>());
      }
      clients.push_back(std::move(host)), clients.push_back(std::move(guest));
    }
    first.kill_now();
  }
  ServerProcess again(VONDE_SERVER_EXE, dir, FAKE_REFEREE);
  ASSERT_GT(again.port, 0);
  for (int room = 0; room < 2; ++room) {
    SCOPED_TRACE(codes[room]);
    WsClient host(again.port), guest(again.port);
    ASSERT_TRUE(host.send(net::Rejoin{codes[room], 1, secrets[room][0]}));
    auto j = host.next<net::Joined>();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->seats[0], (net::SeatInfo{1, "Ann", "here"}));
    EXPECT_EQ(j->seats[1], (net::SeatInfo{2, "Bob", "gone"}));
    EXPECT_EQ(j->lines.size(), room == 0 ? 4u : 7u);  // room 1 is in its second round
    ASSERT_TRUE(guest.send(net::Rejoin{codes[room], 2, secrets[room][1]}));
    ASSERT_TRUE(guest.next<net::Joined>());
    // The referee was brought to where the game stood: it knows whose turn it is.
    WsClient& wrong = room == 0 ? host : guest;
    WsClient& right = room == 0 ? guest : host;
    const int seat = room == 0 ? 2 : 1;
    ASSERT_TRUE(wrong.send(net::Batch{3 - seat, 30, {}}));
    EXPECT_EQ(wrong.next<net::Refused>()->why, "not your turn");
    ASSERT_TRUE(right.send(net::Batch{seat, 30, {"30 key enter"}}));
    auto b = wrong.next<net::Batch>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->upto, 30u);
  }
  again.kill_now();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

TEST(ServerSecrets, CodesAndSecretsAreWellFormedAndDoNotRepeat) {
  std::set<std::string> codes, secrets;
  for (int i = 0; i < 1000; ++i) {
    const std::string c = server::new_room_code(), s = server::new_secret();
    EXPECT_TRUE(net::valid_code(c)) << c;
    EXPECT_TRUE(net::valid_secret(s)) << s;
    codes.insert(c), secrets.insert(s);
  }
  EXPECT_GT(codes.size(), 990u);  // 26^6 codes: a few repeats in a thousand are possible, not more
  EXPECT_EQ(secrets.size(), 1000u);
  server::Digest d = server::digest_of("x"), back{};
  ASSERT_TRUE(server::digest_from_hex(server::digest_hex(d), back));
  EXPECT_TRUE(server::same_digest(d, back));
  EXPECT_FALSE(server::same_digest(d, server::digest_of("y")));
}


// --- with the game's own referee

TEST(ServerWithTheGame, ADuelPlayedThroughTheServerIsKeptAsTheGameRecordsIt) {
  const fs::path dir = fresh_folder("server_game");
  std::string log;
  std::mutex log_mutex;
  server::Options o;
  o.dir = dir.string();
  o.game = VONDE_EXE;
  o.log = [&](const std::string& l) {
    std::lock_guard<std::mutex> g(log_mutex);
    log += l + "\n";
  };
  server::Server s(o);
  const int port = s.start();
  ASSERT_GT(port, 0) << s.error();
  // A recorded duel of two people: each turn's events go as one batch from its seat.
  const std::string golden = slurp(std::string(VONDE_SOURCE_DIR) + "/tests/golden/replays/duel_to_victory.rec");
  const size_t events_at = golden.find("\nevents\n") + 8;
  std::istringstream lines(golden.substr(events_at));
  WsClient host(port), guest(port);
  ASSERT_TRUE(host.send(net::Create{"Ann", golden.substr(0, events_at)}));
  auto r = host.next<net::Room>();
  ASSERT_TRUE(r);
  ASSERT_TRUE(guest.send(net::Join{r->code, "Bob"}));
  ASSERT_EQ(guest.next<net::Joined>()->seat, 2);
  // Each step's events go as one batch from the seat the game listens to: the seat of the last
  // batch taken, else the other one.
  WsClient* at[2] = {&host, &guest};
  int seat = 1, batches = 0, refused = 0;
  std::map<uint64_t, std::vector<std::string>> by_step;
  for (std::string l; std::getline(lines, l);) {
    std::istringstream w(l);
    uint64_t step = 0;
    std::string kind;
    w >> step >> kind;
    if (kind != "turn" && kind != "round" && kind != "end") by_step[step].push_back(l);
  }
  for (const auto& [step, events] : by_step) {
    bool taken = false;
    for (int tries = 0; tries < 2 && !taken; ++tries) {
      ASSERT_TRUE(at[seat - 1]->send(net::Batch{seat, step, events}));
      // Either the sender hears it refused or the other one gets it.
      bool answered = false;
      for (int wait = 0; wait < 4000 && !answered; ++wait) {
        if (auto reply = at[seat - 1]->next_text(5ms); reply && reply->find("\"refused\"") != std::string::npos) {
          ++refused;
          seat = 3 - seat;
          answered = true;
        } else if (auto got = at[2 - seat]->next_text(5ms); got && got->find("\"batch\"") != std::string::npos) {
          EXPECT_EQ(net::encode(std::get<net::Batch>(net::decode(*got).message)), net::encode(net::Batch{seat, step, events}));
          answered = taken = true;
          ++batches;
        }
      }
      ASSERT_TRUE(answered) << "step " << step << ": no answer\n" << log;
    }
    ASSERT_TRUE(taken) << "step " << step << " taken from neither seat\n" << log;
  }
  // The room's file is the game's own recording, to its end line.
  std::string kept;
  for (int i = 0; i < 200 && kept != golden; ++i) {
    std::this_thread::sleep_for(50ms);
    kept = slurp(dir / (r->code + ".rec"));
  }
  EXPECT_EQ(kept, golden);
  s.stop();
  EXPECT_NE(log.find("room " + r->code + " ended"), std::string::npos) << log;
  EXPECT_EQ(batches, int(by_step.size()));
  EXPECT_GT(refused, 40) << "the seats took turns";
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}
}  // namespace
}  // namespace vonde::test
