#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "creatures/catalogue.h"
#include "game_fixture.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/panel.h"

namespace vonde {
namespace {

using test::GameTest;

// Reads the speaker log as the turn loop's landmarks: "pass" (the space's bip), "next P.C"
// (the low beep of "NEXT PIECE" after creature C of player P) and "turn P" ("NEW TURN").
class TurnLoop : public GameTest {
 protected:
  std::vector<std::string> log;
  size_t seen = 0;

  void SetUp() override {
    GameTest::SetUp();
    watch = [this] {
      for (; seen < hb->tones.size(); ++seen) {
        unsigned hz = hb->tones[seen].hz;
        unsigned before = seen ? hb->tones[seen - 1].hz : 0;
        if (hz == 20) log.push_back("next " + std::to_string(curpla) + "." + std::to_string(curmon));
        if (hz == 700) log.push_back("turn " + std::to_string(curpla));
        if (hz == 500 && before != 700) log.push_back("pass");
      }
    };
    then([] { noisy = 1; });  // the first idle step: wizard 0 waits for its first command
  }

  // Puts a creature of `kind` into slot `slot` of player `p` on a free square.
  static void add(int p, int slot, uint8_t kind, uint8_t status) {
    int x = 1 + slot, y = 20 + p;
    create(int8_t(p), int8_t(slot), kind, 1, int8_t(x), int8_t(y));
    mon[p][slot].status = status;
    moncounter[p] = int8_t(std::max<int>(moncounter[p], slot + 1));
  }
};

TEST_F(TurnLoop, LivingPlayersCreaturesWithStatusOneToThreeActInSlotOrder) {
  launch_options().players = 3;
  then([] {
    add(0, 1, KIND_LION, STATUS_SHADE);
    add(0, 2, KIND_LION, STATUS_REAL);
    add(0, 3, KIND_LION, STATUS_ILLUSION);
    add(0, 4, KIND_LION, STATUS_GONE);
    add(0, 5, KIND_LION, STATUS_UNDEAD);
    add(0, 6, KIND_LION, 4);
    add(1, 1, KIND_LION, STATUS_REAL);
    isalive[1] = 0;  // out of the game: none of its creatures move
    add(2, 1, KIND_LION, STATUS_REAL);
    mon[2][0].status = STATUS_SHADE;  // killed this round, still alive until the round ends
  });
  keys(std::string(13, ' '));
  EXPECT_EQ(run(), 99);
  // The round's end buries wizard 2: its death window falls like "NEW TURN" and takes the last
  // key, and player 0, the only one left, has won.
  EXPECT_EQ(log, (std::vector<std::string>{"pass", "next 0.0", "pass", "next 0.2", "pass",
                                           "next 0.3", "pass", "next 0.5", "turn 0", "pass",
                                           "next 2.1", "turn 2", "turn 2"}));
  EXPECT_EQ(isalive[2], 0);
}

// The NEW TURN pause names the player who comes next, in that player's colour, with the view on
// that wizard. A wizard struck down this round is passed over.
TEST_F(TurnLoop, NewTurnNamesTheNextPlayerWithTheViewOnItsWizard) {
  launch_options().players = 3;
  std::vector<std::string> named;
  // The board view, where the board's edge tells its centre, less the pointer's corner.
  auto centre = [] {
    std::string block;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 480; ++x)
        if (std::abs(x - m->x) > 24 || std::abs(y - m->y) > 24) block += char(getpixel(x, y));
    return block;
  };
  std::string at_wizard0, at_pause, at_wizard2;
  auto look = [&](int p) {
    then([&, p] {
      named.push_back(test::text_shown(486, 200, std::string(pname[p]) + "'s turn", pcol[p])
                          ? pname[p]
                          : "?");
    });
  };
  then([&] {
    mon[1][0].status = STATUS_SHADE;
    at_wizard0 = centre();
  });
  key(' ');
  key('x');  // "NEXT PIECE"
  look(2);
  then([&] { at_pause = centre(); });
  key('x');  // "NEW TURN" after player 0
  look(2);
  key('x');  // and after player 1, whose wizard cannot act
  then([&] { at_wizard2 = centre(); });
  key(' ');
  key('x');
  look(0);   // the round's end: the first player standing
  key('x');
  key('x');  // the struck-down wizard's death window
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(named, (std::vector<std::string>{pname[2], pname[2], pname[0]}));
  EXPECT_EQ(at_pause, at_wizard2) << "the view is on the next wizard already";
  EXPECT_NE(at_wizard0, at_wizard2);
}

// F2 switches the sound in the game and says so; it costs the creature nothing.
TEST_F(TurnLoop, F2SwitchesTheSoundAndSaysSo) {
  std::vector<int> sound;
  std::vector<bool> said;
  for (const char* words : {"Sound off (F2)", "Sound on (F2)"}) {
    key(KEY_F2);
    then([&, words] {
      sound.push_back(noisy);
      said.push_back(test::text_shown(486, 300, words, 15));
      EXPECT_EQ(curmon, 0);
      EXPECT_EQ(moves, mon[0][0].mmoves) << "no move spent";
    });
  }
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(sound, (std::vector<int>{0, 1}));  // the fixture starts with the sound on
  EXPECT_EQ(said, (std::vector<bool>{true, true}));
}

TEST_F(TurnLoop, ZeroMovesGoStraightToNextPieceAndSpaceEndsATurnWithMovesLeft) {
  then([] {
    add(0, 1, KIND_LION, STATUS_REAL);
    mon[0][1].mmoves = 0;
  });
  key(' ');
  key('x');
  key('x');
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(log, (std::vector<std::string>{"pass", "next 0.0", "next 0.1", "turn 0"}));
}

TEST_F(TurnLoop, KeysWithoutMeaningAndRefusedCommandsCostNothing) {
  std::vector<int> seen_moves, seen_spelt;
  auto note = [&] {
    seen_moves.push_back(moves);
    seen_spelt.push_back(spelt);
  };
  then([] {
    add(0, 1, KIND_LICH, STATUS_REAL);
    // Books whose last entry is used: casting it does nothing and asks for nothing.
    mon[0][0].spellnum = 2;
    mon[0][0].spells[0] = 99;
    mon[0][0].spells[1] = 0;
    mon[0][1].spellnum = 1;
    mon[0][1].spells[0] = 0;
  });
  then(note);
  for (char k : std::string("z5Xf")) {  // "f" without shots shows a notice only
    key(k);
    then(note);
  }
  key('x');  // which waits for a key
  key('s');          // the wizard's book: once a turn
  click(240, 240);   // the highlighted last entry
  key(' ');          // after the spell
  then(note);
  key('s');  // the refusal box, until a key
  key('x');
  then(note);
  key(' ');
  key(' ');
  then(note);  // the Lich's turn: its own spell again
  key('s');
  click(240, 240);
  key(' ');
  then(note);
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(seen_moves, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(seen_spelt, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 0, 1}));
  EXPECT_EQ(log, (std::vector<std::string>{"pass", "next 0.0"}));
  EXPECT_EQ(curmon, 1);
}

