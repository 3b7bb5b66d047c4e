// The computer players: they decide only from what a person at the screen could know, they play
// through the game's own input, whole games between them end, and a recording of one replays
// to the same end.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/brain.h"
#include "ai/plan.h"
#include "ai/view.h"
#include "core/random.h"
#include "core/shared.h"
#include "core/seats.h"
#include "game_fixture.h"
#include "platform/input_source.h"
#include "program/arena.h"
#include "program/state_dump.h"
#include "run_exe.h"
#include "spells/spell_book.h"
#include "spells/spell_list.h"

namespace vonde {
namespace {

using test::put_creature;
using test::put_wizard;
namespace fs = std::filesystem;

constexpr Seat STRENGTHS[] = {Seat::NOVICE, Seat::ADEPT, Seat::MASTER};

class ComputerDecides : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_headless();
    reset_game_state();
    seed_random(77);
    players = 2;
    width = height = 15;
    maxmon = 29;
    isalive[0] = isalive[1] = 1;
    test::clear_board();
  }
  void TearDown() override { reset_game_state(); }

  static void orb(int p, int x, int y) {
    sq[x][y].land = LAND_ORB;
    sq[x][y].whose = uint8_t(p);
  }

  // The turn of player 0's creature in `slot`, as the turn loop starts it.
  static void turn_of(int slot) {
    curpla = 0;
    curmon = uint8_t(slot);
    moves = mon[0][slot].mmoves;
    shots = mon[0][slot].mshots;
    spelt = 0;
  }

  static ai::Action decision(Seat strength) {
    ai::View v;
    ai::look(v);
    ai::Memory memory;
    ai::Dice dice(5);
    return ai::decide(v, strength, memory, dice);
  }
};

// Three positions: the wizard's turn, a creature's beside enemies, a flyer's.
struct Position {
  const char* what;
  int slot;  // player 0's creature whose turn it is
  std::vector<uint8_t> book = {};  // the wizard's own, when given
};

void set_position(int which) {
  put_wizard(0, 3, 3);
  sq[3][3].land = LAND_ORB;
  sq[3][3].whose = 0;
  put_wizard(1, 11, 11);
  put_creature(1, KIND_GOLD_DRAGON, 5, 4);  // near player 0's wizard
  put_creature(1, KIND_LION, 9, 9);
  put_creature(0, KIND_LION, 8, 8);  // beside the enemy's
  put_creature(0, KIND_BALD_EAGLE, 6, 6);  // which flies
  (void)which;
}

TEST_F(ComputerDecides, NeverFromIllusionsOtherBooksOrTheGamesDraws) {
  const Position positions[] = {
      {"the wizard", 0},
      {"a lion", 1},
      {"an eagle", 2},
      {"the wizard with terrain, charms and strikes", 0,
       {SPELL_CREATE_WALLS, SPELL_CHARM, SPELL_CREATE_MIRKWOOD, SPELL_TELEPORT, SPELL_CURSE,
        SPELL_BLAST, SPELL_GIFT, SPELL_CREATE_TREES, SPELL_CLONE, SPELL_SHOCKWAVE,
        SPELL_EARTHQUAKE, SPELL_MANA_STORM, SPELL_SWARM, SPELL_BLESS, SPELL_CREATE_FOREST}},
  };
  for (const Position& pos : positions)
    for (Seat strength : STRENGTHS) {
      SetUp();
      set_position(0);
      if (!pos.book.empty()) {
        mon[0][0].spellnum = uint8_t(pos.book.size());
        std::copy(pos.book.begin(), pos.book.end(), mon[0][0].spells);
      }
      turn_of(pos.slot);
      const std::string where = std::string(pos.what) + ", " + seat_name(strength);
      const ai::Action first = decision(strength);
      // The Master has a spell of that book worth casting there.
      if (!pos.book.empty() && strength == Seat::MASTER) {
        EXPECT_EQ(first.kind, ai::Action::CAST) << where;
      }

      // The enemy's dragon and lion: real, then illusions, then real again.
      for (int slot : {1, 2}) {
        mon[1][slot].status = STATUS_ILLUSION;
        EXPECT_EQ(decision(strength), first) << where << ": enemy " << slot << " an illusion";
        mon[1][slot].status = STATUS_REAL;
      }
      // Another book for the enemy wizard.
      for (int i = 0; i < BOOK_ENTRIES; ++i) mon[1][0].spells[i] = uint8_t(1 + (i * 7) % 58);
      EXPECT_EQ(decision(strength), first) << where << ": another enemy book";
      // The game's generator some draws further on.
      for (int i = 0; i < 13; ++i) random_value();
      EXPECT_EQ(decision(strength), first) << where << ": the generator moved on";

      // Deciding draws nothing from the game's generator.
      seed_random(99);
      decision(strength);
      const int after = random_value();
      seed_random(99);
      EXPECT_EQ(random_value(), after) << where;
    }
}

