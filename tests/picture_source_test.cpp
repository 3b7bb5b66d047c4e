/*
 * Checks the text form of pictures against raw pixel bytes in both directions. The first test
 * compares each .txt source with the compiled file of the same stem, then sends those bytes
 * through picture_to_source and parse_picture_source and expects them back. The parser tests
 * change the vector from good_lines and hand the text made by join to the parser. The last two
 * feed hand-built PictureSource values to the writer, at the limit of its legend and with sizes it
 * refuses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/picture_source.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps newline translation away from the bytes, and istreambuf_iterator does not skip
// white space. A file that cannot be opened gives an empty vector, which the caller's size check
// reports.
std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every picture source compiles into a file of the game's exact size, and turning those bytes
// back into a source and compiling that again gives the same bytes.
TEST(PictureSource, EverySourceRoundTripsThroughItsCompiledFile) {
  const fs::path sources = fs::path(VONDE_SOURCE_DIR) / "assets" / "pictures";
  // Counted so that a folder without a single .txt file fails at the end instead of passing with
  // nothing checked.
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(sources)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++seen;
    PictureSource src;
    std::string error;
    ASSERT_TRUE(read_picture_source(entry.path().string(), src, error)) << error;

    const std::vector<uint8_t> compiled = read_bytes(fs::path(VONDE_TEST_DATA_DIR) / (name + ".dat"));
    // One byte a pixel: 64 x 64 = 4096 for death, 32 x 32 = 1024 for the others. The ASSERT on it
    // must come before raw is built, so that compiled is known to hold side * side bytes.
    const size_t expected = name == "death" ? 4096 : 1024;
    ASSERT_EQ(compiled.size(), expected);
    EXPECT_EQ(compiled, src.pixels);

    const int side = name == "death" ? 64 : 32;
    PictureSource raw{side, side, compiled};
    std::string text;
    ASSERT_TRUE(picture_to_source(raw, name, text, error)) << error;
    PictureSource again;
    ASSERT_TRUE(parse_picture_source(text, name + " (decompiled)", again, error)) << error;
    EXPECT_EQ(again.width, side);
    EXPECT_EQ(again.height, side);
    EXPECT_EQ(again.pixels, compiled);
  }
  EXPECT_GT(seen, 0) << "no picture sources in " << sources;
}

// A well-formed 32 x 32 source whose lines can be spliced for the malformed cases.
std::vector<std::string> good_lines() {
  std::vector<std::string> l = {"; a test picture", "size 32 32", "key . 255", "key K 0",
                                "key o 254", "rows"};
  for (int r = 0; r < 32; ++r) l.push_back(std::string(32, r % 2 ? '.' : 'K'));
  l[6 + 5][7] = 'o';
  return l;
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(PictureSource, ParsesLegendRowsCommentsAndLineEndings) {
  std::vector<std::string> l = good_lines();
  // Index 20 falls between rows 13 and 14. If the comment counted as a row, the text would hold 33
  // of them.
  l.insert(l.begin() + 20, "; a comment between rows");
  l[3] += "\r";  // a line written on another system
  l.push_back("");
  PictureSource p;
  std::string error;
  ASSERT_TRUE(parse_picture_source(join(l), "t.txt", p, error)) << error;
  ASSERT_EQ(p.pixels.size(), 1024u);
  EXPECT_EQ(p.pixels[0], 0);
  EXPECT_EQ(p.pixels[32], 255);
  // Row 5 is odd, so its background is 255: the o at 5 * 32 + 7 = 167 gives 254, and its neighbour
  // at 168 is back to 255.
  EXPECT_EQ(p.pixels[5 * 32 + 7], 254);
  EXPECT_EQ(p.pixels[5 * 32 + 8], 255);
}

TEST(PictureSource, MalformedSourcesNameTheFileAndLine) {
  struct Case {
    const char* what;
    // A plain function pointer, which works because the lambdas capture nothing. Each call builds
    // its own good lines, so no case sees another's change.
    std::vector<std::string> (*make)();
    const char* message;
  };
  const Case cases[] = {
      {"short row", [] { auto l = good_lines(); l[17].pop_back(); return l; },
       "x.txt:18: row has 31 characters, expected 32"},
      {"long row", [] { auto l = good_lines(); l[6] += "."; return l; },
       "x.txt:7: row has 33 characters, expected 32"},
      {"unknown character", [] { auto l = good_lines(); l[9][4] = 'Z'; return l; },
       "x.txt:10: unknown character 'Z' in column 5 (no key line for it)"},
      {"space inside a row", [] { auto l = good_lines(); l[9][4] = ' '; return l; },
       "x.txt:10: unknown character ' ' (a space) in column 5 (no key line for it)"},
      {"too few rows", [] { auto l = good_lines(); l.pop_back(); return l; },
       "x.txt:37: 31 rows, expected 32"},
      {"too many rows", [] { auto l = good_lines(); l.push_back(l.back()); return l; },
       "x.txt:39: more than 32 rows, expected 32"},
      {"duplicate key", [] { auto l = good_lines(); l.insert(l.begin() + 5, "key K 4"); return l; },
       "x.txt:6: duplicate key 'K' (first given at line 4)"},
      {"key value too big", [] { auto l = good_lines(); l[2] = "key . 256"; return l; },
       "x.txt:3: bad key line: the value '256' is not 0..255"},
      {"key value not a number", [] { auto l = good_lines(); l[2] = "key . red"; return l; },
       "x.txt:3: bad key line: the value 'red' is not 0..255"},
      {"key of two characters", [] { auto l = good_lines(); l[2] = "key .. 255"; return l; },
       "x.txt:3: bad key line: the character must be one printable character other than ';'"},
      {"key line without value", [] { auto l = good_lines(); l[2] = "key ."; return l; },
       "x.txt:3: bad key line, expected 'key CHARACTER VALUE'"},
      {"size not allowed", [] { auto l = good_lines(); l[1] = "size 32 31"; return l; },
       "x.txt:2: size 32 x 31 is not allowed: a picture is 32 x 32 or 64 x 64"},
      {"size 16", [] { auto l = good_lines(); l[1] = "size 16 16"; return l; },
       "x.txt:2: size 16 x 16 is not allowed: a picture is 32 x 32 or 64 x 64"},
      {"size twice", [] { auto l = good_lines(); l.insert(l.begin() + 2, "size 32 32"); return l; },
       "x.txt:3: second size line (the first is line 2)"},
      {"bad size line", [] { auto l = good_lines(); l[1] = "size 32"; return l; },
       "x.txt:2: bad size line, expected 'size WIDTH HEIGHT'"},
      {"no size line", [] { auto l = good_lines(); l.erase(l.begin() + 1); return l; },
       "x.txt:5: 'rows' before the size line"},
      {"unknown header line", [] { auto l = good_lines(); l[2] = "colour . 255"; return l; },
       "x.txt:3: unknown line 'colour . 255', expected size, key or rows"},
      {"no rows line", [] { return std::vector<std::string>{"size 32 32", "key . 255"}; },
       "x.txt:2: no 'rows' line"},
      {"empty file", [] { return std::vector<std::string>{}; }, "x.txt:1: no size line"},
      // White space a stream would skip is not a blank here: no line is left without a word.
      {"a vertical tab alone", [] { auto l = good_lines(); l.insert(l.begin() + 2, "\v"); return l; },
       "x.txt:3: unknown line '\\x0b', expected size, key or rows"},
      {"a form feed alone", [] { auto l = good_lines(); l.insert(l.begin() + 2, " \f "); return l; },
       "x.txt:3: unknown line '\\x0c', expected size, key or rows"},
      {"a terminal's escape", [] { auto l = good_lines(); l[2] = "\x1b[2Jkey"; return l; },
       "x.txt:3: unknown line '\\x1b[2Jkey', expected size, key or rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureSource p;
    std::string error;
    EXPECT_FALSE(parse_picture_source(join(c.make()), "x.txt", p, error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(PictureSource, DecompilesAnyPictureThatFitsTheLegend) {
  // As many distinct values as there are legend characters (93), among them the special values
  // and the bytes a text mode would mangle; one more value does not fit.
  std::vector<uint8_t> values = {0x0D, 0x0A, 0x1A, 0, 247, 254, 255};
  // Seven values are there already, so this adds 87 more, 100 to 186, none equal to the seven.
  // With 1024 pixels to fill, picture_of uses each value at least once.
  for (int v = 100; values.size() < 94; ++v) values.push_back(uint8_t(v));
  auto picture_of = [](const std::vector<uint8_t>& vals) {
    PictureSource p{32, 32, std::vector<uint8_t>(1024)};
    for (int i = 0; i < 1024; ++i) p.pixels[i] = vals[i % vals.size()];
    return p;
  };
  std::string text, error;
  PictureSource back;
  // Without the last value 93 distinct ones remain, which just fit; the full 94 must be refused
  // below.
  const PictureSource many = picture_of(std::vector<uint8_t>(values.begin(), values.end() - 1));
  ASSERT_TRUE(picture_to_source(many, "many values", text, error)) << error;
  ASSERT_TRUE(parse_picture_source(text, "many", back, error)) << error;
  EXPECT_EQ(back.pixels, many.pixels);
  EXPECT_FALSE(picture_to_source(picture_of(values), "", text, error));
  EXPECT_EQ(error, "too many distinct values for the legend characters");

  PictureSource big{64, 64, std::vector<uint8_t>(4096)};
  // At most 61 distinct values, 0 to 59 and 255, so the legend can hold them. For example, i = 8
  // gives 56, below 60, and so pixel 8; i = 9 gives 63 and so 255.
  for (int i = 0; i < 4096; ++i) big.pixels[i] = uint8_t(i * 7 % 251 < 60 ? i % 60 : 255);
  ASSERT_TRUE(picture_to_source(big, "two lines\nof description", text, error)) << error;
  // Searching back from position 0 can match at the very start only, so this is a prefix test.
  // Each line of the description needs its own comment mark, or the parser would take the second
  // for a header line.
  EXPECT_EQ(text.rfind("; two lines\n; of description\nsize 64 64\n", 0), 0u);
  ASSERT_TRUE(parse_picture_source(text, "big", back, error)) << error;
  EXPECT_EQ(back.pixels, big.pixels);
}

TEST(PictureSource, DecompilingRefusesSizesNoPictureHas) {
  std::string text, error;
  // The 512 bytes do match 32 x 16, so the shape alone is wrong here; mismatched has an allowed
  // shape but 1000 pixels instead of 1024.
  PictureSource odd{32, 16, std::vector<uint8_t>(512)};
  EXPECT_FALSE(picture_to_source(odd, "", text, error));
  PictureSource mismatched{32, 32, std::vector<uint8_t>(1000)};
  EXPECT_FALSE(picture_to_source(mismatched, "", text, error));
}

}  // namespace
}  // namespace vonde