// A creature that destroys itself with its own spell (a good sidhe cursing the trees it stands
// in) has no turn left: the next key must not walk it back onto the board.
TEST_F(TurnLoop, ACreatureGoneByItsOwnSpellEndsItsTurn) {
  int moves_after = -1;
  then([] {
    add(0, 1, KIND_LEPRECHAUN, STATUS_REAL);
    mon[0][1].spellnum = 1;
    mon[0][1].spells[0] = 28;  // Curse
    sq[2][20].land = LAND_TREES;
  });
  key(' ');  // the wizard passes
  key('x');  // "NEXT PIECE"
  key('s');
  then([] {
    // The curse slips when its first draw, random(4), is 0.
    for (uint32_t seed = 1;; ++seed) {
      seed_random(seed);
      if (random(4) != 0) {
        seed_random(seed);
        return;
      }
    }
  });
  click(240, 240);  // the only entry
  key(' ');         // aimed at its own square
  key(' ');         // after the spell
  then([&] { moves_after = moves; });
  key('4');  // "NEXT PIECE", or else it would walk one square left
  key(' ');
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(mon[0][1].status, STATUS_GONE);
  EXPECT_EQ(sq[2][20].land, LAND_CRATER);
  EXPECT_EQ(sq[1][20].whatside, NOBODY);
  EXPECT_EQ(sq[2][20].whatside, NOBODY);
  EXPECT_TRUE(test::board_consistent());
  EXPECT_EQ(moves_after, 0);
  // Only the wizard passed; the cursed creature's turn ended by itself. (The curse's own falling
  // tones pass through 20 hertz, the note of "NEXT PIECE".)
  EXPECT_EQ(std::count(log.begin(), log.end(), "pass"), 1);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), "turn 0");
}

TEST_F(TurnLoop, AClickMovesTheViewAndTheNextKeyOnlyBringsItBack) {
  std::vector<int> seen;
  auto note = [&] {
    seen.insert(seen.end(), {curx, cury, int(input().mx), int(input().my)});
  };
  then(note);
  click(240 + 64, 240 - 32);  // two squares right, one up
  then(note);
  click(240 - 32 * 3, 240);
  then(note);
  key(' ');  // lost: only re-centres
  then(note);
  key(' ');
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(seen, (std::vector<int>{4, 4, 240, 240, 6, 3, 240, 240, 3, 3, 240, 240, 4, 4, 240, 240}));
  EXPECT_EQ(log, (std::vector<std::string>{"pass", "next 0.0"}));
}

