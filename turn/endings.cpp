#include "turn/endings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/game_state.h"
#include "core/random.h"
#include "frontend/quitting.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "sound/beeps.h"

namespace vonde {

namespace {

// Death picture values: below 240 a colour, 248 the alignment colour of `curpla`, the rest
// not drawn.
constexpr int DEATH_OPAQUE = 240;
constexpr int DEATH_ALIGNMENT = 248;

constexpr int TEXT_GREY = 7;

int drawn_players() { return std::clamp<int>(players, 0, PLAYER_SLOTS); }

std::string name_of(int p) { return std::string(pname[p], strnlen(pname[p], NAME_CHARS + 1)); }

void text(int x, int y, const std::string& t) { outtextxy(x, y, t.c_str()); }

// The end screens wait for a key, as every other pause does, and say so in their own colour.
void press_a_key_at(int x, int y) {
  settextstyle(0, 0, 1);
  text(x, y, "(press a key)");
}

// A letter per row: the charts' vertical captions.
void downwards(int x, int y, const char* letters) {
  for (int i = 0; letters[i]; ++i) text(x, y + 10 * i, std::string(1, letters[i]));
}

void chart_heading(const char* label, const char* label2) {
  settextstyle(0, 0, 1);
  setcolor(TEXT_GREY);
  text(70, 110, "Here's how Death");
  text(70, 120, label);
  text(70, 130, label2);
}

const uint8_t* wizard_picture(int p) { return picture_of(mon[p][0]); }

// What became of a creature, as the winner's army row says it.
const char* fate(uint8_t status) {
  switch (status) {
    case STATUS_GONE: return "  Gone";
    case STATUS_REAL: return "  Alive";
    case STATUS_ILLUSION: return "Illusion";
    case STATUS_UNDEAD: return " Undead";
    case STATUS_SHADE: return " Shade";
    default: return nullptr;
  }
}

void big(int x, int y, const uint8_t* picture, int size, int c) {
  if (picture) bigtile(x, y, picture, size, c);
}

// Where the winner's army goes. Up to six creatures stand side by side at twice their size,
// each over its fate, on a checkered strip; a winner without creatures gets an empty strip
// four pixels wide. A larger army, which would run out of the window, stands in rows of up to
// twelve at their own size, each fate centred under its creature on one of two lines by turns.
struct Army {
  int creatures;
  bool large;
  int left, right, bottom;  // the strip's frame; the pictures start at left + 4 (large: 20)
};

constexpr int LARGE_ROW = 12, LARGE_ROW_HEIGHT = 52;

Army army_of(int p) {
  const int n = std::clamp<int>(moncounter[p], 1, CREATURE_SLOTS);
  Army a{n - 1, n - 1 > 6, 0, 0, 320};
  if (!a.large) {
    a.left = 332 - 32 * n;
    // Four pixels past the last picture, so that the thick frame leaves its last column.
    a.right = a.creatures ? a.left + 4 + 64 * a.creatures + 4 : a.left + 4;
    return a;
  }
  const int columns = std::min(a.creatures, LARGE_ROW);
  const int rows = (a.creatures + LARGE_ROW - 1) / LARGE_ROW;
  a.left = 320 - 16 * columns - 20;
  a.right = 320 + 16 * columns + 20;
  a.bottom = std::max(320, 240 + LARGE_ROW_HEIGHT * rows + 2);
  return a;
}

void army_row(int p, const Army& a) {
  setfillpattern(pattern, 2);
  bar(a.left, 236, a.right, a.bottom);
  setfillstyle(SOLID_FILL, 0);
  if (!a.large) {
    bar(a.left, 302, a.right, 312);
  } else {
    for (int y = 240; y + LARGE_ROW_HEIGHT <= a.bottom; y += LARGE_ROW_HEIGHT)
      bar(a.left, y + 33, a.right, y + 51);
  }
  setcolor(TEXT_GREY);
  rectangle(a.left, 236, a.right, a.bottom);
  for (int i = 1; i <= a.creatures; ++i) {
    const monster& c = mon[p][i];
    const uint8_t* picture = picture_of(c);
    const char* f = fate(c.status);
    if (!a.large) {
      const int x = a.left + 4 + 64 * (i - 1);
      big(x, 240, picture, 2, pcol[p]);
      setcolor(TEXT_GREY);
      if (f) text(x, 304, f);
      continue;
    }
    const int column = (i - 1) % LARGE_ROW, row = (i - 1) / LARGE_ROW;
    const int x = a.left + 20 + 32 * column, y = 240 + LARGE_ROW_HEIGHT * row;
    big(x, y, picture, 1, pcol[p]);
    setcolor(TEXT_GREY);
    if (f) {
      std::string word = f;
      word.erase(0, word.find_first_not_of(' '));
      text(x + 16 - 4 * int(word.size()), y + 34 + 9 * (column % 2), word);
    }
  }
}

// The four charts, in the order both endings show them.
void statistics_pages(const char* trees, const char* trees2, const char* attacks,
                      const char* attacks2, const char* strength) {
  s->bargraph(luck_history, "rolled his dice;", "Overall player luck:");
  s->graph(tree_history, trees, trees2);
  s->graph(attack_history, attacks, attacks2);
  s->graph(strength_history, strength, "Strength of players by turn:");
}

// The box both endings open with: black inside, thick grey frame; the thickness stays for the
// charts.
void ending_box(int bottom) {
  setfillstyle(EMPTY_FILL, 0);
  setcolor(TEXT_GREY);
  setlinestyle(0, 0, THICK_WIDTH);
  bar(100, 100, 540, bottom);
  rectangle(100, 100, 540, bottom);
}

}  // namespace

int chart_columns() { return std::clamp<int>(thisturn, 1, HISTORY_ROUNDS); }

void screenmsgs::deathwindow(int ax, int ay, int bx, int by, int size) {
  std::unique_ptr<uint8_t[]> picture(allocate_block(DEATH_PICTURE_BYTES));
  load_picture("death.dat", picture.get(), DEATH_PICTURE_BYTES);
  setfillstyle(SOLID_FILL, 0);
  setcolor(15);
  bar(ax, ay, bx, by);
  rectangle(ax, ay, bx, by);
  const int middle = (ax + bx) / 2;
  for (int i = 0; i < DEATH_PICTURE_BYTES; ++i) {
    const int v = picture[i];
    int colour;
    if (v < DEATH_OPAQUE)
      colour = v;
    else if (v == DEATH_ALIGNMENT)
      colour = ORB_COLOUR + curpla;
    else
      continue;
    const int px = middle - 32 * size + (i % 64) * size;
    const int py = ay - 38 * size + (i / 64) * size;
    setfillstyle(SOLID_FILL, colour);
    bar(px, py, px + size - 1, py + size - 1);
  }
}

void screenmsgs::decho(int player) {
  if (m) m->bitmapoff();
  deathwindow(120, 140, 370, 245, 1);
  if (const uint8_t* picture = wizard_picture(player))
    for (int i = 0; i < PICTURE_BYTES; ++i) {
      const uint8_t v = picture[i];
      if (v == 255) continue;
      putpixel(130 + i % 32, 150 + i / 32, v == 254 ? pcol[player] : v);
    }
  settextstyle(0, 0, 3);
  setcolor(pcol[player]);
  text(165, 160, name_of(player));
  setcolor(TEXT_GREY);
  settextstyle(0, 0, 1);
  static const char* const mourned[5] = {
      "has met a horrible end!",     "He is sadly mourned by his", "devoted family and friends.",
      "Wherever he is, everyone",    "hopes he is happy. *sniff*"};
  static const char* const deserved[5] = {
      "has met his just desserts!",    "Everyone in the vonde dances",
      "on his grave.  There is a big", "party!  Wherever he is, it's",
      "probably really, really hot..."};
  const char* const* lines = kills[player] < 4 ? mourned : deserved;
  for (int i = 0; i < 5; ++i) text(130, 190 + 10 * i, lines[i]);
  downbip(3);
  mygetch();
  if (m) m->bitmapon(cursor, pcol[player]);
}

void screenmsgs::graph(const int16_t (*history)[HISTORY_ROUNDS], const char* label,
                       const char* label2) {
  deathwindow(50, 100, 590, 430, 2);
  chart_heading(label, label2);
  downwards(60, 150, "POWER");
  text(480, 398, "T U R N");
  line(80, 150, 80, 380);
  line(80, 380, 550, 380);

  // The histories stop at their last column: a longer game is drawn as its first fifty rounds,
  // spread over the axis. Each step drops its fraction, so the rounds take whole pixels of
  // the axis' 470 between them and the line never runs past its end.
  const int turns = chart_columns();
  const double xscale = 470.0 / turns;
  setcolor(3);
  for (int i = 1; i <= turns - 2; ++i)
    if (i % 5 == 0 || turns < 20) text(int(i * xscale) + 80, 386, std::to_string(i));

  int largest = 0;
  for (int p = 0; p < drawn_players(); ++p)
    for (int j = 0; j < turns; ++j) largest = std::max<int>(largest, history[p][j]);
  // Up to 250 points are drawn a pixel each; more are squeezed into the 250 pixels.
  const double yscale = largest > 250 ? 250.0 / largest : 1.0;

  for (int p = 0; p < drawn_players(); ++p) {
    setcolor(pcol[p]);
    int x = 80;
    int y = int(380.0 - history[p][0] * yscale);
    for (int j = 1; j < turns; ++j) {
      const int nx = int(x + xscale);
      const int ny = int(380.0 - history[p][j] * yscale);
      line(x, y, nx, ny);
      x = nx;
      y = ny;
    }
  }
  setcolor(TEXT_GREY);
  press_a_key_at(470, 416);
  mygetch();
}

void screenmsgs::bargraph(const int16_t* numbers, const char* label, const char* label2) {
  deathwindow(50, 100, 590, 430, 2);
  chart_heading(label, label2);
  downwards(60, 150, "PLUS");
  downwards(60, 280, "MINUS");
  text(440, 256, "P L A Y E R");
  line(80, 150, 80, 380);
  const int step = 470 / (2 * std::max(1, drawn_players()));
  // Ten pixels a point; more luck than the 90 pixels above the zero line hold, wobble
  // included, is squeezed into them, so that no bar reaches the heading or the axis' ends.
  int most = 0;
  for (int p = 0; p < drawn_players(); ++p) most = std::max(most, std::abs(int(numbers[p])));
  const double yscale = most > 9 ? 9.0 / most : 1.0;
  for (int p = 0; p < drawn_players(); ++p) {
    setfillstyle(SOLID_FILL, pcol[p]);
    // The jitter is drawn before the bar: the end wobbles by -10 to +9 pixels.
    const int j = random(20);
    bar((p + 1) * step + 80, 250, (p + 2) * step + 80,
        250 - int(10 * numbers[p] * yscale) + j - 10);
  }
  setcolor(TEXT_GREY);
  line(80, 250, 550, 250);
  press_a_key_at(470, 416);
  mygetch();
}

std::unique_ptr<uint8_t[]> endalloc() {
  std::unique_ptr<uint8_t[]> skull(allocate_block(PICTURE_BYTES));
  load_picture("Askull.dat", skull.get());
  return skull;
}

void ending() {
  const std::unique_ptr<uint8_t[]> skull = endalloc();
  int p = 0;
  while (p < PLAYER_SLOTS - 1 && !isalive[p]) ++p;
  curpla = uint8_t(p);
  const std::string winner = name_of(p);
  // A large army pushes what follows it down, the window with it.
  const Army army = army_of(p);
  const int below = army.bottom - 320;

  ending_box(380 + below);
  big(110, 110, wizard_picture(p), 2, pcol[p]);
  settextstyle(0, 0, 3);
  setcolor(pcol[p]);
  text(175, 140, winner);
  setcolor(TEXT_GREY);
  settextstyle(0, 0, 2);
  text(110, 190, "Is the sole survivor!");
  settextstyle(0, 0, 1);
  text(110, 220, "I guess that means we have a winner!");

  army_row(p, army);

  setcolor(TEXT_GREY);
  settextstyle(0, 0, 2);
  text(110, 330 + below, "Successful acts of mayhem:");
  settextstyle(0, 0, 1);
  for (int i = 0; i < drawn_players(); ++i) {
    setcolor(pcol[i]);
    text(130 + 100 * i, 350 + below, name_of(i));
    text(200 + 100 * i, 350 + below, std::to_string(kills[i]));
  }
  setcolor(TEXT_GREY);
  press_a_key_at(424, 366 + below);
  mygetch();

  statistics_pages("treated the trees;", "Trees standing per turn:", "reaped his harvest;",
                   "Attack power used per turn:", "weighed souls in the balance;");

  setfillstyle(EMPTY_FILL, 0);
  bar(0, 0, 639, 479);
  bigtile(250, 130, skull.get(), 4, 0);
  settextstyle(0, 0, 2);
  setcolor(123);
  text(320 - 8 * int(winner.size()), 280, winner);
  settextstyle(0, 0, 1);
  text(190, 300, "Is the victor... until next time...");
  press_a_key_at(268, 320);
  mygetch();
  dimthegreys();
  quit_after_end();
}

void endingtwo() {
  const std::unique_ptr<uint8_t[]> skull = endalloc();
  ending_box(330);
  settextstyle(0, 0, 3);
  text(160, 110, "What Lunacy!!");
  settextstyle(0, 0, 1);
  text(110, 180, "All the wizards in the game have been destroyed in");
  text(110, 190, "their childish and futile squabbling.  Justice and");
  text(110, 200, "Truth hang their heads as they view the disaster. When");
  text(110, 210, "oh when will people ever learn?");
  bigtile(250, 230, skull.get(), 3, 0);
  press_a_key_at(424, 316);
  mygetch();

  statistics_pages("defoliated his domain;", "Trees standing in any given turn:",
                   "reaped his harvest;", "Attack power used in any given turn:",
                   "allotted his gifts;");
  quit_after_end();
}

void dimthegreys() {
  if (random(3) != 0) {
    // The grey ramp slides down to black, brightest entries last.
    for (int k = 8; k > -32; k -= 3)
      for (int e = 0; e < 16; ++e) {
        int c = k + 3 * e;
        if (c < 0 || c > 253) c = 0;
        setrgbpalette(16 + e, c, c, c);
      }
    return;
  }
  for (int step = 0; step < 16; ++step) {
    delay(50);
    for (int x = 250; x <= 377; ++x)
      for (int y = 130; y <= 257; ++y) {
        const int v = getpixel(x, y);
        if (v > 16) putpixel(x, y, v - 1);
      }
  }
}

}  // namespace vonde