TEST_F(ComputerDecides, StrengthsPlayDifferently) {
  // A wizard two squares off its free orb, a dragon three squares away: the adept and the
  // master go home, step by step.
  put_wizard(0, 5, 5);
  orb(0, 3, 3);
  put_wizard(1, 12, 12);
  put_creature(1, KIND_RED_DRAGON, 8, 5);
  turn_of(0);
  mon[0][0].spellnum = 0;
  for (Seat strength : {Seat::ADEPT, Seat::MASTER}) {
    const ai::Action a = decision(strength);
    EXPECT_EQ(a.kind, ai::Action::WALK) << seat_name(strength);
    EXPECT_EQ(a.key, '7') << seat_name(strength);
  }

  // With only True Sight in its book and a strong creature in view, the master gazes at it; the
  // adept never does.
  SetUp();
  put_wizard(0, 3, 3);
  orb(0, 3, 3);
  put_wizard(1, 12, 12);
  put_creature(1, KIND_GOLD_DRAGON, 6, 5);
  turn_of(0);
  mon[0][0].spellnum = 1;
  mon[0][0].spells[0] = SPELL_TRUE_SIGHT;
  ai::Action a = decision(Seat::MASTER);
  EXPECT_EQ(a.kind, ai::Action::CAST);
  EXPECT_EQ(a.spell, SPELL_TRUE_SIGHT);
  EXPECT_EQ(a.x, 6);
  EXPECT_EQ(a.y, 5);
  EXPECT_NE(decision(Seat::ADEPT).kind, ai::Action::CAST);

  // A gold dragon at a neutral side comes for real one time in eight: the novice asks for it
  // for real, the adept takes the illusion, which always comes.
  mon[0][0].spells[0] = 41;
  a = decision(Seat::NOVICE);
  EXPECT_EQ(a.kind, ai::Action::CAST);
  EXPECT_TRUE(a.real);
  a = decision(Seat::ADEPT);
  EXPECT_EQ(a.kind, ai::Action::CAST);
  EXPECT_FALSE(a.real);

  // Beside an enemy wizard off its orb, every strength strikes it.
  SetUp();
  put_wizard(0, 3, 3);
  orb(0, 3, 3);
  put_wizard(1, 9, 9);
  put_creature(0, KIND_LION, 8, 9);  // left of the wizard
  turn_of(1);
  for (Seat strength : STRENGTHS) {
    a = decision(strength);
    EXPECT_EQ(a.kind, ai::Action::WALK) << seat_name(strength);
    EXPECT_EQ(a.key, '6') << seat_name(strength);
  }
}

