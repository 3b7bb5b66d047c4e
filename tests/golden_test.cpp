// Golden games: seeded scripted games run by the program itself, whose whole final state must
// stay byte for byte what tests/golden holds (laid out a line per field, square and creature). A change that alters one is either meant (bring
// the files up to date with tools/update-golden and say why in the commit) or a mistake.
// With VONDE_UPDATE_GOLDEN set, each test writes its file instead of comparing. The golden
// replays below do the same for recorded games.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "creatures/catalogue.h"
#include "platform/headless.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"
#include "program/reset.h"
#include "program/state_dump.h"
#include "screen/panel.h"
#include "run_exe.h"
#include "screen/pictures.h"
#include "spells/spell_book.h"
#include "game_fixture.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path SOURCE = VONDE_SOURCE_DIR;

struct Golden {
  const char* name;    // tests/golden/NAME.json
  const char* script;  // relative to the source folder
  const char* args;
  int status;          // how the run ends
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

// A duel to its end, four wizards casting whatever their books hold, and a game set up through
// the title and the set-up screen (four players, names, colour, sound, no orbs, own statistics,
// equal books) and played a few rounds.
const Golden GAMES[] = {
    {"duel", "tests/scripts/game_victory.txt", "--quick --players 2 --board 10 --seed 3", 0},
    {"four_wizards", "tests/golden/four_wizards.txt", "--quick --players 4 --board 20 --seed 11", 3},
    {"set_up", "tests/golden/set_up.txt", "--seed 23", 3},
};

using test::slurp;

// The state with one line per field, per board square and per creature (a list of numbers
// stays on its line), so that a change
// shows in a diff as the lines it touches. Keys stay in the dump's own order.
void lines(const json& v, int depth, const std::string& indent, std::string& out) {
  const std::string flat = v.dump(-1, ' ', false, json::error_handler_t::replace);
  const bool rows = v.is_object() || (!v.empty() && v.front().is_structured());
  if (!rows || depth == 3 || flat.size() <= 100) {
    out += flat;
    return;
  }
  const bool object = v.is_object();
  out += object ? "{\n" : "[\n";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += indent + " ";
    if (object) out += json(it.key()).dump() + ": ";
    lines(*it, depth + 1, indent + " ", out);
  }
  out += "\n" + indent + (object ? "}" : "]");
}

std::string readable(const std::string& dump) {
  const json v = json::parse(dump, nullptr, false);
  if (v.is_discarded()) return {};
  std::string out;
  lines(v, 0, "", out);
  return out + "\n";
}

// With VONDE_UPDATE_GOLDEN set, writes `got` as golden file `file`; else compares them.
void compare_or_update(const std::string& name, const std::string& got, const fs::path& file) {
  const char* update = std::getenv("VONDE_UPDATE_GOLDEN");
  if (update && *update) {
    std::ofstream(file, std::ios::binary) << got;
    return;
  }
  const std::string want = slurp(file);
  ASSERT_FALSE(want.empty()) << file << " is missing: run tools/update-golden";
  if (got == want) return;
  // Name what changed rather than print two long lines.
  const json patch = json::diff(json::parse(want, nullptr, false), json::parse(got, nullptr, false));
  std::string shown = patch.dump();
  if (shown.size() > 2000) shown = shown.substr(0, 2000) + " ...";
  ADD_FAILURE() << name << " no longer ends as " << file << " says; the changes: " << shown;
}

fs::path out_folder(const std::string& name) {
  const fs::path out = fs::temp_directory_path() / ("vonde_golden_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(out);
  return out;
}

class GoldenGame : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenGame, EndsInTheStateOnFile) {
  const Golden& g = GetParam();
  const fs::path out = out_folder(g.name);
  std::string output;
  const int status =
      test::run_exe(std::string("--headless --script ") + (SOURCE / g.script).string() + " --out " +
                        out.string() + " " + g.args + " --data-dir " VONDE_TEST_DATA_DIR,
                    output);
  const std::string got = readable(slurp(out / "final.json"));
  fs::remove_all(out);
  EXPECT_EQ(status, g.status) << output;
  ASSERT_FALSE(got.empty()) << "no final state that reads as JSON\n" << output;
  compare_or_update(g.name, got, SOURCE / "tests" / "golden" / (std::string(g.name) + ".json"));
}

INSTANTIATE_TEST_SUITE_P(Games, GoldenGame, ::testing::ValuesIn(GAMES),
                         [](const auto& info) { return std::string(info.param.name); });

// Golden replays: every recording in tests/golden/replays (NAME.rec) replayed by the program,
// which checks it round by round, must end in the state of NAME.json. To bring them up to date
// after a change of play, tools/update-golden replays each without its checks, records it
// again (the same events, this version's header, the hashes of the game as it now plays) and
// writes NAME.json anew.
std::vector<std::string> golden_replays() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(SOURCE / "tests" / "golden" / "replays", ec))
    if (e.path().extension() == ".rec") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, EndsInTheStateOnFile) {
  const std::string& name = GetParam();
  const fs::path rec = SOURCE / "tests" / "golden" / "replays" / (name + ".rec");
  const fs::path out = out_folder("replay_" + name);
  const char* update = std::getenv("VONDE_UPDATE_GOLDEN");
  std::string args = "--headless --replay " + rec.string();
  if (update && *update) {
    // Made by this version: the header says so; the events stay as they are.
    std::string text = slurp(rec);
    const size_t v = text.find("\nversion ");
    ASSERT_NE(v, std::string::npos) << rec;
    text.replace(v + 9, text.find('\n', v + 1) - v - 9, VONDE_VERSION);
    fs::create_directories(out);
    std::ofstream(out / "old.rec", std::ios::binary) << text;
    args = "--headless --replay " + (out / "old.rec").string() + " --no-check --record " + (out / "new.rec").string();
  }
  std::string output;
  const int status = test::run_exe(args + " --out " + out.string() + " --data-dir " VONDE_TEST_DATA_DIR, output);
  const std::string got = readable(slurp(out / "final.json"));
  if (update && *update) fs::copy_file(out / "new.rec", rec, fs::copy_options::overwrite_existing);
  fs::remove_all(out);
  // The replay's status is the recorded game's (5 when it left the recorded path).
  const std::string recorded = slurp(rec);
  const size_t end = recorded.rfind(" end ");
  ASSERT_NE(end, std::string::npos) << rec << " has no end line";
  std::istringstream last(recorded.substr(end + 5));
  std::string how;
  int want_status = -1;
  last >> how >> want_status;
  EXPECT_EQ(status, want_status) << output;
  ASSERT_FALSE(got.empty()) << "no final state that reads as JSON\n" << output;
  compare_or_update(name, got, SOURCE / "tests" / "golden" / "replays" / (name + ".json"));
}

