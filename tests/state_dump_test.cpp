/*
 * Checks the JSON dump of the whole game state, once on a game freshly set up and once on extreme
 * values written by hand. The first test goes through the registered dumper and looks for the key
 * names, the shape of the arrays and sample values. The second calls the writer directly, parses
 * its text and has the library write it again, which must give the same bytes. Both work on the
 * program's globals, so each begins and ends with reset_game().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "core/game_state.h"
#include "core/random.h"
#include "program/reset.h"
#include "program/setup.h"
#include "program/state_dump.h"
#include "platform/system.h"

namespace vonde {
namespace {

using nlohmann::json;

TEST(StateDump, EveryGlobalUnderItsNameInItsOwnWidth) {
  reset_game();
  seed_random(3);
  LaunchOptions o;
  o.board_w = 12;
  o.board_h = 17;
  createitall(quick_setup(2, o));
  sq[3][15].land = LAND_WALL;
  mon[1][0].alignment = -1;
  alignment[1] = -250;
  // A negative count in a signed byte: a dump that read it as unsigned would give 253.
  kills[0] = int8_t(-3);
  std::strcpy(pname[2], "Zed");
  // The last column of the fifth row, one row more than there are players, so a dump cut to four
  // rows is noticed.
  attack_history[4][49] = -7;
  register_state_dump();

  json j = json::parse(dump_state());
  for (const char* key :
       {"players", "width", "height", "maxmon", "noisy", "balls", "SLIDE", "UD_MONSTERS", "cheetR",
        "isalive", "pcol", "pname", "pstartx", "pstarty", "pgraph", "moncounter", "kills",
        "alignment", "curpla", "curmon", "moves", "curx", "cury", "cursor", "thisturn", "shots",
        "spelt", "strength_history", "tree_history", "attack_history", "luck_history", "sq", "mon"})
    EXPECT_TRUE(j.contains(key)) << key;

  EXPECT_EQ(j["cheetR"], 73);
  EXPECT_EQ(j["curx"], 30);
  EXPECT_EQ(j["width"], 12);
  EXPECT_EQ(j["pcol"], json({35, 44, 61, 57}));
  EXPECT_EQ(j["pstartx"], json({4, 7, 7, 4}));
  EXPECT_EQ(j["pname"][2], "Zed");
  EXPECT_EQ(j["alignment"][1], -250);
  EXPECT_EQ(j["kills"][0], -3);
  EXPECT_EQ(j["attack_history"].size(), 5u);
  EXPECT_EQ(j["attack_history"][4][49], -7);
  // The test never asks for the strengths to be counted: the setup has already filled column 0.
  EXPECT_EQ(j["strength_history"][0][0], mon[0][0].power());
  EXPECT_EQ(j["luck_history"].size(), 5u);

  // The board [x][y] over width x height.
  ASSERT_EQ(j["sq"].size(), 12u);
  ASSERT_EQ(j["sq"][0].size(), 17u);
  EXPECT_EQ(j["sq"][3][15]["land"], LAND_WALL);
  EXPECT_EQ(j["sq"][4][4], json({{"land", 10}, {"whatside", 0}, {"whatmonster", 0}, {"whose", 0}}));

  ASSERT_EQ(j["mon"].size(), 4u);
  ASSERT_EQ(j["mon"][0].size(), 30u);
  const json& w = j["mon"][1][0];
  EXPECT_EQ(w["alignment"], -1);
  EXPECT_EQ(w["id"], 255);
  EXPECT_EQ(w["name"], "Wizard");
  EXPECT_EQ(w["shotmes"], "throws a spell at");
  ASSERT_EQ(w["spells"].size(), 28u);
  EXPECT_EQ(w["spells"][0], 99);
  EXPECT_EQ(w.size(), 22u) << "every field of the record";
  EXPECT_EQ(j["mon"][3][29]["name"], "");
  // Takes the dumper off again, so that it does not outlast this test.
  set_state_dumper(nullptr);
  reset_game();
}

// The dump is written by hand, byte for byte as the JSON library would write it: the
// recordings' round hashes and the golden games rest on those bytes.
TEST(StateDump, IsTheLibrarysOwnCompactFormWithEveryValue) {
  reset_game();
  players = 3;
  width = 4;
  height = 2;
  kills[0] = -1;
  alignment[2] = -32768;
  thisturn = 32767;
  pcol[3] = 255;
  strength_history[1][49] = -7;
  sq[3][1] = {7, NOBODY, 0, 5};
  std::strcpy(pname[0], "Ann");
  std::strcpy(pname[1], "q\"b\\s");  // a quote and a backslash, escaped
  std::memcpy(pname[2], "tab\tEND!", 8);  // a control character, and no terminator
  // The ninth character: the reader has to stop at the end of the field, as no zero stops it.
  pname[2][8] = 'x';
  monster& m = mon[2][29];
  m.alignment = -1;
  m.spells[27] = 200;
  std::strcpy(m.name, "Gn\xC3\xB6me");  // UTF-8 as it is
  std::strcpy(m.atmes, "bad \xFF byte");  // not UTF-8: the library's replacement
  std::memset(m.shotmes, 'z', sizeof m.shotmes);

  const std::string s = state_json();
  // The parser throws on bytes that are not UTF-8, so a raw 0xFF in the text would already fail
  // here.
  const json j = json::parse(s);
  // An indent of -1 is the compact form, and false leaves UTF-8 unescaped. The library keeps an
  // object's keys sorted, so the dump must write its keys in that order too.
  EXPECT_EQ(j.dump(-1, ' ', false, json::error_handler_t::replace), s);
  EXPECT_EQ(j["players"], 3);
  EXPECT_EQ(j["kills"][0], -1);
  EXPECT_EQ(j["alignment"][2], -32768);
  EXPECT_EQ(j["thisturn"], 32767);
  EXPECT_EQ(j["pcol"][3], 255);
  EXPECT_EQ(j["strength_history"][1][49], -7);
  ASSERT_EQ(j["sq"].size(), 4u);
  ASSERT_EQ(j["sq"][3].size(), 2u);
  EXPECT_EQ(j["sq"][3][1], (json{{"land", 7}, {"whatside", 255}, {"whatmonster", 0}, {"whose", 5}}));
  EXPECT_EQ(j["pname"][1], "q\"b\\s");
  EXPECT_EQ(j["pname"][2], "tab\tEND!x");
  EXPECT_EQ(j["pname"][3], "");
  ASSERT_EQ(j["mon"].size(), size_t(PLAYER_SLOTS));
  const json& c = j["mon"][2][29];
  EXPECT_EQ(c["alignment"], -1);
  EXPECT_EQ(c["spells"][27], 200);
  EXPECT_EQ(c["name"], "Gn\xC3\xB6me");
  EXPECT_EQ(c["atmes"], "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(c["shotmes"], std::string(sizeof m.shotmes, 'z'));
  EXPECT_EQ(c.size(), 22u);
  // The same 33 keys the first test looks for by name, so a new global in the dump has to be added
  // to both.
  EXPECT_EQ(j.size(), 33u);
  reset_game();
}

}  // namespace
}  // namespace vonde