// The Master's whole book: each spell where it pays, through the squares the rules accept.
TEST_F(ComputerDecides, TheMasterUsesItsWholeBook) {
  struct Case {
    const char* what;
    uint8_t spell;
    std::function<void()> position;
    std::function<void(const ai::Action&)> check;
  };
  const Case cases[] = {
      {"walls against a lion coming at the wizard, two ways left open", SPELL_CREATE_WALLS,
       [] {
         put_wizard(0, 3, 3);
         put_creature(1, 13, 7, 3);  // a lion
       },
       [](const ai::Action& a) {
         EXPECT_EQ(std::make_pair(int(a.px[0]), int(a.py[0])), std::make_pair(4, 3));
         std::set<std::pair<int, int>> walls;
         for (size_t i = 0; i < a.px.size(); ++i) {
           EXPECT_EQ(std::max(std::abs(a.px[i] - 3), std::abs(a.py[i] - 3)), 1);
           walls.insert({a.px[i], a.py[i]});
         }
         EXPECT_EQ(walls.size(), 6u);
       }},
      {"mirkwood round an enemy wizard off its orb", SPELL_CREATE_MIRKWOOD,
       [] { put_wizard(0, 3, 3); },
       [](const ai::Action& a) {
         for (size_t i = 0; i < a.px.size(); ++i) {
           EXPECT_LE(std::max(std::abs(a.px[i] - 8), std::abs(a.py[i] - 8)), 1);
           EXPECT_LE(range(a.px[i], a.py[i], 3, 3), 6);
         }
       }},
      {"a fireball into the tall grass round an enemy wizard out of its reach", SPELL_FIREBALL,
       [] {
         put_wizard(0, 3, 3);
         for (int x = 6; x <= 10; ++x)
           for (int y = 6; y <= 10; ++y) sq[x][y].land = LAND_GRASS;
       },
       [](const ai::Action& a) {
         EXPECT_EQ(sq[a.x][a.y].land, LAND_GRASS);
         EXPECT_LE(std::max(std::abs(a.x - 8), std::abs(a.y - 8)), 1);
         EXPECT_LE(range(a.x, a.y, 3, 3), 6);
       }},
      {"charm on the gold dragon in sight", SPELL_CHARM,
       [] {
         put_wizard(0, 3, 3);
         put_creature(1, 11, 8, 3);
       },
       [](const ai::Action& a) { EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(8, 3)); }},
      {"curse on a good lion", SPELL_CURSE,
       [] {
         put_wizard(0, 3, 3);
         put_creature(1, 13, 10, 6);
       },
       [](const ai::Action& a) { EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(10, 6)); }},
      {"blast at a red dragon", SPELL_BLAST,
       [] {
         put_wizard(0, 3, 3);
         put_creature(1, 7, 10, 6);
       },
       [](const ai::Action& a) { EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(10, 6)); }},
      {"teleport of an exposed wizard away from a dragon", SPELL_TELEPORT,
       [] {
         put_wizard(0, 5, 5);
         put_creature(1, 7, 6, 6);  // a red dragon beside it
       },
       [](const ai::Action& a) {
         EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(5, 5));
         EXPECT_GT(range(a.x2, a.y2, 6, 6), 5);
       }},
      {"a gift of the dragon's summons to the lion yet to move", SPELL_GIFT,
       [] {
         put_wizard(0, 3, 3);
         orb(0, 3, 3);
         put_creature(0, 13, 4, 5);
         mon[0][0].spellnum = 2;
         mon[0][0].spells[0] = SPELL_CALL_GOLD_DRAGON;
       },
       [](const ai::Action& a) {
         EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(4, 5));
         EXPECT_EQ(a.given, 0);
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    put_wizard(1, 8, 8);
    c.position();
    monster& w = mon[0][0];
    if (c.spell != SPELL_GIFT) w.spellnum = 0;
    w.spells[w.spellnum++] = c.spell;
    turn_of(0);
    const ai::Action a = decision(Seat::MASTER);
    ASSERT_EQ(a.kind, ai::Action::CAST) << c.what;
    EXPECT_EQ(a.spell, c.spell) << c.what;
    c.check(a);
    // Only the Master casts these.
    EXPECT_NE(decision(Seat::ADEPT).kind == ai::Action::CAST && decision(Seat::ADEPT).spell == c.spell,
              true)
        << c.what;
  }
}

