// The "?" pages: the controls in a window over the board view, then, unless Escape, the rules,
// and the player's own keys when there are any.
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/options.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"

namespace vonde {

namespace {

struct Line {
  int y, colour;
  const char* text;
};

template <size_t N>
void write_lines(int x, const Line (&lines)[N]) {
  settextstyle(0, 0, 1);
  for (const auto& l : lines) {
    setcolor(l.colour);
    outtextxy(x, l.y, l.text);
  }
}

void wide_window() {
  setfillstyle(SOLID_FILL, 0);
  setcolor(7);
  bar(40, 60, 440, 420);
  rectangle(40, 60, 440, 420);
}

const char* const BACK_TO_GAME = "Press something to return to the game.";

// The second page: how the game is won and what the book's marks and colours mean, in a wider
// window of the same look. `more`: the player's keys come next.
void rules_page(bool more) {
  wide_window();
  const Line lines[] = {
      {70, 15, "How to win"},
      {80, 7, " Be the last wizard standing."},
      {95, 15, "Turns"},
      {105, 7, " In a round each player moves the wizard and"},
      {115, 7, " then each creature in turn: walk with the"},
      {125, 7, " keypad or arrows, fly with t, shoot with f."},
      {135, 7, " A fight ends the creature's go; space ends"},
      {145, 7, " it sooner."},
      {160, 15, "Real or illusion"},
      {170, 7, " A left click casts a summons for real: it"},
      {180, 7, " may fail. A right click casts an illusion:"},
      {190, 7, " it never fails and fights like the real"},
      {200, 7, " thing, but True Sight makes it vanish."},
      {215, 15, "Alignment"},
      {225, 7, " Calling good creatures turns you good, evil"},
      {235, 7, " ones evil. The summons of your side then"},
      {245, 7, " work more often, the other side's less."},
      {260, 15, "The spell list"},
      {270, 7, " A digit: how hard a summons is (0: no roll)."},
      {280, 7, " L: you must see the square. R: it must be"},
      {290, 7, " in range. S: it works around the caster."},
      {300, 7, " -: no such rule. ... : an entry used up."},
      {310, SPELL_GOOD, " Good summons"},
      {320, SPELL_EVIL, " Evil summons"},
      {330, SPELL_YELLOW, " Spells that harm"},
      {340, SPELL_GREEN, " Spells that help or shape the land"},
      {355, 15, "Window"},
      {365, 7, " F11 or Alt+Enter: full screen. F12: a shot."},
      {375, 7, " F10: whole pixels, or as large as fits."},
      {385, 7, " Ctrl+G: lets the mouse go, or holds it."},
      {400, 7, more ? "Press something for your own keys." : BACK_TO_GAME},
  };
  write_lines(50, lines);
}

// The third page: the keys given with --key or the settings file, two columns of "key
// command"; what does not fit ends in "...".
void own_keys_page(const std::vector<KeyBinding>& keys) {
  wide_window();
  const Line lines[] = {
      {70, 15, "Your own keys"},
      {80, 7, " Each does what its command's key does."},
      {400, 7, BACK_TO_GAME},
  };
  write_lines(50, lines);
  constexpr int ROWS = 29, TOP = 95;
  for (size_t i = 0; i < keys.size(); ++i) {
    const int column = int(i) / ROWS, row = int(i) % ROWS;
    const int x = 50 + 200 * column, y = TOP + 10 * row;
    if (column == 1 && row == ROWS - 1 && i + 1 < keys.size()) {
      outtextxy(x, y, " ...");
      break;
    }
    std::string entry = " " + key_name(keys[i].key);
    entry.resize(10, ' ');
    outtextxy(x, y, (entry + command_name(keys[i].command)).c_str());
  }
}

}  // namespace

void screenmsgs::help() {
  setfillstyle(SOLID_FILL, 0);
  setcolor(7);
  if (m) m->bitmapoff();
  bar(150, 100, 330, 400);
  rectangle(150, 100, 330, 400);
  bigtile(174, 110, loga, 2, 0);
  bigtile(238, 110, logb, 2, 0);

  // Headings in white; the entries are 17 columns wide, the key name ending in the last.
  const Line lines[] = {
      {180, 15, "Moving:"},
      {190, 7, " Cast spells:   s"},
      {200, 7, " Fire:          f"},
      {210, 7, " Next:    <space>"},
      {220, 7, " Fly:           t"},
      {230, 7, " Quit:          Q"},
      {240, 7, " Quit fast:     !"},
      {250, 7, " Move:     keypad"},
      {260, 7, " Move map:  mouse"},
      {280, 15, "Aiming:"},
      {290, 7, " Move map:  click"},
      {300, 7, " Select:  <space>"},
      {320, 15, "Spells:"},
      {330, 7, " Real:     lclick"},
      {340, 7, " Illusion: rclick"},
      {350, 7, " Help:    <space>"},
      {370, 7, "Press something to"},
      {380, 7, "return to the game."},
  };
  write_lines(160, lines);

  // A key turns to the rules, Escape goes straight back; the key goes no further.
  const std::vector<KeyBinding>& own = launch_options().keys;
  if (mygetch() != KEY_ESCAPE) {
    rules_page(!own.empty());
    if (mygetch() != KEY_ESCAPE && !own.empty()) {
      own_keys_page(own);
      mygetch();
    }
  }
  if (m) m->bitmapon(cursor, player_colour(curpla));
}

}  // namespace vonde
