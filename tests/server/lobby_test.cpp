// An online room's set-up screen across machines: a headless host and headless guests, fed by
// scripts, through vonde-server and its real referee on loopback. Who joined reaches every
// game the same way: the final states of the host, the guests and the room file replayed are
// one, and they hold the guests' names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/server/server_process.h"
#include "tests/test_support.h"

namespace vonde::test {
namespace {

using namespace std::chrono_literals;

// A game process with its own data home (where it keeps its seat), its standard error in a log.
ProgramSetup game(const fs::path& dir, const std::string& who, const std::vector<std::string>& args) {
  const fs::path home = dir / (who + "_home");
  fs::create_directories(home);
  ProgramSetup p;
  p.args = {VONDE_EXE, "--headless", "--no-settings", "--data-dir", VONDE_TEST_DATA_DIR,
            "--script", (dir / (who + ".script")).string(), "--out", (dir / who).string()};
  p.args.insert(p.args.end(), args.begin(), args.end());
  p.env = {"XDG_DATA_HOME=" + home.string()};
  p.err = Stream::file((dir / (who + ".log")).string());
  return p;
}

struct Game {
  std::string host;                 // the host's script after the title
  std::vector<std::string> guests;  // each guest's script, in the order they join
  std::vector<std::string> names;   // theirs
};

// Ann hosts three players. Each person passes their wizard's turn (space) and takes the key
// of the pause that ends it and of the next player's "NEW TURN"; in the second round Ann
// quits ("Q" and a key), which every game takes at the same step.
const std::string LOBBY_WAIT = "wait 4000\n";  // time enough for the guests to join
const std::string PLAY = "click 55 420\n";

TEST(Lobby, JoinersNamesReachEveryGameAndAnEmptySeatIsTheComputers) {
  const struct Case {
    const char* what;
    Game game;
    const char* seat3;  // who the room file says plays seat 3's turn
    int colour;         // the first guest's wish (--colour), 0 for none: its wizard's colour
  } cases[] = {
      {"one guest, seat 3 the computer's, seat 4 removed",
       {"click 125 250\nclick 430 50\n" + LOBBY_WAIT + PLAY + "key space\nkey x\nkey x\nkey Q\nkey x\n",
        {"key space\nkey x\nkey x\n"},
        {"Bob"}},
       "computer", 100},
      {"two guests",
       {"click 125 250\n" + LOBBY_WAIT + PLAY + "key space\nkey x\nkey x\nkey Q\nkey x\n",
        {"key space\nkey x\nkey x\n", "key space\nkey x\nkey x\n"},
        {"Bob", "Cy"}},
       "person", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fresh_folder(std::string("lobby") + (c.game.guests.size() == 1 ? "1" : "2"));
    fs::create_directories(dir / "rooms");
    ServerProcess server(VONDE_SERVER_EXE, (dir / "rooms").string(), VONDE_EXE,
                         [](const char*) { return false; });
    ASSERT_GT(server.port, 0);
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.port) + "/";

    write_file(dir / "host.script", "key x\nkey x\n" + c.game.host);
    // Each game is bounded by a minute from its start.
    const auto until = std::chrono::steady_clock::now() + 60s;
    const auto left = [&until] {
      return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
    };
    ProgramSetup hosting = game(dir, "host", {"--server", url, "--host", "--name", "Ann", "--seed", "5", "-noslide"});
    hosting.out.kind = Stream::PIPE;
    Child host(hosting);
    ASSERT_TRUE(host.started());
    const std::regex room_line("room ([A-Z]{6})");
    const std::string said = host.read_output(left(), [&](const std::string& s) { return std::regex_search(s, room_line); });
    std::smatch m;
    const std::string code = std::regex_search(said, m, room_line) ? m[1].str() : "";
    ASSERT_FALSE(code.empty()) << slurp(dir / "host.log");
    std::vector<Child> guests;
    for (size_t g = 0; g < c.game.guests.size(); ++g) {
      const std::string who = "guest" + std::to_string(g + 1);
      write_file(dir / (who + ".script"), c.game.guests[g]);
      std::vector<std::string> args{"--server", url, "--join", code, "--name", c.game.names[g]};
      if (g == 0 && c.colour) args.insert(args.end(), {"--colour", std::to_string(c.colour)});
      guests.emplace_back(game(dir, who, args));
      ASSERT_TRUE(guests.back().started());
    }
    host.read_output(left());  // the rest of what it says, to its end
    EXPECT_EQ(host.wait(left()), 0) << slurp(dir / "host.log");
    for (size_t g = 0; g < guests.size(); ++g)
      EXPECT_EQ(guests[g].wait(left()), 0) << slurp(dir / ("guest" + std::to_string(g + 1) + ".log"));

    // The room file is the server's own game: replayed, it ends where every machine did.
    const fs::path room = dir / "rooms" / (code + ".rec");
    ProgramSetup replay;
    replay.args = {VONDE_EXE, "--headless", "--data-dir", VONDE_TEST_DATA_DIR, "--replay", room.string(),
                   "--out", (dir / "replayed").string()};
    EXPECT_EQ(run_program(replay, 60s), 0);
    const std::string state = slurp(dir / "host" / "final.json");
    ASSERT_FALSE(state.empty());
    for (const std::string& name : c.game.names) EXPECT_NE(state.find("\"" + name + "\""), std::string::npos) << name;
    const nlohmann::json dumped = nlohmann::json::parse(state);
    EXPECT_EQ(dumped["pcol"][1], c.colour ? c.colour : 44) << "the first guest joins seat 2";
    for (size_t g = 0; g < guests.size(); ++g)
      EXPECT_EQ(slurp(dir / ("guest" + std::to_string(g + 1)) / "final.json"), state) << "guest " << g + 1;
    EXPECT_EQ(slurp(dir / "replayed" / "final.json"), state);

    // Seat 3's turn: its events are the computer's where nobody joined it, none of a person's
    // script otherwise (each guest's first key is a space).
    const std::string rec = slurp(room);
    for (const std::string& name : c.game.names)
      EXPECT_TRUE(std::regex_search(rec, std::regex(" joined [23] " + name + "( [0-9]+)?\n"))) << rec;
    const size_t turn3 = rec.find(" turn 3\n"), round1 = rec.find(" round 1 ");
    ASSERT_NE(turn3, std::string::npos) << rec;
    ASSERT_NE(round1, std::string::npos) << rec;
    const std::string seat3 = rec.substr(turn3, round1 - turn3);
    if (std::string(c.seat3) == "computer")
      EXPECT_NE(seat3.find(" press left\n"), std::string::npos) << "the computer casts: " << seat3;
    else
      EXPECT_NE(seat3.find(" key space\n"), std::string::npos) << seat3;
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(dir, ignored);
  }
}

}  // namespace
}  // namespace vonde::test