TEST(ComputerPlan, ClicksReachAnySquareSevenAtATime) {
  struct Case {
    int cx, cy, tx, ty;
    std::vector<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {5, 5, 5, 5, {}},
      {5, 5, 6, 4, {{272, 208}}},
      {0, 0, 7, 7, {{464, 464}}},
      {2, 20, 12, 3, {{464, 16}, {336, 16}, {240, 144}}},
  };
  for (const Case& c : cases) {
    std::vector<ai::Step> steps;
    ai::clicks_to(steps, Prompt::SQUARE, c.cx, c.cy, c.tx, c.ty);
    ASSERT_EQ(steps.size(), c.pixels.size()) << c.tx << "," << c.ty;
    int x = c.cx, y = c.cy;
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].kind, ai::Step::CLICK);
      EXPECT_EQ(std::make_pair(steps[i].x, steps[i].y), c.pixels[i]);
      // The game's own reading of a click on the view.
      x += steps[i].x / 32 - 7;
      y += steps[i].y / 32 - 7;
    }
    EXPECT_EQ(x, c.tx);
    EXPECT_EQ(y, c.ty);
  }
}

TEST(ComputerPlan, TheBookIsClickedOnTheRowOfTheSpell) {
  for (int size : {1, 25, 27, 28})
    for (int row : {0, size / 2, size - 1}) {
      ai::View v;
      v.book_size = size;
      ai::Action a;
      a.kind = ai::Action::CAST;
      a.spell = 42;  // no square to choose afterwards
      a.row = row;
      a.real = row % 2 == 0;
      const std::vector<ai::Step> steps = ai::plan_of(v, a);
      ASSERT_EQ(steps.size(), 3u);
      EXPECT_EQ(steps[0].key, 's');
      EXPECT_EQ(steps[1].kind, ai::Step::MOVE);
      EXPECT_EQ(steps[2].kind, a.real ? ai::Step::CLICK : ai::Step::RCLICK);
      EXPECT_EQ(spellrow(steps[2].y, size), row) << size << " entries";
    }
}

// Whole games between computers, with blank pictures: they end, and the winner is a player.
class ComputerGames : public test::GameTest {
 protected:
  bool watched = false, fast = false;  // the pace of a game a person watches
  // Plays a --quick game of the given seats to its end, fed only by the computer; every event
  // the game takes is kept with its idle step.
  int play(const std::array<Seat, PLAYER_SLOTS>& computer, int players_, uint32_t seed,
           std::vector<std::pair<uint64_t, InputEvent>>* taken = nullptr,
           std::function<void()> each_step = nullptr) {
    launch_options().players = players_;
    launch_options().board_w = launch_options().board_h = 15;
    launch_options().computer = computer;
    launch_options().unwatched = !watched;
    launch_options().fast = fast;
    force_seed(seed);
    const int tap = add_input_tap([taken](uint64_t step, const InputEvent& e) {
      if (taken) taken->push_back({step, e});
    });
    hb->on_idle = [each_step] {
      if (each_step) each_step();
      if (thisturn >= ARENA_ROUND_LIMIT) program_exit(98);
    };
    char name[] = "vonde";
    char* argv[] = {name, nullptr};
    const int status = test::exit_status([&] { game_entry(1, argv); });
    hb->on_idle = nullptr;
    remove_input_tap(tap);
    return status;
  }
};