INSTANTIATE_TEST_SUITE_P(Replays, GoldenReplay, ::testing::ValuesIn(golden_replays()),
                         [](const auto& info) { return info.param; });

// The spells cast in a golden replay, replayed in this process with its checks on.
std::set<int> spells_cast(const std::string& name) {
  std::set<int> cast;
  SessionSetup s;
  s.mode = SessionSetup::REPLAY;
  s.replay_file = (SOURCE / "tests" / "golden" / "replays" / (name + ".rec")).string();
  std::string error;
  EXPECT_TRUE(read_recording(s.replay_file, s.replay, error)) << error;
  s.header = s.replay.header;
  use_headless();
  reset_game_state();
  watch_casts([&cast](int spell) { cast.insert(spell); });
  std::string printed;
  EXPECT_NE(test::run_session(std::move(s), printed), REPLAY_LEFT_PATH) << name << ": " << printed;
  watch_casts(nullptr);
  return cast;
}

// Together the golden replays cast every spell a book can hold, the used entry's "nowt", the
// nema's tea and True Sight included, so that each spell's play is guarded by a recorded game.
TEST(GoldenReplays, TogetherCastEverySpell) {
  const std::string old_dir = data_dir();
  set_data_dir(VONDE_TEST_DATA_DIR);
  std::set<int> cast;
  for (const std::string& name : golden_replays()) {
    const std::set<int> one = spells_cast(name);
    cast.insert(one.begin(), one.end());
  }
  release_pictures();
  reset_game_state();
  clear_forced_seed();
  launch_options() = LaunchOptions{};
  set_data_dir(old_dir);
  std::set<int> every{SPELL_USED, SPELL_TEA, SPELL_TRUE_SIGHT};
  for (int n = SPELL_FIREBALL; n <= SPELL_CALL_HYDRA; ++n) every.insert(n);
  std::string missing;
  for (int n : every)
    if (!cast.count(n)) missing += " " + std::to_string(n);
  EXPECT_TRUE(missing.empty()) << "never cast:" << missing << " (tools/spell_games.cpp finds games that cast them)";
  EXPECT_EQ(cast, every);
}

// The game's tables as the player meets them: every kind's name and its four messages, every
// spell's row text and colour in the book (and what an unknown number shows), and the whole
// state after a reset of a game scribbled over. On file in tests/golden/tables.json, so that a
// meant change of a text is one run of tools/update-golden.
TEST(GoldenTables, NamesMessagesSpellRowsAndTheResetStateAreOnFile) {
  json tables;
  json& kinds = tables["kinds"];
  std::vector<int> every_kind{WIZARD};
  for (int k = 1; k <= KINDS; ++k) every_kind.push_back(k);
  for (int k : every_kind) {
    reset_game();
    const monster m = create(0, 1, uint8_t(k), 1, 3, 3);
    kinds.push_back({{"kind", k}, {"name", m.name}, {"atmes", m.atmes}, {"defmes", m.defmes},
                     {"diemes", m.diemes}, {"shotmes", m.shotmes}});
  }
  json& spells = tables["spells"];
  std::vector<int> every_spell{-1, SPELL_USED};
  for (int n = SPELL_FIREBALL; n <= SPELL_CALL_HYDRA + 1; ++n) every_spell.push_back(n);
  for (int n : {SPELL_TEA - 1, int(SPELL_TEA), int(SPELL_TRUE_SIGHT), SPELL_TRUE_SIGHT + 1}) every_spell.push_back(n);
  for (int n : every_spell) {
    uint8_t colour = 201;  // left as it was when the number names no spell
    const std::string text = screenmsgs::spellname(n, &colour);
    spells.push_back({{"spell", n}, {"text", text}, {"colour", colour == 201 ? json() : json(colour)}});
  }
  // Scribble over everything, so that the reset has to put each value back.
  std::memset(sq, 7, sizeof sq);
  std::memset(mon, 7, sizeof mon);
  players = width = height = maxmon = 9;
  noisy = 1;
  balls = 0;
  SLIDE = 0;
  UD_MONSTERS = 1;
  cheetR = 2;
  pcol[0] = 99;
  std::strcpy(pname[1], "abc");
  kills[2] = 4;
  alignment[3] = -40;
  curpla = curmon = moves = 3;
  curx = cury = 4;
  cursor = 5;
  thisturn = 12;
  shots = spelt = 1;
  strength_history[1][2] = tree_history[2][3] = attack_history[4][49] = luck_history[4] = 8;
  reset_game();
  tables["reset"] = json::parse(state_json());
  std::string got;
  lines(tables, 0, "", got);
  compare_or_update("tables", got + "\n", SOURCE / "tests" / "golden" / "tables.json");
}

}  // namespace
}  // namespace vonde
