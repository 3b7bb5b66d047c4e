#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "run_exe.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "core/seats.h"
#include "frontend/setup_screen.h"
#include "frontend/setup_settings.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/pictures.h"
#include "screen/animations.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

int pixel(int x, int y) { return screen().pixels[y * SCREEN_W + x]; }

// The set-up screen on the headless back end, fed one event at a time from its idle steps as a
// player would give them: each event once the one before has been taken.
class SetupScreen : public ::testing::Test {
 protected:
  HeadlessBackend* hb = nullptr;
  test::DataFolder data;
  std::string printed;  // what the run wrote on the text screen

  test::InputScript events;

  void key(int k) { events.key(k); }
  void type(const std::string& ks) {
    for (char k : ks) key(static_cast<unsigned char>(k));
  }
  void click(int x, int y) { events.click(x, y); }
  void move(int x, int y) { events.move(x, y); }
  // A call takes its idle step: the screen draws a frame before the next event.
  void then(std::function<void()> f) { events.act(std::move(f)); }
  // Lets n frames go by.
  void frames(int n) {
    for (int i = 0; i < n; ++i) then([] {});
  }

  void SetUp() override {
    hb = &test::fresh_headless();
    launch_options() = LaunchOptions{};
    data.use(VONDE_TEST_DATA_DIR);
    seed_random(99);
  }
  void TearDown() override {
    hb->on_idle = nullptr;
    m.reset();
    release_pictures();
    data.close();
    events.clear();
    reset_game();
  }

  // Makes the pointer and loads the pictures as the start-up does, then runs the screen.
  // Gives its result, the exit status for a way out, or 99 when the events ran out first.
  int run(int pl = 0) {
    int result = 0;
    const int status = test::exit_status(
        [&] {
          m.emplace();
          readingfx();
          hb->on_idle = [this] { step(); };
          result = frontend(pl);
        },
        printed);
    return status == -1 ? result : status;
  }

  size_t tones_now() const { return hb->tones.size(); }
  std::vector<unsigned> tones_since(size_t from) const { return test::tones_since(*hb, from); }

 private:
  void step() {
    ASSERT_LT(hb->idle_steps, 100000u) << "the screen is stuck";
    if (test::input_waiting()) return;
    if (!events.deliver()) program_exit(99);
  }
};

// The colour of the tick under an option: its lowest point, which no label covers.
int tick(int x, int y) { return pixel(x, y + 18); }

TEST_F(SetupScreen, StartsFromTheNamesGivenAndTheDefaults) {
  struct Case {
    int names, players;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {7, 4}};
  for (const Case& c : cases) {
    SetUp();
    frames(3);
    then([&] {
      for (int p = 2; p <= 4; ++p)
        EXPECT_EQ(tick(125, 50 + 100 * (p - 1)), p == c.players ? 30 + p : 0) << c.names << " " << p;
      EXPECT_EQ(tick(500, 150), 0);
      EXPECT_EQ(tick(500, 225), 0);
      EXPECT_EQ(tick(500, 300), 37) << "a large board to start with";
      EXPECT_EQ(tick(500, 375), 0);
      EXPECT_EQ(tick(570, 420), 39) << "orbs on";
      EXPECT_EQ(tick(480, 420), 0) << "the creatures' own statistics";
      EXPECT_EQ(tick(50, 200), 0);
      EXPECT_EQ(tick(590, 200), 42) << "Nosound is the choice shown";
    });
    click(55, 420);
    EXPECT_EQ(run(c.names), 0) << c.names;
    EXPECT_EQ(players, c.players);
    EXPECT_EQ(width, 25);
    EXPECT_EQ(height, 25);
    EXPECT_EQ(maxmon, 29);
    EXPECT_EQ(noisy, 0) << "sound starts off";
    EXPECT_EQ(balls, 1);
    EXPECT_EQ(UD_MONSTERS, 0);
    const uint8_t colours[] = {35, 44, 61, 57};
    for (int p = 0; p < PLAYER_SLOTS; ++p) {
      EXPECT_EQ(pcol[p], colours[p]);
      EXPECT_EQ(isalive[p], p < c.players ? 1 : 0);
      if (p < c.players) {
        EXPECT_TRUE(pgraph[p] == 0 || pgraph[p] == 1 || pgraph[p] == 23);
      }
    }
    for (uint8_t v : screen().pixels) ASSERT_EQ(v, 0) << "the screen is cleared on the way out";
    EXPECT_TRUE(events.empty());
    TearDown();
  }
}

