/*
 * Sets up a two-player game on a board of 12 x 17, plants recognisable values in the global state,
 * and reads them back from the JSON text of dump_state. The dumper must be registered before the
 * dump is asked for, and it is taken out again at the end because it is global, like the game
 * state itself.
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
  // These values are planted after createitall so that the set-up cannot overwrite them. The
  // negative ones show that signs survive: a kill count of -3 must not come out as 253, and -250
  // does not fit in eight bits at all.
  sq[3][15].land = LAND_WALL;
  mon[1][0].alignment = -1;
  alignment[1] = -250;
  kills[0] = int8_t(-3);
  std::strcpy(pname[2], "Zed");
  // The last cell of a table of 5 rows by 50 rounds, so a dump that stops a row or a column early
  // loses it.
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
  EXPECT_EQ(j["strength_history"][0][0], mon[0][0].power());
  EXPECT_EQ(j["luck_history"].size(), 5u);

  // The board [x][y] over width x height.
  ASSERT_EQ(j["sq"].size(), 12u);
  ASSERT_EQ(j["sq"][0].size(), 17u);
  // The indices are x then y: 15 is a valid y here but not a valid x, so a dump with swapped axes
  // could not pass.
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
  // A field added to or dropped from the dumped record changes this count, so the test has to be
  // updated along with it.
  EXPECT_EQ(w.size(), 22u) << "every field of the record";
  EXPECT_EQ(j["mon"][3][29]["name"], "");
  set_state_dumper(nullptr);
  reset_game();
}

}  // namespace
}  // namespace vonde