TEST_F(ComputerGames, EveryStrengthPlaysWholeGamesToTheirEnd) {
  struct Case {
    std::array<Seat, PLAYER_SLOTS> seats;
    int players;
  };
  const Case cases[] = {
      {{Seat::NOVICE, Seat::ADEPT}, 2},
      {{Seat::MASTER, Seat::ADEPT}, 2},
      {{Seat::RANDOM, Seat::NOVICE}, 2},
      {{Seat::NOVICE, Seat::MASTER, Seat::NOVICE, Seat::NOVICE}, 4},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : {3u, 4u}) {
      std::string what = std::to_string(seed) + ":";
      for (int p = 0; p < c.players; ++p) what += std::string(" ") + seat_name(c.seats[p]);
      reset_game_state();
      EXPECT_EQ(play(c.seats, c.players, seed), 0) << what;
      EXPECT_LT(thisturn, ARENA_ROUND_LIMIT) << what;
      int alive = 0;
      for (int p = 0; p < c.players; ++p) alive += isalive[p];
      EXPECT_LE(alive, 1) << what;
      EXPECT_TRUE(test::board_consistent()) << what;
    }
  }
}

TEST_F(ComputerGames, ARecordingOfAComputerGameReplaysToTheSameEnd) {
  std::vector<std::pair<uint64_t, InputEvent>> taken;
  ASSERT_EQ(play({Seat::MASTER, Seat::ADEPT}, 2, 11, &taken), 0);
  ASSERT_FALSE(taken.empty());
  const std::string first = dump_state();

  // The same game with nobody at the seats, fed the recorded events at their idle steps.
  struct Replay : InputSource {
    const std::vector<std::pair<uint64_t, InputEvent>>& events;
    size_t next = 0;
    explicit Replay(const std::vector<std::pair<uint64_t, InputEvent>>& e) : events(e) {}
    void feed(InputSink& sink) override {
      while (next < events.size() && events[next].first == idle_steps())
        sink.take(events[next++].second);
    }
  } replay(taken);
  hb = &use_headless();
  reset_game_state();
  ScopedInputSource source(&replay);
  ASSERT_EQ(play({}, 2, 11), 0);
  EXPECT_EQ(replay.next, taken.size());
  EXPECT_EQ(dump_state(), first);
}

// The Master's terrain, teleports and gifts reach the board through the game's own keys and
// clicks: each square it planned is the one the rules took.
TEST_F(ComputerGames, TheMastersSquaresReachTheBoardThroughTheGamesInput) {
  struct Case {
    const char* what;
    std::vector<uint8_t> book;
    std::function<void()> position;  // beside the two wizards, player 0's at (5, 5)
    std::function<void(const ai::Action&)> check;
  };
  const Case cases[] = {
      {"walls", {SPELL_CREATE_WALLS}, [] { test::put_creature(1, 13, 10, 5); },
       [](const ai::Action& a) {
         for (size_t i = 0; i < a.px.size(); ++i) EXPECT_EQ(sq[a.px[i]][a.py[i]].land, LAND_WALL) << i;
       }},
      {"mirkwood", {SPELL_CREATE_MIRKWOOD}, [] {},
       [](const ai::Action& a) {
         for (size_t i = 0; i < a.px.size(); ++i)
           EXPECT_EQ(sq[a.px[i]][a.py[i]].land, LAND_MIRKWOODS) << i;
       }},
      {"teleport", {SPELL_TELEPORT}, [] { test::put_creature(1, 7, 6, 6); },
       [](const ai::Action& a) {
         EXPECT_EQ(std::make_pair(int(mon[0][0].x), int(mon[0][0].y)), std::make_pair(a.x2, a.y2));
       }},
      {"teleport of a lion far off beside the enemy wizard", {SPELL_TELEPORT},
       [] { test::put_creature(0, 13, 1, 12); },
       [](const ai::Action& a) {
         EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(1, 12));
         EXPECT_EQ(std::make_pair(int(mon[0][1].x), int(mon[0][1].y)), std::make_pair(a.x2, a.y2));
         EXPECT_EQ(std::max(std::abs(a.x2 - 9), std::abs(a.y2 - 8)), 1);
       }},
      {"gift", {SPELL_CALL_GOLD_DRAGON, SPELL_GIFT}, [] { test::put_creature(0, 13, 3, 7); },
       [](const ai::Action& a) {
         EXPECT_EQ(a.spell, SPELL_GIFT);
         ASSERT_EQ(mon[0][1].spellnum, 1);
         EXPECT_EQ(mon[0][1].spells[0], SPELL_CALL_GOLD_DRAGON);
       }},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    bool arranged = false;
    ai::Action planned;
    const auto each_step = [&] {
      if (!arranged && prompt == Prompt::COMMAND && curpla == 0 && curmon == 0) {
        arranged = true;
        test::clear_board();
        for (int p = 0; p < 2; ++p)
          for (monster& m : mon[p]) m.status = STATUS_GONE;
        test::put_wizard(0, 5, 5);
        test::put_wizard(1, 9, 8);
        c.position();
        monster& w = mon[0][0];
        w.spellnum = uint8_t(c.book.size());
        std::copy(c.book.begin(), c.book.end(), w.spells);
        curx = 5, cury = 5;
        moves = w.mmoves;
        ai::View v;
        ai::look(v);
        ai::Memory memory;
        ai::Dice dice(1);
        planned = ai::decide(v, Seat::MASTER, memory, dice);
      } else if (arranged && spelt && prompt == Prompt::COMMAND) {
        EXPECT_EQ(planned.kind, ai::Action::CAST) << c.what;
        c.check(planned);
        EXPECT_TRUE(test::board_consistent()) << c.what;
        program_exit(0);
      }
    };
    EXPECT_EQ(play({Seat::MASTER, Seat::PERSON}, 2, 5, nullptr, each_step), 0) << c.what;
    EXPECT_TRUE(arranged) << c.what;
  }
}

