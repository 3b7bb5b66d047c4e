// Whole online games on loopback: four headless players fed by scripts and the relay server
// (whose referee is the game itself). Each game ends with the final state of every player equal
// to the state of the room's recording replayed: a player killed in its turn and started again,
// and the server killed and started again on its folder, change nothing of that.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/certificate.h"
#include "tests/server/server_process.h"
#include "tests/test_support.h"

namespace vonde::test {
namespace {

using namespace std::chrono_literals;

// A headless player: the program with its own data home (its kept seat) unless given one, its
// output in `out`.
struct Player {
  Child process;
  fs::path out;
  Player(const fs::path& folder, const std::vector<std::string>& args, fs::path home = {}) : out(folder) {
    fs::create_directories(out);
    if (home.empty()) home = out / "home";
    ProgramSetup p;
    p.args = {VONDE_EXE, "--headless", "--out", (out / "run").string(), "--data-dir", VONDE_TEST_DATA_DIR};
    p.args.insert(p.args.end(), args.begin(), args.end());
    p.env = {"XDG_DATA_HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string()};
    p.out = Stream::append((out / "stdout.txt").string());
    p.err = Stream::append((out / "stderr.txt").string());
    process = Child(p);
  }
  // The exit status, or below 0 when it did not end within `limit` (it is then killed).
  int wait(std::chrono::seconds limit) { return process.wait(limit); }
  void kill_now() { process.kill(); }
  std::string final_state() const { return slurp(out / "run" / "final.json"); }
  std::string log() const { return slurp(out / "stderr.txt"); }
};

fs::path script(const fs::path& folder, const std::string& name, const std::vector<std::string>& lines) {
  fs::create_directories(folder);
  std::ofstream f(folder / name);
  for (const std::string& l : lines) f << l << "\n";
  return folder / name;
}

std::vector<std::string> repeated(const std::string& line, int n) { return std::vector<std::string>(size_t(n), line); }

// The host's script: some forty passes (a dozen rounds), then Q until it lands in a creature's
// turn (at a pause it only goes on), which ends the game for everybody after one more key.
std::vector<std::string> host_script() {
  std::vector<std::string> s = repeated("key space", 40);
  for (int i = 0; i < 6; ++i) s.push_back("key Q");
  return s;
}

class OnlineGame : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("vonde_online_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "rooms");
    start_server(0);
    ASSERT_GT(server_->port, 0);
  }
  void TearDown() override {
    players_.clear();
    server_.reset();
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(dir_, ignored);
  }

  void start_server(int port) {
    server_ = std::make_unique<ServerProcess>(VONDE_SERVER_EXE, (dir_ / "rooms").string(), VONDE_EXE,
                                              [said = said_](const char* l) {
                                                std::lock_guard<std::mutex> g(said->mutex);
                                                said->text += l;
                                                return false;
                                              },
                                              port);
  }
  // The server's log so far.
  std::string server_log() const {
    std::lock_guard<std::mutex> g(said_->mutex);
    return said_->text;
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(server_->port) + "/"; }
  // A free port on loopback, for a host's own server (taken again at once by the host).
  int free_port() {
    ServerProcess probe(VONDE_SERVER_EXE, (dir_ / "probe").string(), VONDE_EXE, [](const char*) { return false; });
    return probe.port;
  }