TEST_F(SetupScreen, EveryTargetWithItsSound) {
  struct Case {
    const char* what;
    int x, y;
    std::function<bool()> done;
    std::vector<unsigned> tones;  // the speaker, with the sound on
  } cases[] = {
      {"2 players", 125, 150, [] { return players == 2; }, {400}},
      {"3 players", 125, 250, [] { return players == 3; }, {500}},
      {"3 players, at the edge", 144, 250, [] { return players == 3; }, {500}},
      {"just off 3 players", 145, 250, [] { return players == 4; }, {}},
      {"4 players", 125, 350, [] { return players == 4; }, {600}},
      {"Small vonde", 500, 150, [] { return width == 15 && height == 15; }, {700}},
      {"Normal vonde", 500, 225, [] { return width == 20 && height == 20; }, {800}},
      {"Large vonde", 510, 300, [] { return width == 25 && height == 25; }, {900}},
      {"Random vonde", 500, 375, [] { return width == 0 && height == 0; }, {1000}},
      {"Sound", 50, 200, [] { return noisy == 1; }, {300}},
      {"Nosound", 590, 200, [] { return noisy == 0; }, {}},
      {"Orbs", 570, 420, [] { return balls == 0; }, {500, 600, 700, 800, 900, 1000}},
      {"U.D.", 480, 414, [] { return UD_MONSTERS == 1; }, {400, 500, 600, 700, 800, 900, 1000, 1100}},
      {"nothing", 320, 60, [] { return players == 4 && width == 25 && balls == 1; }, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    size_t from = 0;
    then([&] {
      noisy = 1;
      players = 4;  // so that every players button changes something
      from = tones_now();
    });
    click(c.x, c.y);
    then([&] {
      EXPECT_TRUE(c.done()) << c.what;
      EXPECT_EQ(tones_since(from), c.tones) << c.what;
      // Sound and Nosound show which is chosen, as the other choices do.
      EXPECT_EQ(tick(50, 200), noisy ? 41 : 0) << c.what;
      EXPECT_EQ(tick(590, 200), noisy ? 0 : 42) << c.what;
    });
    click(155, 420);
    EXPECT_EQ(run(), 1) << c.what << ": EQUAL PLAY";
    EXPECT_TRUE(events.empty()) << c.what;
    TearDown();
  }
}

TEST_F(SetupScreen, BoardSizesAndTheRandomSides) {
  click(500, 375);
  click(500, 150);
  click(125, 350);
  click(55, 420);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(width, 15) << "a size chosen after the random one";
  EXPECT_EQ(height, 15);
  const int8_t sx[] = {4, 10, 10, 4}, sy[] = {4, 10, 4, 10};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(pstartx[p], sx[p]) << p;
    EXPECT_EQ(pstarty[p], sy[p]) << p;
  }
  TearDown();

  // Random last: each side drawn on its own as the screen is left, width first.
  SetUp();
  click(500, 150);
  click(500, 375);
  then([] { seed_random(5); });
  click(55, 420);
  EXPECT_EQ(run(), 0);
  seed_random(5);
  const int w = random(20) + 10, h = random(20) + 10;
  ASSERT_NE(w, h) << "pick a seed that tells the sides apart";
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);
  EXPECT_EQ(pstartx[1], w - 5);
  EXPECT_EQ(pstarty[1], h - 5);
}

