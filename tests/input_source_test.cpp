// The one hook every way of playing goes through: sources feed the game's queue once an idle
// step, taps see what the queue took and when.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/system.h"
#include "test_support.h"

namespace vonde {
namespace {

// Serves both as script entry and as tap record, so a test can compare what was fed with what was
// seen by plain equality.
struct Taken {
  uint64_t step;
  InputEvent e;
  bool operator==(const Taken&) const = default;
};

// Gives the events of a table at the idle steps they name.
class TableSource : public InputSource {
 public:
  std::vector<Taken> table;
  int fed = 0;
  // The step count has already moved on when feed runs, so the first idle step matches entries
  // marked 1. Entries for the same step go out in table order.
  void feed(InputSink& sink) override {
    ++fed;
    for (const Taken& t : table)
      if (t.step == idle_steps()) sink.take(t.e);
  }
};

class InputSourceTest : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  std::vector<Taken> seen;
  int tap = 0;
  void SetUp() override {
    hb = &use_headless();
    mousedrv::reset();
    tap = add_input_tap([this](uint64_t s, const InputEvent& e) { seen.push_back({s, e}); });
  }
  void TearDown() override {
    // The tap's lambda holds this, so it must be removed before the fixture is destroyed.
    remove_input_tap(tap);
    set_input_source(nullptr);
  }
};

TEST_F(InputSourceTest, EventsReachTheGameAtTheirIdleStepAndTapsSeeThemStamped) {
  TableSource src;
  src.table = {{2, InputEvent::key('a')},
               {2, InputEvent::move(100.5, 50)},
               {3, InputEvent::press(1)},
               {5, InputEvent::key(13)}};
  ScopedInputSource scoped(&src);
  EXPECT_EQ(input_source(), &src);

  // getch idles until a key arrives, here through steps 1 and 2. The move listed after the key in
  // step 2 is taken too before getch returns, so the position can be checked at once.
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(idle_steps(), 2u) << "the key came at step 2";
  int x, y;
  mousedrv::position(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 50));
  EXPECT_EQ(input().mx, 100.5) << "the pointer keeps its fraction for later moves";
  EXPECT_EQ(getch(), 13);
  EXPECT_EQ(mousedrv::presses(1), 1);
  EXPECT_EQ(src.fed, 5) << "one feed a step";
  EXPECT_EQ(seen, src.table);
}

TEST_F(InputSourceTest, MovesAreKeptInBoundsAndMovesThatChangeNothingAreNotSeen) {
  // With these limits the move to (500, -3) becomes (200, 20), and the tap sees that clamped
  // value. The second move then changes nothing and leaves no record.
  mousedrv::set_hlimits(10, 200);
  mousedrv::set_vlimits(20, 100);
  TableSource src;
  src.table = {{1, InputEvent::move(500, -3)},  // beyond both limits
               {2, InputEvent::move(200, 20)},  // where it already is
               {3, InputEvent::press(0)}};
  ScopedInputSource scoped(&src);
  for (int i = 0; i < 3; ++i) idle_step();
  EXPECT_EQ(seen, (std::vector<Taken>{{1, InputEvent::move(200, 20)}, {3, InputEvent::press(0)}}));
}

TEST_F(InputSourceTest, QuitEndsTheRunAsTheGamesOwnExitAndAFeedsExitIsTheInputs) {
  struct Quitter : InputSource {
    bool quit;
    void feed(InputSink& sink) override {
      if (quit) sink.take(InputEvent::quit());
      else program_exit(3);
    }
  };
  for (const bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "quit" : "a script that ran out");
    seen.clear();
    // Both rounds share one fixture, so the log and the step count start afresh for each.
    reset_idle_steps();
    Quitter q;
    q.quit = quit;
    ScopedInputSource scoped(&q);
    // getch is only a way to idle here: the first feed ends the run, by a quit event with status 0
    // or by program_exit with status 3.
    const int status = test::exit_status([] { getch(); });
    EXPECT_EQ(status, quit ? 0 : 3);
    EXPECT_EQ(exit_came_from_input(), !quit);
    EXPECT_EQ(seen.size(), quit ? 1u : 0u) << "taps see the quit before the run ends";
  }
}

TEST_F(InputSourceTest, ABackEndBringsItsOwnPersonAndStartsTheCountAgain) {
  struct PersonBackend : HeadlessBackend {
    TableSource me;
    InputSource* person() override { return &me; }
  };
  // Makes the count nonzero, so that the 0 expected below proves a reset.
  idle_step();
  auto b = std::make_unique<PersonBackend>();
  // Taken before the move: ownership passes to set_backend, but the object keeps its address.
  InputSource* me = &b->me;
  set_backend(std::move(b));
  EXPECT_EQ(input_source(), me);
  EXPECT_EQ(idle_steps(), 0u);
  use_headless();
  EXPECT_EQ(input_source(), nullptr);
}

}  // namespace
}  // namespace vonde
