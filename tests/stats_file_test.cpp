/*
 * Checks the user's creature values from stats.dat: reading them into mondata, using them in
 * create(), and building the same bytes from a text source. A file is 26 records of 13 bytes, one
 * for each kind from 1 up. Most fixture tests write such a file into a folder of their own, call
 * read_user_statistics(), and then look at mondata or summon a creature. The values count only
 * when a file has been read and UD_MONSTERS is on. The last two tests need no fixture, as they
 * compare only bytes and error messages.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "creatures/catalogue.h"
#include "creatures/stats_file.h"
#include "game_fixture.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/pictures.h"
#include "tools/stats_source.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// One record with every field named.
struct Record {
  // The order of the fields is the order of the bytes in the file, so a braced list of 13 numbers
  // reads as a record. Byte 1 is the old attack and byte 7 the one that counts.
  uint8_t graphic, old_attack, id, status, mshots, fire, mmoves, attack, defend, spells, fly,
      range, immunities;
  Bytes bytes() const {
    return {graphic, old_attack, id, status, mshots, fire, mmoves, attack, defend, spells, fly,
            range, immunities};
  }
};

// Every kind as an ordinary creature with the given values, so a test changes only what it needs.
Bytes file_of(Record r = {1, 90, 2, 1, 0, 0, 2, 3, 4, 0, 0, 5, 0}) {
  Bytes b;
  for (int k = 1; k <= KINDS; ++k) {
    Bytes one = r.bytes();
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

// Kinds count from 1 and bytes from 0: byte 6 of kind 2 is at 13 + 6 = 19. Neither is checked
// against the size of the file.
void set_field(Bytes& file, int kind, int byte, uint8_t v) {
  file[(kind - 1) * STATS_RECORD_BYTES + byte] = v;
}

class StatsFile : public ::testing::Test {
 protected:
  fs::path dir;
  std::string old_dir;

  void SetUp() override {
    use_headless();
    reset_game();
    // The data folder is shared by the whole program, so the one in place is kept for TearDown.
    old_dir = data_dir();
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("vonde_stats_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    set_data_dir(dir.string());
  }
  void TearDown() override {
    set_data_dir(old_dir);
    fs::remove_all(dir);
    reset_game();
  }

  void write(const Bytes& b) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(dir / "stats.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }

  // A creature of `kind` summoned into a fresh slot with the option on.
  static monster summon(uint8_t kind, int slot = 1) {
    // The option stays on after the call; a test that wants the built-in values has to turn it off
    // itself.
    UD_MONSTERS = 1;
    std::memset(&mon[0][slot], 0, sizeof(monster));
    // Returned as a copy, since the next summon clears and fills the same slot.
    return create(0, int8_t(slot), kind, STATUS_REAL, 3, 3);
  }
};

TEST_F(StatsFile, RecordsFillTheirKindsInOrder) {
  Bytes file;
  // Neighbouring bytes always differ, so a field taken from the byte beside its own is caught.
  // Kind 26 starts at byte 325, which holds 325 - 251 = 74.
  for (int i = 0; i < KINDS * STATS_RECORD_BYTES; ++i) file.push_back(uint8_t(i % 251));
  write(file);
  ASSERT_TRUE(read_user_statistics());
  EXPECT_EQ(mondata_read, 1);
  for (int kind : {1, 2, 26}) {
    const int b = (kind - 1) * STATS_RECORD_BYTES;
    auto at = [&](int i) { return uint8_t((b + i) % 251); };
    const monster& u = mondata[kind];
    EXPECT_EQ(u.graphic, at(0)) << kind;
    EXPECT_EQ(u.id, at(2)) << kind;
    EXPECT_EQ(u.status, at(3)) << kind;
    EXPECT_EQ(u.mshots, at(4)) << kind;
    EXPECT_EQ(u.fire, at(5)) << kind;
    EXPECT_EQ(u.mmoves, at(6)) << kind;
    EXPECT_EQ(u.attack, at(7)) << kind << ": byte 7 replaces byte 1";
    EXPECT_EQ(u.defend, at(8)) << kind;
    EXPECT_EQ(u.spellnum, at(9)) << kind;
    EXPECT_EQ(u.fly, at(10)) << kind;
    EXPECT_EQ(u.range, at(11)) << kind;
    EXPECT_EQ(u.immunities, at(12)) << kind;
  }
  const monster zero{};
  EXPECT_EQ(std::memcmp(&mondata[0], &zero, sizeof zero), 0) << "entry 0 is not filled";
  EXPECT_EQ(std::memcmp(&mondata[27], &zero, sizeof zero), 0) << "entry 27 is not filled";
}

TEST_F(StatsFile, ShortFilesKeepZerosAndExtraBytesAreIgnored) {
  const Record r{11, 12, 13, 3, 14, 2, 15, 16, 17, 18, 1, 19, 3};
  const Bytes full = file_of(r);
  struct Case {
    size_t size;
    int whole_kinds;  // records read in full
  } cases[] = {{0, 0}, {7, 0}, {13, 1}, {20, 1}, {337, 25}, {338, 26}, {400, 26}};
  for (const Case& c : cases) {
    // Each size starts from an empty folder and a reset game, so no values of a longer file are
    // left in mondata.
    SetUp();
    Bytes b = full;
    b.resize(c.size, 99);  // a longer file carries bytes after the last record
    write(b);
    ASSERT_TRUE(read_user_statistics()) << c.size;
    EXPECT_EQ(mondata_read, 1) << c.size;
    for (int kind = 1; kind <= KINDS; ++kind) {
      const monster& u = mondata[kind];
      if (kind <= c.whole_kinds) {
        EXPECT_EQ(u.attack, 16) << c.size << " kind " << kind;
        EXPECT_EQ(u.immunities, 3) << c.size << " kind " << kind;
      } else if (kind > c.whole_kinds + 1 || c.size % STATS_RECORD_BYTES == 0) {
        // The kind right after the whole ones may be half read and is passed over: 20 bytes give
        // kind 1 in full and 7 bytes of kind 2, so zeros are expected from kind 3 on. At a
        // multiple of 13 no record is cut, and the very next kind must be zero too.
        EXPECT_EQ(u.graphic, 0) << c.size << " kind " << kind;
        EXPECT_EQ(u.immunities, 0) << c.size << " kind " << kind;
      }
    }
    EXPECT_EQ(mondata[27].graphic, 0) << c.size;
    TearDown();
  }
  // Cut after byte 6 of kind 1: the attack still holds byte 1, the later fields are zero.
  SetUp();
  write(Bytes(full.begin(), full.begin() + 7));
  read_user_statistics();
  EXPECT_EQ(mondata[1].mmoves, 15);
  EXPECT_EQ(mondata[1].attack, 12);
  EXPECT_EQ(mondata[1].defend, 0);
  EXPECT_EQ(mondata[1].range, 0);
}

TEST_F(StatsFile, SummonedCreaturesTakeTheFilesValues) {
  Bytes file = file_of();
  // The book gets one entry more than the count in the file, so 0 still gives a book.
  set_field(file, KIND_RED_DRAGON, 9, 0);
  // 130 + 1 = 131 is above 128, and taking 128 off leaves a book of 3 entries.
  set_field(file, KIND_LION, 9, 130);
  set_field(file, KIND_LION, 3, 3);  // undead, though the built-in lion is not
  // 255 + 1 wraps to 0 in a byte, which is the way to say no book at all.
  set_field(file, KIND_GOLD_DRAGON, 9, 255);
  set_field(file, KIND_SKELETON, 3, 1);  // a built-in undead made living
  set_field(file, KIND_UNKNOWN_BEAST, 6, 4);
  write(file);
  ASSERT_TRUE(read_user_statistics());

  monster d = summon(KIND_RED_DRAGON);
  EXPECT_EQ(d.spellnum, 1) << "a count of 0: a book of one empty entry";
  EXPECT_EQ(d.spells[0], 0);
  EXPECT_EQ(d.mmoves, 2);
  EXPECT_EQ(d.attack, 3) << "byte 7, not byte 1";
  EXPECT_EQ(d.defend, 4);
  EXPECT_EQ(d.range, 5);
  EXPECT_EQ(d.graphic, 8) << "the picture stays the built-in one";
  EXPECT_STREQ(d.name, "Red Dragon");
  EXPECT_EQ(d.alignment, -1);

  monster l = summon(KIND_LION);
  EXPECT_EQ(l.spellnum, 3);
  for (int e = 1; e < 3; ++e) {
    EXPECT_GE(l.spells[e], 1);
    EXPECT_LE(l.spells[e], 3);
  }
  EXPECT_EQ(l.status, STATUS_UNDEAD);
  // The id is made from the kind and the status: the file has 2 in the id byte of every kind.
  EXPECT_EQ(l.id, KIND_LION + UNDEAD_BIT);

  EXPECT_EQ(summon(KIND_GOLD_DRAGON).spellnum, 0);

  monster s = summon(KIND_SKELETON);
  EXPECT_EQ(s.status, STATUS_REAL);
  EXPECT_EQ(s.id, KIND_SKELETON) << "a living kind loses the undead mark that blows look at";

  monster b = summon(KIND_UNKNOWN_BEAST);
  EXPECT_EQ(b.mmoves, 4);
  EXPECT_EQ(b.status, STATUS_REAL) << "the beast's drawn status is replaced";

  // A wizard turned into a lion keeps the built-in lion.
  monster w = summon(KIND_LION, 0);
  // The file says 2 moves and an attack of 3, but slot 0 does not take them even with the option
  // on.
  EXPECT_EQ(w.mmoves, 4);
  EXPECT_EQ(w.attack, 4);
  EXPECT_EQ(w.status, STATUS_REAL);
}

TEST_F(StatsFile, WithoutTheFileTheCatalogueStaysBuiltIn) {
  EXPECT_FALSE(read_user_statistics());
  EXPECT_EQ(mondata_read, 0);
  // With the option on and no file, mondata holds nothing useful, so create() must keep to the
  // catalogue.
  for (int16_t option : {0, 1}) {
    UD_MONSTERS = option;
    std::memset(&mon[1][3], 0, sizeof(monster));
    monster d = create(1, 3, KIND_RED_DRAGON, STATUS_REAL, 2, 2);
    EXPECT_EQ(d.attack, 7) << option;
    EXPECT_EQ(d.mmoves, 3) << option;
    EXPECT_EQ(d.spellnum, 0) << option;
  }
  // Nor does a file read with the option off change anything.
  write(file_of());
  ASSERT_TRUE(read_user_statistics());
  UD_MONSTERS = 0;
  EXPECT_EQ(create(1, 4, KIND_RED_DRAGON, STATUS_REAL, 2, 3).attack, 7);
}

TEST_F(StatsFile, ReadAsTheFirstStepOfTheLoading) {
  // readingfx() loads pictures as well, so this test needs a folder that has them, not the
  // fixture's own.
  test::BlankPictures pictures("stats");
  set_data_dir(pictures.dir.string());
  readingfx();
  EXPECT_EQ(mondata_read, 0) << "no file, nothing read";
  // Frees the first load's pictures before readingfx() loads them again.
  release_pictures();

  Bytes file = file_of();
  std::ofstream(pictures.dir / "stats.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  readingfx();
  EXPECT_EQ(mondata_read, 1);
  EXPECT_EQ(mondata[26].attack, 3);
  release_pictures();
}

// The shipped file holds the built-in values, as near as its format can say them.
TEST_F(StatsFile, ShippedFileHoldsTheCatalogue) {
  set_data_dir(VONDE_TEST_DATA_DIR);
  ASSERT_TRUE(read_user_statistics());
  for (int kind = 1; kind <= KINDS; ++kind) {
    UD_MONSTERS = 0;
    std::memset(&mon[2][1], 0, sizeof(monster));
    // With the option off this is the catalogue's creature, although the file has just been read.
    const monster built = create(2, 1, uint8_t(kind), STATUS_REAL, 1, 1);
    const monster& u = mondata[kind];
    EXPECT_EQ(u.graphic, built.graphic) << kind;
    EXPECT_EQ(u.fire, built.fire) << kind;
    EXPECT_EQ(u.range, built.range) << kind;
    EXPECT_EQ(u.immunities, built.immunities) << kind;
    // The same reckoning create() applies to the count: 0 gives 1, 130 gives 3 and 255 gives 0.
    int book = uint8_t(u.spellnum + 1);
    if (book > 128) book -= 128;
    EXPECT_EQ(book, built.spellnum) << kind << ": the same size of book";
    if (kind == KIND_UNKNOWN_BEAST) continue;  // its other values are drawn
    EXPECT_EQ(u.status == STATUS_UNDEAD, built.status == STATUS_UNDEAD) << kind;
    EXPECT_EQ(u.mmoves, built.mmoves) << kind;
    EXPECT_EQ(u.attack, built.attack) << kind;
    EXPECT_EQ(u.defend, built.defend) << kind;
    EXPECT_EQ(u.fly, built.fly) << kind;
    if (kind != KIND_GOLD_DRAGON) {
      EXPECT_EQ(u.mshots, built.mshots) << kind;
    }
  }
}

// Ties the text source to the binary file: a change to one without the other fails here.
TEST(StatsSource, TheShippedSourceIsTheShippedFile) {
  std::ifstream in(VONDE_SOURCE_DIR "/assets/stats.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Bytes bytes;
  std::string error;
  ASSERT_TRUE(parse_stats_source(text.str(), "stats.txt", bytes, error)) << error;
  ASSERT_EQ(bytes.size(), size_t(KINDS * STATS_RECORD_BYTES));
  std::ifstream dat(VONDE_TEST_DATA_DIR "/stats.dat", std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function.
  const Bytes shipped((std::istreambuf_iterator<char>(dat)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, shipped);
}

TEST(StatsSource, MistakesAreNamedWithTheirLine) {
  std::string good;
  for (int k = 1; k <= KINDS; ++k)
    good += std::to_string(k) + " Kind " + std::to_string(k) + " | 1 2 3 1 0 0 2 3 4 0 0 5 0\n";
  Bytes bytes;
  std::string error;
  // Comments and blank lines are skipped and do not upset the count of the kinds.
  ASSERT_TRUE(parse_stats_source("# a comment\n\n" + good, "s.txt", bytes, error)) << error;
  EXPECT_EQ(bytes.size(), size_t(338));
  // Byte 6 of the second record, the moves of kind 2.
  EXPECT_EQ(bytes[13 + 6], 2);

  auto line_of = [&](int k) {
    return std::to_string(k) + " Kind | 1 2 3 1 0 0 2 3 4 0 0 5 0\n";
  };
  auto without = [&](int k) {
    std::string t;
    for (int i = 1; i <= KINDS; ++i)
      if (i != k) t += line_of(i);
    return t;
  };
  struct Case {
    std::string text, message;
  } cases[] = {
      {without(5), "s.txt:5: kind 5 comes next, not 6"},
      {without(26), "s.txt:25: kind 26 is missing"},
      {good + line_of(27), "s.txt:27: there are only 26 kinds"},
      {"1 Beholder | 3 3 1 1 1 2 1 3 4 0 1 6\n", "s.txt:1: kind 1 has 12 values, not 13"},
      {"1 Beholder | 3 3 1 1 1 2 1 3 4 0 1 6 2 9\n", "s.txt:1: more than 13 values"},
      {"1 Beholder | 3 3 1 1 1 2 1 3 4 256 1 6 2\n", "s.txt:1: '256' is not a value 0..255"},
      {"1 Beholder | 3 3 1 1 1 -2 1 3 4 0 1 6 2\n", "s.txt:1: '-2' is not a value 0..255"},
      {"1 Beholder 3 3 1 1 1 2 1 3 4 0 1 6 2\n", "s.txt:1: a kind's line is"},
      {"Beholder | 3 3 1 1 1 2 1 3 4 0 1 6 2\n", "s.txt:1: the line must start with"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(parse_stats_source(c.text, "s.txt", bytes, error)) << c.message;
    // Only the start of the message is compared, so the expected texts may stop short of the full
    // wording.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    // The good source above left 338 bytes here, so a failed parse has to empty the output and not
    // just leave it alone.
    EXPECT_TRUE(bytes.empty());
  }
}

}  // namespace
}  // namespace vonde