TEST_F(SetupScreen, ColourColumns) {
  const int x2 = 205 + 60;  // the marker of column 2
  // The pointer's trail is drawn over the columns: each check waits until it has moved on.
  auto away = [&] {
    move(600, 460);
    frames(30);
  };
  then([] { noisy = 1; });
  click(270, 200);  // column 2, the eleventh bar
  away();
  then([&] {
    EXPECT_EQ(pcol[1], 42);
    EXPECT_EQ(tones_since(0), std::vector<unsigned>{1800});
    EXPECT_EQ(pixel(x2, 200), 0) << "the marker";
    EXPECT_EQ(pixel(x2 + 10, 202), 0);
    EXPECT_EQ(pixel(x2 - 2, 200), 42) << "the bar beside it";
    EXPECT_EQ(pixel(x2, 203), 43) << "the next bar";
    bool number = false;
    for (int y = 417; y < 425; ++y)
      for (int x = 277; x < 285; ++x) number |= pixel(x, y) == 42;
    EXPECT_TRUE(number) << "the number in the new colour";
  });
  click(270, 230);
  away();
  then([&] {
    EXPECT_EQ(pcol[1], 52);
    EXPECT_EQ(pixel(x2, 200), 42) << "the old place painted back";
    EXPECT_EQ(pixel(x2, 230), 0);
  });
  click(430, 440);  // below the ramp, in the column of a fourth player who does not play
  click(55, 420);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(pcol[3], 122);
  EXPECT_EQ(players, 2);
}

