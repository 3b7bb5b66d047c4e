/*
 * Checks how picture files get from the data folder into the global blocks the board draws from,
 * and how the program ends when one cannot be read. The fixture writes a file with its own content
 * for each board picture in PICTURE_FILES, so a block's bytes tell which file filled it. Tests
 * then call readingfx() or load_picture(), often after damaging a file, and compare blocks, exit
 * status and the printed line. The data folder and the blocks are shared by the whole process, so
 * TearDown releases and restores them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/system.h"
#include "screen/picture_files.h"
#include "screen/pictures.h"
#include "test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

// Points at the global slot, not at the memory it holds, so an entry stays valid when the pictures
// are released or loaded again. The slot itself may be null before readingfx().
struct Expected {
  std::string name;
  Block* entry;
};

// The entry each store of the list names (picture_files.h).
Block* entry_named(const PictureFile& f) {
  switch (f.store) {
    case PictureStore::TILE: return &tile[f.entry];
    case PictureStore::TERRAIN: return &terrt[f.entry];
    case PictureStore::EXPLOSION: return &shroom[f.entry];
    case PictureStore::ORB: return &ball[f.entry];
    // START and SPARKS are single blocks, so f.entry plays no part for them.
    case PictureStore::START: return &start;
    case PictureStore::SPARKS: return &sparks;
    // Null for stores outside the board pictures. board_pictures() filters with board_store()
    // first; a store that passes that filter needs a case here, or the tests would dereference
    // null.
    default: return nullptr;
  }
}

// The board pictures and their entries, in reading order.
const std::vector<Expected>& board_pictures() {
  // Built on the first call and kept, so references and indexes into it stay good. Index k also
  // picks the file's content.
  static const std::vector<Expected> t = [] {
    std::vector<Expected> v;
    for (const PictureFile& f : PICTURE_FILES)
      if (board_store(f.store)) v.push_back({f.name, entry_named(f)});
    return v;
  }();
  return t;
}

// File k of the table: every byte value four times (0x0D, 0x0A and 0x1A among them), shifted
// by k so that no two files are alike.
std::vector<uint8_t> content_of(size_t k, size_t size = PICTURE_BYTES) {
  std::vector<uint8_t> b(size);
  // The sum wraps at 256: for k = 3, byte 0 is 15 and byte 250 is 265 - 256 = 9. With 50 files the
  // first bytes run 0, 5, ... 245, so byte 0 alone identifies a file.
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i + k * 5);
  return b;
}

// Holds the old data folder and the temporary one for a single test; the blocks themselves are
// globals.
class PictureLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &use_headless();
    old_dir_ = data_dir();
    // The test's name is part of the path, so tests of this fixture do not share a folder.
    // Removing it first clears what an interrupted run left behind.
    dir_ = fs::temp_directory_path() /
           ("vonde_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    set_data_dir(dir_.string());
    for (size_t k = 0; k < board_pictures().size(); ++k) write(board_pictures()[k].name, content_of(k));
  }
  void TearDown() override {
    release_pictures();
    set_data_dir(old_dir_);
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps the bytes 0x0A and 0x0D as they are. The stream is a temporary that closes
    // at the end of the statement, so the file is complete when write() returns.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Runs `f`, which must end the program; gives its status and what it printed.
  template <typename F>
  std::pair<int, std::string> expect_exit(F f) {
    // Pretends that graphics are open, so that the check after the call can tell whether the
    // ending closed them. That check works because `f` runs on this process's own state.
    backend_->graphics_open = true;
    testing::internal::CaptureStderr();
    const int status = test::exit_status(f);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(backend_->graphics_open) << "graphics were not closed before the message";
    return {status, out};
  }
  std::string folder() const { return fs::absolute(dir_).lexically_normal().string(); }

  HeadlessBackend* backend_ = nullptr;
  std::string old_dir_;
  fs::path dir_;
};

TEST_F(PictureLoading, EachFileFillsExactlyItsEntry) {
  // 26 tiles, 8 terrains, 8 explosions, 6 orbs, the start and the sparks make 50.
  ASSERT_EQ(board_pictures().size(), 50u);
  readingfx();
  std::vector<const uint8_t*> seen;
  for (size_t k = 0; k < board_pictures().size(); ++k) {
    const Expected& e = board_pictures()[k];
    SCOPED_TRACE(e.name);
    ASSERT_NE(*e.entry, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(e.entry->get(), e.entry->get() + PICTURE_BYTES), content_of(k));
    // Compares the block with every earlier one, so a shared block is reported as such and not
    // just as wrong content.
    for (const uint8_t* p : seen) EXPECT_NE(p, *e.entry) << "two files share one block";
    seen.push_back(*e.entry);
  }
}

// Every entry of every store has one file, no file is named twice, and the pictures the rules
// name sit where the board looks for them.
TEST(PictureFiles, OneFilePerEntry) {
  std::set<std::string> names;
  std::map<std::pair<int, int>, int> entries;
  for (const PictureFile& f : PICTURE_FILES) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
    // A missing key starts at 0, so below an entry without a file reads 0 and one with two files
    // reads 2; both differ from the wanted 1.
    ++entries[{int(f.store), f.entry}];
  }
  const struct {
    PictureStore store;
    int entries;
  } stores[] = {{PictureStore::TILE, 26},   {PictureStore::TERRAIN, 8}, {PictureStore::EXPLOSION, 8},
                {PictureStore::ORB, 6},     {PictureStore::START, 1},   {PictureStore::SPARKS, 1},
                {PictureStore::POINTER, 4}, {PictureStore::LOGO, 2},    {PictureStore::LETTER, 7},
                {PictureStore::PANEL, 5},   {PictureStore::DEATH, 1}};
  size_t all = 0;
  for (const auto& s : stores)
    for (int e = 0; e < s.entries; ++e, ++all)
      EXPECT_EQ((entries[{int(s.store), e}]), 1) << "store " << int(s.store) << " entry " << e;
  // The loop looks only at the listed ranges, 69 entries in all. Equal totals rule out a further
  // file outside them, such as a tile 26.
  EXPECT_EQ(std::size(PICTURE_FILES), all);
  EXPECT_STREQ(picture_file(PictureStore::TILE, 0), "hat.dat");
  EXPECT_STREQ(picture_file(PictureStore::TILE, 1), "hat3.dat");
  EXPECT_STREQ(picture_file(PictureStore::TILE, 23), "hat2.dat");
  EXPECT_STREQ(picture_file(PictureStore::ORB, 0), "ball.dat");
  // Terrain codes count from 1 and the store from 0, hence the minus one.
  EXPECT_STREQ(picture_file(PictureStore::TERRAIN, LAND_TREES - 1), "tree.dat");
  EXPECT_STREQ(picture_file(PictureStore::TERRAIN, LAND_FLAMES - 1), "flame2.dat");
  EXPECT_EQ(picture_file(PictureStore::TILE, 26), nullptr);
}

TEST_F(PictureLoading, AllocatesOnceAndReloadsIntoTheSameBlocks) {
  readingfx();
  uint8_t* first_tile = tile[1];
  uint8_t* first_start = start;
  // hat3.dat is tile 1. Its new content proves that the second call really read the files again
  // and did not just keep the old blocks.
  write("hat3.dat", content_of(7));
  readingfx();
  EXPECT_EQ(tile[1].get(), first_tile);
  EXPECT_EQ(start.get(), first_start);
  EXPECT_EQ(std::vector<uint8_t>(tile[1].get(), tile[1].get() + PICTURE_BYTES), content_of(7));
  release_pictures();
  EXPECT_EQ(tile[1].get(), nullptr);
  EXPECT_EQ(sparks, nullptr);
  EXPECT_EQ(shroom[7], nullptr);
}

// Taking one file away stops the loading there: the files before it are in, those after it not.
TEST_F(PictureLoading, ReadsTheFilesInTableOrder) {
  // This first load allocates the blocks; the fill below needs memory to write to.
  readingfx();
  const auto& table = board_pictures();
  for (size_t gone = 0; gone < table.size(); ++gone) {
    SCOPED_TRACE(table[gone].name);
    // 0xEE is 238, not a multiple of 5, so it cannot be the first byte of any of the 50 files and
    // marks a block as not read.
    for (const Expected& e : table) std::fill(e.entry->get(), e.entry->get() + PICTURE_BYTES, uint8_t(0xEE));
    fs::rename(dir_ / table[gone].name, dir_ / "aside");
    auto [status, out] = expect_exit([] { readingfx(); });
    // Put back before anything is checked, so the next round has one file missing and not two.
    fs::rename(dir_ / "aside", dir_ / table[gone].name);
    EXPECT_EQ(status, 1);
    // The quotes are part of the search, so a longer name that merely ends in this one does not
    // match.
    EXPECT_NE(out.find("\"" + table[gone].name + "\""), std::string::npos) << out;
    for (size_t k = 0; k < table.size(); ++k) {
      uint8_t* p = *table[k].entry;
      // With gone = 2, files 0 and 1 must hold their content while 2 to 49 keep the marker.
      if (k < gone)
        ASSERT_EQ(std::vector<uint8_t>(p, p + PICTURE_BYTES), content_of(k)) << table[k].name;
      else
        ASSERT_EQ(p[0], 0xEE) << table[k].name << " was read too early";
    }
  }
}

TEST_F(PictureLoading, MissingOrShortFileEndsWithOneLine) {
  struct Case {
    const char* what;
    // SIZE_MAX stands for no file because 0 is a case of its own: an empty file is reported as too
    // short, not as missing.
    size_t bytes;  // what is left of hat.dat; SIZE_MAX: no file at all
    std::string line;
  };
  const Case cases[] = {
      {"missing", SIZE_MAX, "vonde: picture file \"hat.dat\" is missing from " + folder() + "\n"},
      {"short", 812, "vonde: picture file \"hat.dat\" is too short (812 of 1024 bytes) in " + folder() + "\n"},
      {"empty", 0, "vonde: picture file \"hat.dat\" is too short (0 of 1024 bytes) in " + folder() + "\n"},
      {"one byte short", 1023,
       "vonde: picture file \"hat.dat\" is too short (1023 of 1024 bytes) in " + folder() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp or the case before has left a hat.dat, which must go for the missing case to be one.
    fs::remove(dir_ / "hat.dat");
    if (c.bytes != SIZE_MAX) write("hat.dat", content_of(1, c.bytes));
    auto [status, out] = expect_exit([] { readingfx(); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, c.line);
  }
}

TEST_F(PictureLoading, AFileThatIsThereButCannotBeReadSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* why;
  };
  std::vector<Case> cases = {
      {"a folder of that name", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
      {"a link that leads to itself", [](const fs::path& p) { fs::create_symlink(p, p); },
       "Too many levels of symbolic links"},
  };
  if (geteuid() != 0)  // the superuser reads whatever the permissions say
    cases.push_back({"no permission to read",
                     [](const fs::path& p) {
                       std::ofstream(p) << std::string(PICTURE_BYTES, 'x');
                       fs::permissions(p, fs::perms::none);
                     },
                     "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder or link of that name must also be gone before the next case can be made. The folder
    // is empty, so a plain remove is enough, and for a link it takes the link itself.
    fs::remove(dir_ / "hat.dat");
    c.make(dir_ / "hat.dat");
    auto [status, out] = expect_exit([] { readingfx(); });
    fs::remove(dir_ / "hat.dat");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "vonde: picture file \"hat.dat\" cannot be read in " + folder() + ": " + c.why + "\n");
  }
}

TEST_F(PictureLoading, LoadPictureReadsExactlyTheSizeAsked) {
  // A larger picture, and a file longer than asked: the rest of the file is not read and the
  // bytes beyond the picture are not touched.
  write("death.dat", content_of(3, 4096 + 10));
  // The one byte beyond the picture is a guard: it must still be 0x77 after 4096 bytes are read
  // from a file of 4106.
  std::vector<uint8_t> into(4096 + 1, 0x77);
  load_picture("death.dat", into.data(), 4096);
  EXPECT_EQ(std::vector<uint8_t>(into.begin(), into.end() - 1), content_of(3, 4096));
  EXPECT_EQ(into.back(), 0x77);

  write("star.dat", content_of(9, 1000));
  std::vector<uint8_t> star(PICTURE_BYTES, 0x55);
  // No size is given, so the default of 1024 applies and 1000 bytes are too few. The buffer must
  // keep its 0x55 throughout, so the bytes that were there may not reach it before the length is
  // known.
  auto [status, out] = expect_exit([&] { load_picture("star.dat", star.data()); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "vonde: picture file \"star.dat\" is too short (1000 of 1024 bytes) in " + folder() + "\n");
  EXPECT_EQ(star, std::vector<uint8_t>(PICTURE_BYTES, 0x55)) << "a short file changed the picture";
}

}  // namespace
}  // namespace vonde