// A person at the PC during a game of computers: keys pressed or held only hurry the pauses,
// and the pace only makes them pass sooner; the game takes the same events at the same steps.
TEST_F(ComputerGames, KeysAndThePaceHurryThePausesAndChangeNothingElse) {
  struct Person : InputSource {
    HeadlessBackend* hb = nullptr;
    bool pressing = false;
    int hurried = 0, steps = 0;
    void feed(InputSink& sink) override {
      ++steps;
      if (hb->hurried) ++hurried;
      if (!pressing) return;
      // A tap now and then, and a key held down for a while (its repeats) now and then.
      if (steps % 97 == 0) sink.take(InputEvent::key('k'));
      if (steps % 400 < 60 && steps % 3 == 0) sink.take(InputEvent::key(' ', true));
    }
  };
  struct Run {
    std::vector<std::pair<uint64_t, InputEvent>> taken;
    std::string end;
    int hurried = 0, steps = 0;
  };
  watched = true;
  auto game = [this](bool pressing, bool fast_pace) {
    Run r;
    Person person;
    person.hb = hb;
    person.pressing = pressing;
    hb->person_source = &person;
    fast = fast_pace;
    reset_game_state();
    {
      ScopedInputSource at_the_pc(&person);
      EXPECT_EQ(play({Seat::MASTER, Seat::NOVICE}, 2, 6, &r.taken), 0);
    }
    hb->person_source = nullptr;
    r.end = dump_state();
    r.hurried = person.hurried;
    r.steps = person.steps;
    return r;
  };
  const Run quiet = game(false, false);
  ASSERT_FALSE(quiet.taken.empty());
  EXPECT_EQ(quiet.hurried, 0);
  for (const auto& [pressing, fast_pace] : {std::pair{true, false}, std::pair{false, true}}) {
    hb = &use_headless();
    const Run r = game(pressing, fast_pace);
    const std::string what = pressing ? "keys pressed and held" : "--pace fast";
    EXPECT_EQ(r.taken, quiet.taken) << what;
    EXPECT_EQ(r.end, quiet.end) << what;
    EXPECT_GT(r.hurried, 0) << what;
    // Pressed keys hurry only some pauses; the fast pace hurries nearly every step.
    if (fast_pace) EXPECT_GT(r.hurried, r.steps * 9 / 10) << what;
    else EXPECT_LT(r.hurried, r.steps / 2) << what;
  }
}