TEST_F(SetupScreen, NamesEndAtEightLettersOrEnter) {
  struct Case {
    std::vector<int> keys;
    const char* name;
    const char bytes[9];  // the whole field afterwards
    bool shown_in_14 = false;  // the field shows the name again as the screen shows names
  } cases[] = {
      {{'X', 'y', KEY_ESCAPE}, "Tarsel", "Tarsel", true},
      {{KEY_ESCAPE, 'Z', 13}, "Tarsel", "Tarsel", true},
      {{'A', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "Abcdefgh", "Abcdefgh"},
      {{8, 'Z', 'e', 'd', 13}, "Zed", "Zed"},
      {{'A', 'b', 'x', 8, 'c', 13}, "Abc", "Abc"},
      {{'A', 'b', 8, 8, 8, 13}, "", ""},
      {{9, 200, 'J', 127, 'o', 13}, "Jo", "Jo"},
      {{'A', 'b', 8, 13}, "A", "A"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::strcpy(pname[0], "Tarsel");
    std::strcpy(pname[1], "Bellomar");
    then([] { noisy = 1; });
    click(42, 55);
    for (int k : c.keys) key(k);
    // Only back on the screen does this click count: an eight-letter name needs no Enter.
    click(125, 250);
    then([&] {
      EXPECT_EQ(players, 3) << c.name;
      EXPECT_EQ(tones_since(0), (std::vector<unsigned>{500, 600, 500})) << c.name;
      if (c.shown_in_14) {
        EXPECT_TRUE(test::text_shown(58, 51, c.name, 14));
      }
    });
    click(55, 420);
    EXPECT_EQ(run(), 0) << c.name;
    EXPECT_STREQ(pname[0], c.name);
    EXPECT_EQ(std::memcmp(pname[0], c.bytes, 9), 0) << c.name;
    EXPECT_STREQ(pname[1], "Bellomar") << c.name << ": the next name untouched";
    TearDown();
  }
}

TEST_F(SetupScreen, TypedLettersShowInThePlayersColour) {
  std::strcpy(pname[2], "Quennit");
  click(512, 75);  // name 4
  type("Wu");
  then([] {
    int in_colour = 0, in_14 = 0;
    for (int y = 71; y < 79; ++y)
      for (int x = 528; x < 544; ++x) in_colour += pixel(x, y) == 57;
    for (int y = 51; y < 59; ++y)
      for (int x = 528; x < 592; ++x) in_14 += pixel(x, y) == 14;
    EXPECT_GT(in_colour, 10) << "the letters typed";
    EXPECT_GT(in_14, 10) << "the other names in colour 14";
  });
  key(13);
  click(55, 420);
  EXPECT_EQ(run(), 0);
  EXPECT_STREQ(pname[3], "Wu");
}

TEST_F(SetupScreen, ASeatBoxCyclesWhoPlaysItWithAClick) {
  seats[3] = Seat::ADEPT;  // as --computer 4:adept presets it
  const Seat cycle[] = {Seat::NOVICE, Seat::ADEPT, Seat::MASTER, Seat::PERSON};
  for (Seat expected : cycle) {
    click(190, 75);  // the second player's box
    move(300, 300);  // the pointer's trail off the boxes
    frames(30);
    then([expected] {
      EXPECT_EQ(seats[1], expected);
      EXPECT_TRUE(test::text_shown(164, 71, seat_name(expected), pcol[1]));
      EXPECT_TRUE(test::text_shown(428, 71, "Adept", pcol[3]));
      EXPECT_EQ(seats[0], Seat::PERSON);
    });
  }
  click(55, 420);
  EXPECT_EQ(run(), 0);
}

// An online room's set-up screen: who joined comes as events, each seat says whether its player
// is there, and the game begins only once every person's seat is joined.
TEST_F(SetupScreen, TheLobbyTakesWhoJoinedAndWaitsForEverySeat) {
  launch_options().lobby = true;
  seats[2] = Seat::NOVICE;
  auto joined = [this](int seat, const std::string& name, int colour) {
    then([=] { input_queue().take(InputEvent::joined(seat, name, colour)); });
    frames(3);
  };
  joined(1, "Ann", 0);
  then([] {
    EXPECT_TRUE(test::text_shown(164, 51, "Joined", pcol[0]));
    EXPECT_FALSE(test::text_shown(164, 71, "Joined", pcol[1])) << "seat 2 waits";
  });
  click(55, 420);  // refused: seat 2 is awaited
  frames(3);
  then([] { EXPECT_EQ(players, 2); });
  joined(2, "Bartholomew", 100);
  then([] {
    EXPECT_STREQ(pname[1], "Bartholo") << "the game's names hold eight letters";
    EXPECT_EQ(pcol[1], 100) << "the colour wished";
    EXPECT_TRUE(test::text_shown(58, 71, "Bartholo", 14));
    EXPECT_TRUE(test::text_shown(164, 71, "Joined", 100));
  });
  // A joiner beyond the players brings a seat in; a computer's seat joined becomes a person's.
  joined(4, "Dee", 0);
  joined(3, "Cy", 0);
  then([] {
    EXPECT_EQ(players, 4);
    EXPECT_EQ(seats[2], Seat::PERSON);
    EXPECT_STREQ(pname[3], "Dee");
  });
  click(55, 420);
  EXPECT_EQ(run(), 0);
  // Once the screen is left the event changes nothing.
  input_queue().take(InputEvent::joined(2, "Zed", 0));
  EXPECT_STREQ(pname[1], "Bartholo");
}

TEST_F(SetupScreen, QLeavesTheProgramOtherKeysAreIgnored) {
  type("xq ");
  then([] { EXPECT_TRUE(input().keys.empty()); });
  key('Q');
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(hb->graphics_open);
  EXPECT_EQ(tile[0], nullptr) << "the pictures were freed";
  EXPECT_EQ(isalive[0], 0) << "no game was set up";
}

TEST_F(SetupScreen, AClickOnNothingGoesBackToTheAnimation) {
  std::vector<uint8_t> banner_before;
  auto banner = [] {
    std::vector<uint8_t> v;
    for (int y = 113; y <= 125; ++y)
      for (int x = 238; x < 370; ++x) v.push_back(uint8_t(pixel(x, y)));
    return v;
  };
  then([] { noisy = 1; });
  frames(30);
  click(320, 60);  // the logo
  then([&] {
    EXPECT_TRUE(tones_since(0).empty());
    banner_before = banner();
  });
  frames(20);
  then([&] { EXPECT_NE(banner(), banner_before) << "the banner still scrolls"; });
  click(125, 350);
  click(55, 420);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(players, 4);
  EXPECT_EQ(width, 25);
}

// Each pentagram is drawn once a frame in XOR and takes its colour down the trail with it, so
// a trail that has caught up with a still pointer leaves nothing behind but the star at it:
// not even at the place where the pointer started.
TEST_F(SetupScreen, TheTrailWipesItselfOut) {
  std::vector<uint8_t> before;
  frames(40);
  then([&] {
    // The scene as it is without the star that marks where the pointer starts.
    setwritemode(XOR_PUT);
    setcolor(12);
    moveto(320, 240 - 17);
    penty(2, 0);
    before.assign(screen().pixels.begin(), screen().pixels.end());
    moveto(320, 240 - 17);
    penty(2, 0);
    setwritemode(COPY_PUT);
  });
  for (int x = 320; x <= 400; x += 8) move(x, 330);
  frames(40);
  then([&] {
    auto near = [](int x, int y, int cx, int cy) {
      return x > cx - 22 && x < cx + 22 && y > cy - 22 && y < cy + 16;
    };
    int changed = 0, at_pointer = 0;
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x) {
        if (y >= 110 && y <= 128 && x >= 230 && x <= 378) continue;  // the banner
        bool differs = screen().pixels[y * SCREEN_W + x] != before[y * SCREEN_W + x];
        if (near(x, y, 400, 330))
          at_pointer += differs;
        else
          changed += differs;
      }
    EXPECT_EQ(changed, 0) << "pixels left behind by the trail";
    EXPECT_GT(at_pointer, 0) << "the pointer's star";
  });
  click(55, 420);
  EXPECT_EQ(run(), 0);
}

// The banner's window holds 17 letters; each start is shown for 9 frames as the letters slide
// in pixel by pixel, and the text with its blanks goes right through before it starts again.
TEST_F(SetupScreen, TheBannerRunsThroughItsWholeTextBeforeItStartsAgain) {
  const int length = int(std::strlen(banner_text));
  const int period = (length - 17 + 1) * 9;
  std::vector<std::vector<uint8_t>> shown;
  for (int i = 0; i < period + 400; ++i)
    then([&] {
      std::vector<uint8_t> v;
      for (int y = 113; y <= 125; ++y)
        for (int x = 238; x < 370; ++x) v.push_back(uint8_t(pixel(x, y)));
      shown.push_back(std::move(v));
    });
  click(55, 420);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(shown.size(), size_t(period + 400));
  const std::vector<uint8_t> blank(shown[0].size(), 0);
  const size_t with_text = 300;  // well into the first words
  ASSERT_NE(shown[with_text], blank);
  size_t again = with_text + 1;
  while (again < shown.size() && shown[again] != shown[with_text]) ++again;
  EXPECT_EQ(again - with_text, size_t(period));
  // The closing words pass through the window, then the closing blanks leave it empty.
  EXPECT_NE(shown[period - 100], blank);
  EXPECT_EQ(shown[period - 10], blank);
}

// A pointer on the move: the star left at one place is drawn there once a frame in the same
// colour, so it shows and goes every other frame until its 26 draws are done.
TEST_F(SetupScreen, EachStarKeepsItsColourDownTheTrail) {
  // The middle of the cross-bar of the star left at (140, 200): no other star of the trail
  // passes there, and no other stroke of its own.
  const int X = 140, top = 200 - 17 + 10;
  std::vector<int> seen;
  for (int i = 0; i < 60; ++i)
    then([&seen, i] {
      seen.push_back(pixel(X, top));
      if (i < 28) input().move_to(40 + 20 * i, 200);
    });
  click(55, 420);
  EXPECT_EQ(run(), 0);
  const int background = seen[0];
  size_t first = 0;
  while (first < seen.size() && seen[first] == background) ++first;
  ASSERT_EQ(first, 6u) << "the star appears the frame after the pointer got there";
  const int shown = seen[first];
  for (size_t k = 0; k < 26; ++k)
    EXPECT_EQ(seen[first + k], k % 2 ? background : shown) << "draw " << k + 1;
  for (size_t k = first + 26; k < seen.size(); ++k) EXPECT_EQ(seen[k], background) << k;
}

TEST_F(SetupScreen, WithoutAMouseEnterPlays) {
  hb->mouse_present = false;
  frames(5);
  type("x");
  key(13);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(players, 2);
  EXPECT_EQ(isalive[1], 1);
}

// --players and --board without --quick preset the screen's choices, and --equal is what Enter
// chooses without a mouse.
TEST_F(SetupScreen, TheCommandLinePresetsTheChoices) {
  launch_options().players = 3;
  launch_options().board_w = 18;
  launch_options().board_h = 22;
  launch_options().board_given = true;
  launch_options().equal = true;
  hb->mouse_present = false;
  frames(3);
  then([&] { EXPECT_EQ(tick(125, 250), 33) << "three players marked"; });
  key(13);
  EXPECT_EQ(run(), 1) << "EQUAL PLAY";
  EXPECT_EQ(players, 3);
  EXPECT_EQ(width, 18);
  EXPECT_EQ(height, 22);
  launch_options() = LaunchOptions{};
}

// What the settings file and "play again" hand over: names, colours, sound, orbs, the own
// statistics and a random board, each shown as the screen starts; the choices go to the hook.
TEST_F(SetupScreen, PresetsStartTheScreenAndTheChoicesAreHandedOn) {
  SetupPresets& p = launch_options().presets;
  p.names[1] = "Zoe";
  p.colours = {100, 44, 61, 57};
  p.sound = 1;
  p.orbs = 0;
  p.own_stats = 1;
  p.random_board = true;
  std::optional<SetupChoices> left;
  on_setup_left([&](const SetupChoices& c) { left = c; });
  hb->mouse_present = false;
  frames(3);
  then([&] {
    EXPECT_EQ(tick(500, 375), 38) << "random size marked";
    EXPECT_EQ(tick(50, 200), 41) << "Sound marked";
    EXPECT_EQ(tick(570, 420), 0) << "no orbs";
    EXPECT_EQ(tick(480, 420), 40) << "own statistics";
  });
  key(13);
  EXPECT_EQ(run(), 0);
  on_setup_left(nullptr);
  EXPECT_STREQ(pname[1], "Zoe");
  EXPECT_EQ(pcol[0], 100);
  EXPECT_EQ(noisy, 1);
  EXPECT_EQ(balls, 0);
  EXPECT_EQ(UD_MONSTERS, 1);
  EXPECT_GE(width, 10) << "drawn as the screen is left";
  ASSERT_TRUE(left);
  EXPECT_EQ(left->width, 0) << "remembered as random";
  EXPECT_EQ(left->names[1], "Zoe");
  EXPECT_EQ(left->colours[0], 100);
  EXPECT_TRUE(left->sound && !left->orbs && left->own_stats);
  launch_options() = LaunchOptions{};
}

TEST_F(SetupScreen, AMissingPictureIsNamed) {
  fs::path dir = fs::temp_directory_path() / ("vonde_setup_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(VONDE_TEST_DATA_DIR, dir);
  fs::remove(dir / "star.dat");
  set_data_dir(dir.string());
  EXPECT_EQ(run(), 1);
  EXPECT_NE(printed.find("\"star.dat\" is missing"), std::string::npos) << printed;
  fs::remove_all(dir);
}

TEST(SetupDrawing, NiceEllipseAndMark) {
  use_headless();
  reset_graphics();
  setfillstyle(SOLID_FILL, 0);
  setcolor(15);
  niceellipse(100, 100, 50, 30);
  EXPECT_EQ(getcolor(), 7);
  EXPECT_EQ(pixel(100, 100), 0);
  EXPECT_EQ(pixel(150, 100), 27);
  EXPECT_EQ(pixel(151, 100), 26);
  EXPECT_EQ(pixel(152, 100), 25);
  EXPECT_EQ(pixel(100, 68), 25);
  EXPECT_EQ(pixel(153, 100), 0);

  mark(300, 200, 33);
  for (auto [x, y] : {std::pair{279, 206}, {300, 212}, {321, 206}, {300, 218}, {300, 219},
                      {300, 217}, {290, 209}})
    EXPECT_EQ(pixel(x, y), 33) << x << "," << y;
  EXPECT_EQ(pixel(300, 215), 0) << "the tick is open between its two strokes";
  setcolor(7);
  line(400, 100, 400, 120);
  EXPECT_EQ(pixel(401, 110), 0) << "one pixel wide again";
  mark(300, 200, 0);
  for (uint8_t v : screen().pixels) ASSERT_TRUE(v == 0 || v == 25 || v == 26 || v == 27 || v == 7);
}

// The set-up as a player meets it, through the program and its scripts.
class SetupScript : public ::testing::Test {
 protected:
  fs::path out;
  std::string output;

  void SetUp() override {
    out = fs::temp_directory_path() /
          ("vonde_setup_script_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(out);
  }
  void TearDown() override { fs::remove_all(out); }

  int play(const std::string& script, const std::string& args, int seed = 5) {
    fs::remove_all(out);
    output.clear();
    return test::run_exe("--headless --script " VONDE_SOURCE_DIR "/tests/scripts/" + script +
                             " --out " + out.string() + " --seed " + std::to_string(seed) +
                             " --data-dir " VONDE_TEST_DATA_DIR " " + args,
                         output);
  }
  nlohmann::json dump(const std::string& name) {
    std::ifstream f(out / (name + ".json"));
    return nlohmann::json::parse(f, nullptr, false);
  }
};

TEST_F(SetupScript, PlayersFromTheNames) {
  struct Case {
    const char* args;
    int players;
    nlohmann::json alive;
  } cases[] = {{"", 2, {1, 1, 0, 0}}, {"Ann Bob Cy", 3, {1, 1, 1, 0}}};
  for (const Case& c : cases) {
    ASSERT_EQ(play("setup_players.txt", c.args), 3) << output;
    EXPECT_EQ(dump("setup")["players"], c.players) << c.args;
    EXPECT_EQ(dump("setup")["isalive"], nlohmann::json({0, 0, 0, 0})) << "still choosing";
    nlohmann::json game = dump("game");
    EXPECT_EQ(game["players"], c.players) << c.args;
    EXPECT_EQ(game["isalive"], c.alive) << c.args;
    EXPECT_EQ(game["width"], 25);
  }
}

TEST_F(SetupScript, RandomThenSmallGivesFifteen) {
  ASSERT_EQ(play("setup_sizes.txt", ""), 3) << output;
  EXPECT_EQ(dump("random")["width"], 0);
  EXPECT_EQ(dump("game")["width"], 15);
  EXPECT_EQ(dump("game")["height"], 15);
}

TEST_F(SetupScript, RandomLastGivesTwoSidesOfTheirOwn) {
  std::set<std::pair<int, int>> sizes;
  bool differ = false;
  for (int seed : {1, 2, 3, 4, 5}) {
    ASSERT_EQ(play("setup_random_last.txt", "", seed), 3) << output;
    int w = dump("game")["width"], h = dump("game")["height"];
    EXPECT_GE(w, 10);
    EXPECT_LE(w, 29);
    EXPECT_GE(h, 10);
    EXPECT_LE(h, 29);
    differ |= w != h;
    sizes.insert({w, h});
  }
  EXPECT_TRUE(differ) << "width and height are drawn each on its own";
  EXPECT_GT(sizes.size(), 1u);
}

TEST_F(SetupScript, NamesTypedAndBackspaceAtTheStart) {
  // An eight-letter name ends by itself; otherwise the click on the second name would never be
  // taken and the run would stop with status 4.
  ASSERT_EQ(play("setup_names.txt", ""), 3) << output;
  EXPECT_EQ(dump("game")["pname"], nlohmann::json({"Abcdefgh", "Zed", "Quennit", "Dravik"}));
}

TEST_F(SetupScript, AClickOnNothing) {
  ASSERT_EQ(play("setup_nothing.txt", ""), 3) << output;
  nlohmann::json before = dump("before"), after = dump("after");
  for (const char* k : {"players", "width", "height", "noisy", "balls", "UD_MONSTERS", "pcol", "pname"})
    EXPECT_EQ(before[k], after[k]) << k;
  EXPECT_EQ(dump("game")["players"], 4) << "the screen went on taking clicks";
}

TEST_F(SetupScript, QQuits) {
  EXPECT_EQ(play("setup_quit.txt", ""), 0) << output;
  nlohmann::json final = dump("final");
  ASSERT_FALSE(final.is_discarded());
  EXPECT_EQ(final["isalive"], nlohmann::json({0, 0, 0, 0}));
}

}  // namespace
}  // namespace vonde