  // The host of a quick game (four players), and the room's code it prints; `where`: the
  // server, --server URL by default.
  // `folder`: its output (the data home is p1's whichever it is).
  std::string start_host(std::vector<std::string> where = {}, const std::string& players = "4",
                         const std::string& folder = "p1") {
    if (where.empty()) where = {"--server", url(), "--host"};
    std::vector<std::string> args = {"--name", "Ann", "--quick", "--players", players, "--board", "10x10",
                                     "--seed", "5", "--script", script(dir_, "host.txt", host_script()).string()};
    args.insert(args.begin(), where.begin(), where.end());
    players_.push_back(std::make_unique<Player>(dir_ / folder, args, dir_ / "p1" / "home"));
    const auto until = std::chrono::steady_clock::now() + 20s;
    std::smatch m;
    while (std::chrono::steady_clock::now() < until) {
      const std::string said = slurp(dir_ / folder / "stdout.txt");
      if (std::regex_search(said, m, std::regex("room ([A-Z]{6})"))) return m[1];
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no room from the host: " << players_.back()->log();
    return "";
  }
  std::vector<std::string> guest_args(const std::string& code, int n, const fs::path& s,
                                      const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = join_.empty() ? std::vector<std::string>{"--server", url(), "--join"}
                                                  : std::vector<std::string>{"--join", join_};
    if (!code.empty()) args.push_back(code);
    args.insert(args.end(), {"--name", "P" + std::to_string(n), "--script", s.string()});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  std::string join_;  // HOST:PORT of a host's own server; empty: the separate server
  // A guest, once it has its seat: the guests take the seats in the order they start.
  void start_guest(const std::string& code, int n, const fs::path& s, const fs::path& home = {},
                   const std::vector<std::string>& extra = {}) {
    players_.push_back(std::make_unique<Player>(dir_ / ("p" + std::to_string(n)), guest_args(code, n, s, extra), home));
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until &&
           slurp(players_.back()->out / "stdout.txt").find("seat " + std::to_string(n) + " of room") == std::string::npos)
      std::this_thread::sleep_for(10ms);
  }

  fs::path passes() { return script(dir_, "passes.txt", repeated("key space", 400)); }
  fs::path room_file(const std::string& code) const { return dir_ / "rooms" / (code + ".rec"); }
  // Whether the text `said` gives holds `what` within 30 s.
  static bool soon(const std::function<std::string()>& said, const std::string& what) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until && said().find(what) == std::string::npos)
      std::this_thread::sleep_for(20ms);
    return said().find(what) != std::string::npos;
  }
  static bool holds_soon(const fs::path& file, const std::string& what) {
    return soon([&] { return slurp(file); }, what);
  }
  // Guests in seats 2 and 4 (with `extra` arguments) pass; seat 3 stops in its second turn (a
  // long wait in its script) and is killed there.
  void seat_3_killed_in_its_turn(const std::string& code, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> stalls = repeated("key space", 4);
    stalls.push_back("wait 600000");
    start_guest(code, 2, passes(), {}, extra);
    start_guest(code, 3, script(dir_, "stalls.txt", stalls));
    start_guest(code, 4, passes(), {}, extra);
    // Its second turn has begun once the room's recording holds its fourth key.
    ASSERT_TRUE(holds_soon(room_file(code), "turn 7\n"));
    std::this_thread::sleep_for(300ms);
    players_[2]->kill_now();
  }

  // Every player ends; the room's recording replayed ends in the state each of them ended in.
  void expect_the_same_end(const std::string& code, const fs::path& rooms = {}) {
    std::vector<std::string> ends;
    for (auto& p : players_) {
      EXPECT_EQ(p->wait(120s), 0) << p->out << ":\n" << p->log();
      ends.push_back(p->final_state());
    }
    const fs::path rec = (rooms.empty() ? dir_ / "rooms" : rooms) / (code + ".rec");
    ASSERT_TRUE(fs::exists(rec)) << rec;
    Player replay(dir_ / "replay", {"--replay", rec.string()});
    EXPECT_EQ(replay.wait(60s), 0) << replay.log();
    const std::string referee = replay.final_state();
    ASSERT_FALSE(referee.empty());
    for (size_t i = 0; i < ends.size(); ++i)
      EXPECT_TRUE(ends[i] == referee) << "player " << i + 1 << " ends otherwise than the room: " << players_[i]->out;
  }

