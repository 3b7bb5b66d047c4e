// The missile spells put the ordinary panel back before the shot is aimed. The pointer stands
// over the spell list when the spell is chosen; the block it keeps from under itself must not
// come back over the new panel.
#include <gtest/gtest.h>

#include "spell_book_fixture.h"
#include "spells/spell_book.h"

namespace vonde {
namespace {

using test::BookTest;

class MissilePanel : public BookTest {};

TEST_F(MissilePanel, NoPieceOfTheSpellListComesBackWhileAiming) {
  for (uint8_t spell : {1, 3, 4}) {
    SCOPED_TRACE(int(spell));
    book(0, 0, {spell});
    turn_of(0, 0);
    move(500, row_y(0));
    click(500, row_y(0));
    bool clean = false;
    then([&] {
      clean = shows(482, 87, "Player and mode:", 12);
      // The list's background is colour 20; the ordinary panel has none of it.
      for (int y = 0; y < 480; ++y)
        for (int x = 481; x < 640; ++x)
          if (getpixel(x, y) == 20) clean = false;
    });
    key(' ');  // the caster's own square: the shot is refused
    key(' ');  // "Press space..."
    EXPECT_EQ(run(spells), -1);
    EXPECT_TRUE(clean) << "the panel while the shot is aimed";
  }
}

}  // namespace
}  // namespace vonde
