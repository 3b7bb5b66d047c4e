#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>

#include "platform/font.h"

namespace vonde {
namespace {

std::array<uint8_t, 8> glyph(int ch) {
  std::array<uint8_t, 8> g{};
  for (int r = 0; r < 8; ++r) g[r] = font_row(static_cast<unsigned char>(ch), r);
  return g;
}

bool blank(const std::array<uint8_t, 8>& g) {
  for (uint8_t b : g)
    if (b) return false;
  return true;
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
  EXPECT_TRUE(blank(glyph(' ')));
  std::map<std::array<uint8_t, 8>, char> seen;
  for (int ch = 33; ch <= 126; ++ch) {
    SCOPED_TRACE(std::string(1, char(ch)));
    auto g = glyph(ch);
    EXPECT_FALSE(blank(g));
    auto [it, fresh] = seen.emplace(g, char(ch));
    EXPECT_TRUE(fresh) << "same glyph as " << it->second;
  }
}

TEST(Font, OutsidePrintableAsciiIsBlank) {
  for (int ch : {0, 9, 31, 127, 128, 200, 255}) EXPECT_TRUE(blank(glyph(ch))) << ch;
  EXPECT_EQ(font_row('A', -1), 0);
  EXPECT_EQ(font_row('A', 8), 0);
}

// The right column and the bottom row space the text: only the underscore runs into the next
// character, and only descenders (and the comma's tail) reach the bottom row.
TEST(Font, RightColumnAndBottomRowKeptForSpacing) {
  std::set<char> right, bottom;
  for (int ch = 32; ch <= 126; ++ch) {
    auto g = glyph(ch);
    for (uint8_t b : g)
      if (b & 1) right.insert(char(ch));
    if (g[7]) bottom.insert(char(ch));
  }
  EXPECT_EQ(right, (std::set<char>{'_'}));
  EXPECT_EQ(bottom, (std::set<char>{',', '_', 'g', 'j', 'p', 'q', 'y'}));
}

}  // namespace
}  // namespace vonde