TEST_F(GameTest, StartUpInItsOrder) {
  bool objects_there = false;
  then([&] {
    objects_there = m.has_value() && s.has_value();
    EXPECT_EQ(curpla, 0);
    EXPECT_EQ(curmon, 0);
    EXPECT_EQ(curx, mon[0][0].x);
    EXPECT_EQ(cury, mon[0][0].y);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(input().mx, 240);
    EXPECT_EQ(input().my, 240);
    // The view around the wizard at (4, 4) keeps the pointer on the board squares in view.
    EXPECT_EQ(input().left, (7 - 4) * 32 + 16);
    EXPECT_EQ(input().right, 464);
    EXPECT_NE(tile[0], nullptr) << "the pictures are loaded";
    EXPECT_EQ(players, 2);
    EXPECT_EQ(strength_history[1][0], mon[1][0].power());
  });
  EXPECT_EQ(run(), 99);
  EXPECT_TRUE(objects_there);
  EXPECT_EQ(printed, "Checking mouse...\nstill doing it\nhow long?\nChecking screen...\n");
  EXPECT_FALSE(m.has_value()) << "gone at the exit";
  EXPECT_FALSE(s.has_value());
  EXPECT_FALSE(input().pointer_shown);
}

TEST_F(GameTest, TheSameSeedGivesTheSameGame) {
  auto wizard_books = [&] {
    std::string b;
    then([&] {
      for (int p = 0; p < 2; ++p) b.append(reinterpret_cast<const char*>(mon[p][0].spells), 25);
    });
    EXPECT_EQ(run(), 99);
    return b;
  };
  std::string first = wizard_books();
  reset_game_state();
  EXPECT_EQ(wizard_books(), first);
}

TEST_F(GameTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
    int players, slide, cheat;
    bool pointer_still;
  } cases[] = {
      {{}, {"Tarsel", "Bellomar", "Quennit", "Dravik"}, 2, 1, 73, false},
      {{"Ann", "-noslide", "Bob"}, {"Ann", "Bob", "Quennit", "Dravik"}, 2, 0, 73, false},
      {{"-nocentre", "-noslide"}, {"Tarsel", "Bellomar", "Quennit", "Dravik"}, 2, 0, 73, true},
      {{"-noslide", "-nocentre"}, {"Tarsel", "Bellomar", "Quennit", "Dravik"}, 2, 0, 73, true},
      {{"-nocentre", "-other"}, {"Tarsel", "Bellomar", "Quennit", "Dravik"}, 2, 1, 73, true},
      {{"-NOSLIDE", "-nocentreX"}, {"Tarsel", "Bellomar", "Quennit", "Dravik"}, 2, 1, 73, false},
      {{"a", "*Zuv*", "c"}, {"a", "*Zuv*", "c", "Dravik"}, 3, 1, 1, false},
      {{"Wilhelmina", "Bartholomew"}, {"Wilhelmi", "Bartholo", "Quennit", "Dravik"}, 2, 1, 73, false},
      {{"p", "q", "r", "s", "t", "*Zuv*"}, {"p", "q", "r", "s"}, 4, 1, 73, false},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::string> names;
    int slide = -1, cheat = -1, count = -1;
    double mx = -1;
    then([&] {
      for (auto& n : pname) names.push_back(n);
      slide = SLIDE;
      cheat = cheetR;
      count = players;
      mx = input().mx;
    });
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(run(c.args), 99) << line;
    EXPECT_EQ(names, c.names) << line;
    EXPECT_EQ(count, c.players) << line;
    EXPECT_EQ(slide, c.slide) << line;
    EXPECT_EQ(cheat, c.cheat) << line;
    // The driver starts the pointer at (320, 240); the turn's re-centring warps it to 240.
    EXPECT_EQ(mx, c.pointer_still ? 320 : 240) << line;
    TearDown();
  }
}

TEST_F(GameTest, QuitAsksForOneMoreKey) {
  bool farewell = false;
  key('Q');
  then([&] {
    // Black everywhere but the line of text and "(press a key)" under it.
    int outside = 0, inside = 0, hint = 0;
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x) {
        bool text = y >= 190 && y < 198 && x >= 240 && x < 240 + 8 * 20;
        bool under = y >= 210 && y < 218 && x >= 268 && x < 268 + 8 * 13;
        (text ? inside : under ? hint : outside) += getpixel(x, y) != 0;
      }
    farewell = inside > 0 && hint > 0 && outside == 0;
  });
  key('x');
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(farewell);
  EXPECT_EQ(tile[0], nullptr) << "the pictures are released";
  EXPECT_FALSE(hb->graphics_open);
  EXPECT_FALSE(m.has_value());
}

TEST_F(GameTest, BangLeavesAtOnceWithTheListing) {
  for (const std::string& ks : {std::string("!"), std::string(" !"), std::string("  !")}) {
    SetUp();
    keys(ks);  // during the commands, at "NEXT PIECE", at "NEW TURN"
    EXPECT_EQ(run(), 0) << ks;
    EXPECT_NE(printed.find("Memory"), std::string::npos) << ks;
    EXPECT_TRUE(events.empty());
    TearDown();
  }
}

TEST_F(GameTest, GraphicsFailureSaysWhyWaitsAndLeavesWithOne) {
  hb->graphics_result = grNotDetected;
  key('x');
  EXPECT_EQ(run(), 1);
  EXPECT_NE(printed.find("Press any key to halt:Graphics error: No graphics display found\n"),
            std::string::npos)
      << printed;
  EXPECT_TRUE(input().keys.empty()) << "the key was waited for";
  EXPECT_EQ(tile[0], nullptr) << "nothing loaded";
}

}  // namespace
}  // namespace vonde