// The keys that leave the game go through in a computer's turn; the rest never reach the game.
TEST_F(ComputerGames, BangLeavesDuringAComputersTurn) {
  struct Person : InputSource {
    int steps = 0;
    void feed(InputSink& sink) override {
      // Other keys first, then '!' until a creature's turn takes it.
      sink.take(InputEvent::key(++steps < 200 ? 's' : '!'));
    }
  } person;
  watched = true;
  hb->person_source = &person;
  std::vector<std::pair<uint64_t, InputEvent>> taken;
  int status;
  {
    ScopedInputSource at_the_pc(&person);
    status = play({Seat::MASTER, Seat::NOVICE}, 2, 6, &taken);
  }
  hb->person_source = nullptr;
  EXPECT_EQ(status, 0);
  EXPECT_LE(thisturn, 1);  // left in the first round
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().second, InputEvent::key('!'));
  int bangs = 0;
  for (const auto& t : taken) {
    if (t.second.kind == InputEvent::KEY && t.second.code == '!') ++bangs;
  }
  EXPECT_EQ(bangs, 1);
}

// Where no computer is concerned the computer hands the person's input on as it came, so that a
// back end may treat those steps as the person's own (a still screen may rest); never in its
// own turns.
TEST_F(ComputerGames, TheComputerHandsThePersonsInputOnOnlyOutsideItsTurns) {
  struct Person : InputSource {
    void feed(InputSink&) override {}  // looks on, pressing nothing
  } person;
  watched = true;
  hb->person_source = &person;
  int its_steps = 0, alone_in_its_turn = 0, alone_in_the_persons = 0, persons_steps = 0;
  int status;
  {
    ScopedInputSource at_the_pc(&person);
    status = play({Seat::NOVICE, Seat::PERSON}, 2, 6, nullptr, [&] {
      if (!in_play) return;
      const bool alone = heard_alone(&person);
      if (computer_concerned()) {
        ++its_steps;
        alone_in_its_turn += alone;
      } else if (listening_seat() == 2) {
        alone_in_the_persons += alone;
        if (++persons_steps == 50) program_exit(0);
      }
    });
  }
  hb->person_source = nullptr;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(persons_steps, 50);
  EXPECT_GT(its_steps, 0);
  EXPECT_EQ(alone_in_its_turn, 0);
  EXPECT_GE(alone_in_the_persons, 49);  // the step the person's turn began may still be the computer's
}

TEST_F(ComputerGames, TheHintSaysWhatTheMasterWouldDoAndDoesNothing) {
  std::string before;
  then([&before] {
    before = dump_state();
    seed_random(555);
  });
  key('h');
  then([&before] {
    EXPECT_TRUE(test::text_shown(486, 300, "Master:", 7));
    EXPECT_EQ(dump_state(), before);
    // The game's generator is where it was.
    const int next = random_value();
    seed_random(555);
    EXPECT_EQ(random_value(), next);
  });
  EXPECT_EQ(run(), 99);
}

TEST(ComputerRunner, AScriptRunsOutOnlyWhenAPersonIsAwaited) {
  const auto dir = test::fresh_folder("computer_runner");
  test::write_file(dir / "empty.txt", std::string());
  const std::string common = "--headless --script " + (dir / "empty.txt").string() +
                             " --quick --board 12 --seed 8 --pace fast --out ";
  // Computers alone: the game plays to its end and leaves its own status and dump.
  EXPECT_EQ(test::run_exe(common + (dir / "alone").string() + " --computer 1:novice,2:master"), 0);
  EXPECT_TRUE(fs::exists(dir / "alone" / "final.json"));
  // A person at seat 1: the empty script has run out at once.
  EXPECT_EQ(test::run_exe(common + (dir / "person").string() + " --computer 2:master"), 3);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vonde
