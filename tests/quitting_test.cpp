/*
 * Checks what each way out of the game leaves behind: exit status, printed text, freed pictures,
 * pointer bounds and untaken keys. The Quitting tests call the exit functions directly through
 * leave, with hooks on the back end that look at the state during a wait and at the closing of
 * graphics. The QuitKeys tests reach the same exits by key presses in a running game.
 */
#include "frontend/quitting.h"

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "play_fixture.h"

namespace vonde {
namespace {

class Quitting : public test::PlayTest {
 protected:
  // Output is split at the moment graphics close: the on_close hook fills the first string and
  // leave fills the second.
  std::string printed_before_close, printed_after_close;
  bool closed = false;

  void SetUp() override {
    PlayTest::SetUp();
    put(0, 1, KIND_LION, 5, 5);
    turn_of(0, 1, 1);
    hb->graphics_open = true;
    // Narrows the pointer's bounds first, so that bounds_released can tell a way out that resets
    // them from one that does not.
    m->setbounds(5, 5);
    hb->on_close = [this] {
      closed = true;
      // Fetching the output ends the capture, so a new one must start at once; leave fetches again
      // after the exit and needs a capture in progress.
      printed_before_close = ::testing::internal::GetCapturedStdout();
      ::testing::internal::CaptureStdout();
    };
  }

  // Runs a way out; gives its status.
  int leave(void (*way)()) {
    ::testing::internal::CaptureStdout();
    const int status = test::exit_status(way);
    printed_after_close = ::testing::internal::GetCapturedStdout();
    return status;
  }

  static bool bounds_released() {
    const InputState& in = input();
    return in.left == 19 && in.right == 634 && in.top == 19 && in.bottom == 464;
  }
  static bool pictures_kept() { return tile[0] && shroom[0] && terrt[0]; }
};

TEST_F(Quitting, QuitAsksOneMoreKeyAfterAgreeingToDiffer) {
  struct AtTheWait {
    bool reached = false, graphics_open = false, pictures = false, star_played = false;
    int text = 0, black_elsewhere = 0;
  } w;
  const size_t tones = hb->tones.size();
  // Replaces the fixture's hook, which would fail the test at a wait without events. This one
  // records the screen and state, then pushes a key so that the wait can end.
  hb->on_idle = [&] {
    w.reached = true;
    w.graphics_open = hb->graphics_open;
    w.pictures = pictures_kept();
    w.star_played = tones_since(tones).size() >= 15;
    // The message has 20 characters of 8 x 8 pixels, so this box covers the whole text.
    for (int y = 190; y < 198; ++y)
      for (int x = 240; x < 240 + 20 * 8; ++x) w.text += getpixel(x, y) != 0;
    for (int y = 0; y < SCREEN_H; y += 7)
      for (int x = 0; x < SCREEN_W; x += 7) w.black_elsewhere += getpixel(x, y) == 0;
    input().push_key('x');
  };
  EXPECT_EQ(leave(quit_game), 0);
  EXPECT_TRUE(w.reached);
  EXPECT_TRUE(w.graphics_open);
  EXPECT_TRUE(w.pictures);
  EXPECT_TRUE(w.star_played);  // the star came before the black screen
  EXPECT_GT(w.text, 80);       // "You agree to differ."
  EXPECT_GT(w.black_elsewhere, (SCREEN_W / 7) * (SCREEN_H / 7) * 9 / 10);
  EXPECT_FALSE(kbhit());
  EXPECT_TRUE(closed);
  EXPECT_FALSE(pictures_kept());
  EXPECT_TRUE(bounds_released());

  // Only one key is taken.
  PlayTest::TearDown();
  // The first exit freed the pictures, so the fixture is built afresh. The idle hook must be set
  // after this call, because SetUp installs its own.
  SetUp();
  input().push_key('a');
  input().push_key('b');
  hb->on_idle = [] { ADD_FAILURE() << "waited with a key there"; };
  EXPECT_EQ(leave(quit_game), 0);
  EXPECT_EQ(input().keys.size(), 1u);
}

TEST_F(Quitting, TheWaysOut) {
  struct Case {
    const char* name;
    void (*way)();
    bool boss_listing;
    bool pictures_freed;
    bool bounds_freed;
  } cases[] = {
      {"boss key in a creature's turn", boss_key, true, false, true},
      {"boss key at a pause", boss_key_at_once, true, false, false},
      {"quit from the set-up screen", quit_setup, false, true, false},
      {"after the end of the game", quit_after_end, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayTest::TearDown();
    SetUp();
    hb->on_idle = [] { ADD_FAILURE() << "no key is asked for"; };
    // This key must still be queued at the end, which shows that the way out read none.
    input().push_key('z');
    EXPECT_EQ(leave(c.way), 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(printed_before_close, "");  // the listing comes after graphics are closed
    EXPECT_EQ(printed_after_close.find("emory") != std::string::npos, c.boss_listing)
        << printed_after_close;
    EXPECT_EQ(!pictures_kept(), c.pictures_freed);
    EXPECT_EQ(bounds_released(), c.bounds_freed);
    EXPECT_EQ(input().keys.size(), 1u);
  }
  EXPECT_EQ(bossmsg(), 1);
}

// The keys of a creature's turn, in the game itself.
class QuitKeys : public test::GameTest {};

TEST_F(QuitKeys, QuitWaitsForOneMoreKey) {
  key('Q');
  EXPECT_EQ(run(), 99);  // still waiting after "You agree to differ."
}

TEST_F(QuitKeys, QuitEndsWithTheNextKey) {
  key('Q');
  key('x');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(tile[0], nullptr);  // the pictures were freed
}

// No second key is supplied, so a wait for one could not end with status 0.
TEST_F(QuitKeys, TheBossKeyAsksForNone) {
  key('!');
  EXPECT_EQ(run(), 0);
  EXPECT_NE(printed.find("emory"), std::string::npos);
}

}  // namespace
}  // namespace vonde