  struct Said {
    std::mutex mutex;
    std::string text;
  };
  std::shared_ptr<Said> said_ = std::make_shared<Said>();
  fs::path dir_;
  std::unique_ptr<ServerProcess> server_;
  std::vector<std::unique_ptr<Player>> players_;
};

TEST_F(OnlineGame, FourPlayersPlayToTheEnd) {
  const std::string code = start_host();
  ASSERT_FALSE(code.empty());
  const fs::path passes = script(dir_, "passes.txt", repeated("key space", 400));
  for (int n = 2; n <= 4; ++n) start_guest(code, n, passes);
  expect_the_same_end(code);
}

// `vonde --host` with its own server inside: a duel joined with --join HOST:PORT and no code,
// the host's server having its one room open. The guest, killed in its turn, comes back with
// the same command.
TEST_F(OnlineGame, AHostWithItsOwnServerPlaysToTheEnd) {
  const int port = free_port();
  ASSERT_GT(port, 0);
  join_ = "127.0.0.1:" + std::to_string(port);
  const std::string code = start_host({"--host", join_}, "2");
  ASSERT_FALSE(code.empty());
  EXPECT_NE(slurp(dir_ / "p1" / "stdout.txt").find("vonde --join " + join_ + "\n"), std::string::npos);
  std::vector<std::string> stalls = repeated("key space", 4);
  stalls.push_back("wait 600000");
  start_guest("", 2, script(dir_, "stalls.txt", stalls));
  const fs::path rooms = dir_ / "p1" / "home" / "vonde" / "rooms";
  holds_soon(rooms / (code + ".rec"), "turn 4\n");
  std::this_thread::sleep_for(300ms);
  players_[1]->kill_now();
  players_[1] = std::make_unique<Player>(dir_ / "p2", guest_args("", 2, script(dir_, "passes.txt", repeated("key space", 400))));
  expect_the_same_end(code, rooms);
  const std::string said = slurp(dir_ / "p2" / "stdout.txt");
  EXPECT_NE(said.find("seat 2 of room " + code), said.rfind("seat 2 of room " + code)) << said;
}

// A seat kept from a join without a code counts while that room's host is there: once that game
// is left, the same command joins the room the host's server has open now.
TEST_F(OnlineGame, AJoinWithoutACodeLeavesAnEarlierGamesSeatBehind) {
  const int port = free_port();
  ASSERT_GT(port, 0);
  join_ = "127.0.0.1:" + std::to_string(port);
  const std::string first = start_host({"--host", join_}, "2");
  ASSERT_FALSE(first.empty());
  start_guest("", 2, script(dir_, "stalls.txt", {"wait 600000"}));
  ASSERT_NE(slurp(dir_ / "p2" / "stdout.txt").find("seat 2 of room " + first), std::string::npos);
  players_[0]->kill_now();
  players_[1]->kill_now();
  ASSERT_TRUE(fs::exists(dir_ / "p1" / "home" / "vonde" / "rooms" / (first + ".rec")));
  const std::string second = start_host({"--host", join_}, "2", "p1-again");
  ASSERT_FALSE(second.empty());
  ASSERT_NE(second, first);
  players_.push_back(std::make_unique<Player>(dir_ / "p2-again", guest_args("", 2, script(dir_, "passes.txt", {"key space"})),
                                              dir_ / "p2" / "home"));
  holds_soon(dir_ / "p2-again" / "stdout.txt", "seat 2 of room");
  const std::string said = slurp(dir_ / "p2-again" / "stdout.txt");
  EXPECT_NE(said.find("seat 2 of room " + second), std::string::npos) << said << players_.back()->log();
}

// `vonde --host --cert FILE --key FILE`: its own server takes TLS, and the others join it at
// the wss:// address it prints, trusting its certificate.
TEST_F(OnlineGame, AHostWithTlsIsJoinedOverWss) {
  ASSERT_TRUE(make_certificate(dir_, "host", "127.0.0.1")) << "no openssl command";
  setenv("SSL_CERT_FILE", (dir_ / "host.pem").c_str(), 1);  // the players' programs trust it
  const int port = free_port();
  ASSERT_GT(port, 0);
  const std::string at = "127.0.0.1:" + std::to_string(port);
  const std::string code = start_host({"--host", at, "--cert", (dir_ / "host.pem").string(), "--key",
                                       (dir_ / "host.key").string()}, "2");
  ASSERT_FALSE(code.empty());
  join_ = "wss://" + at;
  EXPECT_NE(slurp(dir_ / "p1" / "stdout.txt").find("vonde --join " + join_ + "\n"), std::string::npos);
  start_guest("", 2, script(dir_, "passes.txt", repeated("key space", 400)));
  expect_the_same_end(code, dir_ / "p1" / "home" / "vonde" / "rooms");
}

// Without a code, a server that has no one room open says so to the player, in one line.
TEST_F(OnlineGame, AJoinWithoutACodeWhereItIsNeededIsToldWhy) {
  join_ = "127.0.0.1:" + std::to_string(server_->port);
  Player p(dir_ / "p2", guest_args("", 2, script(dir_, "passes.txt", {"key space"})));
  EXPECT_EQ(p.wait(30s), 1);
  EXPECT_EQ(p.log(), "vonde: the server refused: give the room's code: no room here takes a player without one\n");
}

// A host and a guest trying the game on one machine share its data home: each keeps a seat of
// its own, and the guest is not taken for the host coming back.
TEST_F(OnlineGame, TwoPlayersOfOneMachineKeepTheirOwnSeats) {
  const std::string code = start_host({}, "2");
  ASSERT_FALSE(code.empty());
  start_guest(code, 2, script(dir_, "passes.txt", repeated("key space", 400)), dir_ / "p1" / "home");
  EXPECT_NE(slurp(dir_ / "p2" / "stdout.txt").find("seat 2 of room"), std::string::npos)
      << players_.back()->log();
  expect_the_same_end(code);
}

// Seat 3 stops in the middle of its turn (a long wait in its script), is killed there and
// started again with the same command: it comes back to its seat, caught up.
TEST_F(OnlineGame, APlayerKilledInItsTurnComesBack) {
  const std::string code = start_host();
  ASSERT_FALSE(code.empty());
  seat_3_killed_in_its_turn(code);
  EXPECT_EQ(slurp(room_file(code)).find("end "), std::string::npos) << "the game ended before the kill";
  players_[2] = std::make_unique<Player>(dir_ / "p3", guest_args(code, 3, passes()));
  expect_the_same_end(code);
  // Both runs of seat 3 told the seat they had (their output goes to the same file).
  const std::string said = slurp(dir_ / "p3" / "stdout.txt");
  EXPECT_NE(said.find("seat 3 of room"), said.rfind("seat 3 of room")) << said;
}

// Seat 3 is killed in the middle of its turn and stays away: the machines of seats 2 and 4
// (--hand-over) give its seat to the computer once the game has waited for it a while, and the
// game plays to its end on every machine. Started again, seat 3's player watches it there.
TEST_F(OnlineGame, AGonePlayersSeatIsHandedToTheComputer) {
  const std::string code = start_host();
  ASSERT_FALSE(code.empty());
  seat_3_killed_in_its_turn(code, {"--hand-over", "novice"});
  const fs::path rec = room_file(code);
  ASSERT_TRUE(holds_soon(rec, " handed 3 novice\n")) << slurp(rec);
  EXPECT_EQ(slurp(rec).find("end "), std::string::npos) << "the game ended before the hand-over";
  players_[2] = std::make_unique<Player>(dir_ / "p3", guest_args(code, 3, passes()));
  expect_the_same_end(code);
  const std::string file = slurp(rec);
  EXPECT_EQ(file.find(" handed "), file.rfind(" handed ")) << "handed over once";
  EXPECT_NE(slurp(dir_ / "p3" / "stdout.txt").find("the computer plays seat 3 of room " + code + " now: watching"),
            std::string::npos);
}

// Seat 3's machine is held (SIGSTOP) about its second turn while the server is killed and
// started again: the others come back, seat 3 does not, and its seat goes to the computer. Let
// go, that machine finds its seat handed over, starts again from the server's recording as a
// watcher, and ends the game as every other.
TEST_F(OnlineGame, AMachineBackAfterItsSeatWasHandedOverWatches) {
  const std::string code = start_host();
  ASSERT_FALSE(code.empty());
  const std::vector<std::string> hand_over = {"--hand-over", "adept"};
  start_guest(code, 2, passes(), {}, hand_over);
  start_guest(code, 3, passes());
  start_guest(code, 4, passes(), {}, hand_over);
  ASSERT_TRUE(holds_soon(room_file(code), "turn 6\n"));
  players_[2]->process.signal(SIGSTOP);
  const int port = server_->port;
  server_->kill_now(SIGKILL);
  std::this_thread::sleep_for(500ms);
  start_server(port);
  ASSERT_EQ(server_->port, port);
  const fs::path rec = room_file(code);
  ASSERT_TRUE(holds_soon(rec, " handed 3 adept\n")) << slurp(rec);
  players_[2]->process.signal(SIGCONT);
  expect_the_same_end(code);
  EXPECT_NE(players_[2]->log().find("the computer plays seat 3 now: watching the game"), std::string::npos)
      << players_[2]->log();
}

// The server is killed in the middle of the game and started again on its folder and port:
// the players reconnect to their seats and finish the game.
TEST_F(OnlineGame, TheServerKilledAndStartedAgainLosesNothing) {
  const std::string code = start_host();
  ASSERT_FALSE(code.empty());
  for (int n = 2; n <= 4; ++n) start_guest(code, n, passes());
  ASSERT_TRUE(holds_soon(room_file(code), "turn 6\n"));
  const int port = server_->port;
  server_->kill_now(SIGKILL);
  std::this_thread::sleep_for(500ms);
  start_server(port);
  ASSERT_EQ(server_->port, port);
  expect_the_same_end(code);
}

// The room's referee is killed in the middle of the game: the server starts another from the
// room's files, and the game goes on to its end.
TEST_F(OnlineGame, TheRefereeKilledMidGameIsStartedAgain) {
  const std::string code = start_host();
  ASSERT_FALSE(code.empty());
  for (int n = 2; n <= 4; ++n) start_guest(code, n, passes());
  ASSERT_TRUE(holds_soon(room_file(code), "turn 6\n"));
  const auto referees = children_running(server_->pid(), VONDE_EXE);
  ASSERT_EQ(referees.size(), 1u);
  ASSERT_EQ(kill(referees[0], SIGKILL), 0);
  EXPECT_TRUE(soon([&] { return server_log(); }, "room " + code + " its referee stopped: started again")) << server_log();
  expect_the_same_end(code);
}

}  // namespace
}  // namespace vonde::test
