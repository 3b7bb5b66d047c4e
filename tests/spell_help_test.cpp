/*
 * Checks the help pages of the spell book on two levels. The text itself comes from spellhelptext
 * as a list of rows, whose number, blanks and width are measured against the box, with four pages
 * compared word for word. The drawn page is then opened through spellhelp with a key already
 * queued, and a callback handed over beforehand samples the pixels while the box is still up,
 * because the box is gone again when the call returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "spell_book_fixture.h"
#include "spells/spell_help.h"

namespace vonde {
namespace {

using test::BookTest;

std::vector<std::string> rows_of(int which) {
  std::vector<std::string> v;
  for (const char* r : spellhelptext(which)) v.push_back(r);
  return v;
}

// Spells 1 to 58 and the two numbers set apart, 98 and 99: 60 in all. Each of them must appear in
// the by_count lists below, because lines.at throws for a number that is missing there.
std::vector<int> every_spell() {
  std::vector<int> v;
  for (int n = 1; n <= 58; ++n) v.push_back(n);
  v.push_back(98);
  v.push_back(99);
  return v;
}

TEST(SpellHelpText, LineCountsBlankRowsAndWidthsOfEveryPage) {
  std::map<int, int> lines;
  const std::vector<std::pair<int, std::vector<int>>> by_count = {
      {2, {3}},
      {3, {10, 16}},
      {4, {2, 4, 11, 25, 28, 29}},
      {5, {5, 13, 14, 15, 17, 19, 20, 23, 38}},
      {6, {1, 6, 7, 9, 18, 24, 30, 32, 33, 42, 48, 49, 51, 52, 98, 99}},
      {7, {8, 26, 31, 34, 36, 40, 43, 45, 55, 57}},
      {8, {12, 22, 39, 46, 47, 50, 54, 56, 58}},
      {9, {27, 35, 41}},
      {10, {21, 44, 53}},
      {11, {37}},
  };
  for (const auto& [count, spells] : by_count)
    for (int n : spells) lines[n] = count;
  // Keyed by spell, with the screen y of each blank row. Rows start at 200 and are 10 apart, so
  // 250 is index 5. Page 22 therefore has nine entries: eight lines of text, as by_count says, and
  // one blank.
  const std::map<int, std::vector<int>> blank_rows = {{22, {250}}, {47, {250}}, {42, {230, 240}}};

  for (int n : every_spell()) {
    SCOPED_TRACE(n);
    const std::vector<std::string> rows = rows_of(n);
    ASSERT_FALSE(rows.empty());
    int text_lines = 0;
    std::vector<int> blanks;
    for (size_t i = 0; i < rows.size(); ++i) {
      const int y = HELP_FIRST_ROW + HELP_ROW * int(i);
      if (rows[i].empty()) {
        blanks.push_back(y);
        continue;
      }
      ++text_lines;
      // With the text starting at x 160, as the page test finds it, 21 characters end at x 327 and
      // 22 would end at 335, so the frame check below is the tighter of the two.
      EXPECT_LE(rows[i].size(), 22u) << rows[i];
      // Inside the box's frame at x 330.
      EXPECT_LT(HELP_TEXT_X + 8 * int(rows[i].size()) - 1, 330) << rows[i];
      EXPECT_LE(y + 7, 320) << "row " << y;
    }
    EXPECT_EQ(text_lines, lines.at(n));
    // A blank row may only separate lines of text, so a page must not end on one.
    EXPECT_FALSE(rows.back().empty());
    auto b = blank_rows.find(n);
    EXPECT_EQ(blanks, b == blank_rows.end() ? std::vector<int>{} : b->second);
  }
  // The longest page ends at 300.
  EXPECT_EQ(HELP_FIRST_ROW + HELP_ROW * (int(rows_of(37).size()) - 1), 300);
}

TEST(SpellHelpText, TheFourGivenTextsWordForWord) {
  const std::map<int, std::vector<std::string>> given = {
      {1, {"This spell casts a", "powerful missile", "with range about 6", "squares.  It can set",
           "fire to the ground", "and destroy shades."}},
      {12, {"This spell can", "make an enemy", "monster change sides.", "As the little 'L'",
            "after it suggests,", "though, you have to", "be able to see the",
            "target to use it."}},
      {48, {"While not as", "powerful as the", "wolf, these hounds", "are loyal and the",
            "spell cannot fail", "to call one."}},
      {99, {"This spell will", "destroy any illusory", "monster. This ", "includes ones",
            "created by the", "mirror spell."}},
  };
  for (const auto& [n, text] : given) EXPECT_EQ(rows_of(n), text) << n;
}

// Entry 0 is the used one; the others lie just outside the valid ranges, such as 59 and 97 at the
// two ends of the gap before 98.
TEST(SpellHelpText, NoPageForAUsedEntryOrANumberThatIsNoSpell) {
  for (int n : {0, -1, 59, 97, 100, 255}) EXPECT_TRUE(spellhelptext(n).empty()) << n;
}

class SpellHelpPage : public BookTest {};

TEST_F(SpellHelpPage, BoxWithNameAndLinesInTheSpellsColourUntilAKey) {
  // All flags start false, so the test also fails if the callback is never run.
  bool frame = false, heading = false, name = false, first = false, last = false;
  then([&] {
    frame = getpixel(150, 80) == 15 && getpixel(330, 320) == 15 && getpixel(240, 310) == 0;
    heading = shows(160, 170, "Help on:", 15);
    name = shows(160, 180, "Call red dragon  6", 64);
    first = shows(160, 200, rows_of(37).front().c_str(), 64);
    last = shows(160, 300, rows_of(37).back().c_str(), 64);
  });
  // The key has to be queued before the page opens, since spellhelp returns only after taking one;
  // the empty queue checked later shows that it was used up.
  key('x');
  EXPECT_EQ(run([] { s->spellhelp(37); }), -1);
  EXPECT_TRUE(frame);
  EXPECT_TRUE(heading);
  EXPECT_TRUE(name);
  EXPECT_TRUE(first);
  EXPECT_TRUE(last);
  EXPECT_TRUE(input().keys.empty());
  // The view is drawn again over the box.
  EXPECT_FALSE(shows(160, 170, "Help on:", 15));
  EXPECT_EQ(getpixel(150, 80), GROUND_COLOUR);
}

TEST_F(SpellHelpPage, AUsedEntryHasANameAndNoLines) {
  // The flag for emptiness starts true and is cleared by the first pixel drawn in the text area,
  // so it proves nothing alone. The name flag, which starts false, shows that the callback ran.
  bool name = false, empty = true;
  then([&] {
    name = shows(160, 170, "Help on:", 15) && shows(160, 180, "...", 80);
    for (int y = 195; y < 318; ++y)
      for (int x = 152; x < 328; ++x)
        if (getpixel(x, y) != 0) empty = false;
  });
  key(' ');
  EXPECT_EQ(run([] { s->spellhelp(0); }), -1);
  EXPECT_TRUE(name);
  EXPECT_TRUE(empty);
}

}  // namespace
}  // namespace vonde
