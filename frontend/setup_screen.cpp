#include "frontend/setup_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "core/seats.h"
#include "frontend/setup_settings.h"
#include "core/shared.h"
#include "frontend/quitting.h"
#include "screen/mouse.h"
#include "platform/graphics.h"
#include "platform/input_source.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "screen/board_view.h"
#include "screen/pictures.h"
#include "sound/beeps.h"
#include "screen/animations.h"

namespace vonde {

// Seventeen blanks on either side, so that the line scrolls in from the right of the window and
// out at its left before it starts again.
const char banner_text[] =
    "                 "
    "Welcome to vonde, the battle of wizards!   Written, drawn and tuned in the vonde "
    "workshop.   Our thanks go to the brave play-testers who were turned into goblins for "
    "science, to the patient speaker, which beeped on through every bug, and to the cat, "
    "who sat on the keyboard at all the right moments.   Pick your number of players, the "
    "size of the land, sound or silence, orbs or none, and your own creature statistics; "
    "click a colour column to dress your wizard and a number box to name it.   Then choose "
    "RANDOM PLAY for a spell book each, or EQUAL PLAY for the same book for everybody.   "
    "May your dragons be real and your enemies' dragons illusions!   "
    "                 ";

namespace {

constexpr int BANNER_BYTES = 900;
static_assert(sizeof banner_text <= BANNER_BYTES, "the banner buffer holds the whole text");
constexpr int BANNER_WINDOW = 17;       // letters the banner's window shows at once
constexpr int TRAIL = 27;               // pentagram trail entries 0..26

std::unique_ptr<uint8_t[]> allocate(size_t bytes) {
  return std::unique_ptr<uint8_t[]>(allocate_block(bytes));
}

void text(int x, int y, int colour, const char* t) {
  setcolor(colour);
  outtextxy(x, y, t);
}

void star_at(int x, int y, int colour) {
  setcolor(colour);
  moveto(x, y - 17);
  penty(2, 0);
}

int pointer_x() { return m ? m->x : 0; }
int pointer_y() { return m ? m->y : 0; }

struct SetupScreen {
  std::unique_ptr<uint8_t[]> star, lum, ky, banner;  // freed however the screen is left

  // The banner's scroll: the pixel offset (a signed byte) and the first character shown.
  int8_t offset = 8;
  int start = 0;

  // The trail of pentagrams behind the pointer, oldest first; entry 26 is the pointer itself.
  int tx[TRAIL] = {}, ty[TRAIL] = {}, tc[TRAIL] = {};
  bool remembered = false;
  int rx = 0, ry = 0;
  // Where the pointer was when the scene was drawn, and the colours drawn there since, while
  // some of them are still to be taken off: the scene's own star and the trail's first
  // entries, which are not drawn an even number of times each.
  bool first_star = false;
  int fx = 0, fy = 0, residue = 0;

  SetupScreen() {
    star = allocate(PICTURE_BYTES);
    lum = allocate(PICTURE_BYTES);
    ky = allocate(PICTURE_BYTES);
    banner = allocate(BANNER_BYTES);
    std::memset(banner.get(), 0, BANNER_BYTES);
    std::memcpy(banner.get(), banner_text, sizeof banner_text);
    load_picture("star.dat", star.get());
    load_picture("lum.dat", lum.get());
    load_picture("ky.dat", ky.get());
  }

  void start_trail() {
    for (int k = 0; k < TRAIL; ++k) {
      tx[k] = pointer_x();
      ty[k] = pointer_y();
      tc[k] = k < 2 ? 15 : k % 16;
    }
  }

  void draw_scene() {
    setfillpattern(pattern, 0);
    bar(0, 0, 640, 250);
    if (m) {
      m->unsetbounds();
      m->wheremouse();
    }
    start_trail();

    for (int n = 0; n < 10; ++n) {
      int x = random(630);
      int y = random(230);
      bigtile(x, y, star.get(), 1, 0);
    }

    setfillpattern(pattern, 2);
    bar(0, 250, 640, 480);

    // The crowd, from the back rows to the front.
    struct Row {
      int count, step, y, size, first;
    } rows[] = {{20, 32, 240, 1, 2}, {12, 64, 260, 2, 2}, {10, 96, 300, 3, 1}, {5, 128, 360, 4, 2}};
    for (const Row& r : rows)
      for (int i = 0; i < r.count; ++i) {
        int picture = random(20) + r.first;
        int colour = random(15);
        bigtile(r.step * i, r.y, tile[picture], r.size, colour);
      }

    setfillstyle(SOLID_FILL, 0);
    setcolor(15);
    for (int y : {150, 250, 350}) niceellipse(125, y, 50, 30);
    for (int y : {150, 225, 300, 375}) niceellipse(500, y, 70, 20);

    bigtile(220, 20, lum.get(), 3, 0);
    bigtile(316, 20, ky.get(), 3, 0);

    settextstyle(0, 0, 1);
    for (int i = 0; i < 4; ++i) {
      const int x = 60 * i;
      setfillstyle(SOLID_FILL, 0);
      setcolor(15);
      fillellipse(220 + x, 420, 10, 10);
      const char number[2] = {char('1' + i), 0};
      text(217 + x, 417, pcol[i], number);
      for (int j = 0; j < 72; ++j) {
        setfillstyle(SOLID_FILL, 32 + j);
        bar(200 + x, 170 + 3 * j, 220 + x, 172 + 3 * j);
      }
      for (int k = 0; k < 10; ++k) {
        setcolor(27 - k);
        rectangle(200 + x - k, 170 - k, 220 + x + k, 382 + k);
      }
    }

    setfillstyle(SOLID_FILL, 0);
    bar(224, 104, 384, 134);
    for (int k = 0; k < 5; ++k) {
      setcolor(18 + k);
      rectangle(224 - k, 104 - k, 384 + k, 134 + k);
    }

    setfillstyle(SOLID_FILL, 0);
    niceellipse(155, 420, 45, 20);
    niceellipse(55, 420, 48, 20);
    niceellipse(570, 420, 40, 20);
    niceellipse(480, 420, 40, 20);
    niceellipse(50, 200, 35, 20);
    niceellipse(590, 200, 35, 20);

    const struct {
      const char* t;
      int x, y;
    } labels[] = {
        {"2 players", 90, 145},     {"3 players", 90, 245},    {"4 players", 90, 345},
        {"Small vonde", 455, 145},  {"Normal vonde", 455, 220}, {"Large vonde", 455, 295},
        {"Random vonde", 455, 370}, {"RANDOM PLAY", 12, 417},  {"EQUAL PLAY", 115, 417},
        {"Orbs", 555, 415},         {"U.D.", 465, 415},        {"Sound", 32, 195},
        {"Nosound", 567, 195},
    };
    for (const auto& l : labels) text(l.x, l.y, 14, l.t);

    setfillstyle(SOLID_FILL, 0);
    bar(31, 41, 139, 89);
    bar(501, 41, 609, 89);
    for (int p = 0; p < PLAYER_SLOTS; ++p) draw_name(p);
    for (int k = 0; k < 15; ++k) {
      setcolor(30 - k);
      rectangle(30 - k, 40 - k, 140 + k, 90 + k);
      rectangle(500 - k, 40 - k, 610 + k, 90 + k);
    }

    for (int p = 0; p < PLAYER_SLOTS; ++p) draw_seat(p);

    setwritemode(XOR_PUT);
    fx = pointer_x();
    fy = pointer_y();
    star_at(fx, fy, 12);
    first_star = true;
    residue = 12;
    setwritemode(COPY_PUT);
  }

  static constexpr struct {
    int x, y;
    const char* label;
  } name_boxes[PLAYER_SLOTS] = {{40, 48, "1:"}, {40, 68, "2:"}, {510, 48, "3:"}, {510, 68, "4:"}};

  void draw_name(int p) {
    const int bx = name_boxes[p].x, by = name_boxes[p].y;
    setfillstyle(SOLID_FILL, 0);
    bar(bx + 1, by + 1, bx + 89, by + 12);
    settextstyle(0, 0, 1);
    setcolor(14);
    rectangle(bx, by, bx + 90, by + 13);
    outtextxy(bx + 2, by + 3, name_boxes[p].label);
    outtextxy(bx + 18, by + 3, pname[p]);
  }

  // Online: the seats whose player has joined, as the host's machine told every game.
  bool joined[PLAYER_SLOTS] = {};
  bool lobby_changed = false;
  int drawn_players = 0;  // the players the seats' marks were drawn for

  void take_joined(const InputEvent& e) {
    const int p = e.code - 1;
    if (p < 0 || p >= PLAYER_SLOTS) return;
    std::strncpy(pname[p], e.name.c_str(), NAME_CHARS);
    pname[p][NAME_CHARS] = 0;
    if (e.colour >= 32 && e.colour <= 125) set_colour(p, e.colour, false);
    seats[p] = Seat::PERSON;
    joined[p] = true;
    if (players < p + 1) players = int8_t(p + 1);
    lobby_changed = true;
  }

  // A seat a person is to play whom nobody has joined: an online game cannot begin yet.
  bool someone_awaited() const {
    if (!launch_options().lobby) return false;
    for (int p = 0; p < players; ++p)
      if (seats[p] == Seat::PERSON && !joined[p]) return true;
    return false;
  }

  // Who plays each seat, in a box beside its name in the name panels: a click cycles it. In an
  // online game a person's seat says whether its player has joined.
  static constexpr struct {
    int x, y;
  } seat_boxes[PLAYER_SLOTS] = {{161, 48}, {161, 68}, {425, 48}, {425, 68}};
  static constexpr int SEAT_W = 54, SEAT_H = 13;

  void draw_seat(int p) {
    const int x = seat_boxes[p].x, y = seat_boxes[p].y;
    setfillstyle(SOLID_FILL, 0);
    bar(x, y, x + SEAT_W, y + SEAT_H);
    for (int k = 0; k < 3; ++k) {
      setcolor(30 - k);
      rectangle(x - k, y - k, x + SEAT_W + k, y + SEAT_H + k);
    }
    settextstyle(0, 0, 1);
    if (!launch_options().lobby || seats[p] != Seat::PERSON) return text(x + 3, y + 3, pcol[p], seat_name(seats[p]));
    if (joined[p]) return text(x + 3, y + 3, pcol[p], "Joined");
    // Beyond the players a seat is open to whoever joins; within them it is awaited.
    if (p >= players) return text(x + 3, y + 3, 7, "Open");
    // Seven letters in the box's six places: a column closer each.
    static const char waiting[] = "Waiting";
    setcolor(7);
    for (int k = 0; waiting[k]; ++k) {
      const char one[2] = {waiting[k], 0};
      outtextxy(x + 2 + 7 * k, y + 3, one);
    }
  }

  bool click_seat(int x, int y) {
    for (int p = 0; p < PLAYER_SLOTS; ++p) {
      const int bx = seat_boxes[p].x, by = seat_boxes[p].y;
      if (x < bx || x > bx + SEAT_W || y < by || y > by + SEAT_H) continue;
      seats[p] = seats[p] == Seat::MASTER ? Seat::PERSON : Seat(int(seats[p]) + 1);
      bip(4 + int(seats[p]));
      draw_seat(p);
      return true;
    }
    return false;
  }

  void scroll_banner() {
    const char* b = reinterpret_cast<const char*>(banner.get());
    const int length = int(strnlen(b, BANNER_BYTES));
    if (--offset < 0) {
      offset = 8;
      // Round again once the window shows only the closing blanks.
      if (++start > length - BANNER_WINDOW) start = 0;
    }
    setfillstyle(SOLID_FILL, 0);
    bar(230, 113, 378, 125);
    settextstyle(0, 0, 1);
    for (int k = 0; k < BANNER_WINDOW; ++k) {
      const int at = start + k;
      if (at >= length) break;  // past the end of the text: blank
      const char one[2] = {b[at], 0};
      text(offset + 8 * k + 233, 116, (k + start) % 24 + 32, one);
    }
    setfillstyle(SOLID_FILL, 0);
    bar(230, 110, 238, 128);
    bar(370, 110, 378, 128);
  }

  void ticks() {
    mark(125, 150, players == 2 ? 32 : 0);
    mark(125, 250, players == 3 ? 33 : 0);
    mark(125, 350, players == 4 ? 34 : 0);
    mark(500, 150, width == 15 ? 35 : 0);
    mark(500, 225, width == 20 ? 36 : 0);
    mark(500, 300, width == 25 ? 37 : 0);
    mark(500, 375, width == 0 ? 38 : 0);
    mark(570, 420, balls ? 39 : 0);
    mark(480, 420, UD_MONSTERS ? 40 : 0);
    mark(50, 200, noisy ? 41 : 0);
    mark(590, 200, noisy ? 0 : 42);
  }

  void move_trail() {
    const int x = pointer_x(), y = pointer_y();
    const bool moved = !remembered || x != rx || y != ry;
    if (!moved && tx[25] == tx[1] && ty[25] == ty[1]) {
      delay(7);
      return;
    }
    // Every pentagram is drawn once a frame in XOR and moves one entry down with its colour,
    // so each place is drawn as often again as it was and the trail wipes itself out; but
    // the start place is drawn in colours left over, taken off once the trail has left it.
    setwritemode(XOR_PUT);
    tx[26] = x;
    ty[26] = y;
    for (int k = 1; k < TRAIL; ++k) {
      star_at(tx[k], ty[k], tc[k]);
      if (first_star && tx[k] == fx && ty[k] == fy) residue ^= tc[k];
      tx[k - 1] = tx[k];
      ty[k - 1] = ty[k];
      tc[k - 1] = tc[k];
      tc[26] = tc[0];
    }
    if (first_star) {
      bool left = true;
      for (int k = 1; k < TRAIL; ++k) left = left && (tx[k] != fx || ty[k] != fy);
      if (left) {
        if (residue) star_at(fx, fy, residue);
        first_star = false;
      }
    }
    setwritemode(COPY_PUT);
    if (moved) {
      remembered = true;
      rx = x;
      ry = y;
    }
  }

  // One frame of the animation. Gives true when the screen is to be left as "RANDOM PLAY":
  // only without a mouse, by Enter, since nothing could be clicked.
  bool frame() {
    scroll_banner();
    if (kbhit()) {
      int k = getch();
      if (k == 'Q') {
        setup_left(current_setup_choices());  // what the player set is kept for the next start
        quit_setup();
      }
      if (k == 13 && m && !m->present) return true;
    }
    if (lobby_changed || (launch_options().lobby && players != drawn_players)) {
      lobby_changed = false;
      drawn_players = players;
      for (int p = 0; p < PLAYER_SLOTS; ++p) {
        draw_name(p);
        draw_seat(p);
      }
    }
    ticks();
    move_trail();
    return false;
  }

  void choose_colour(int x, int y) {
    const int i = (x - 200) / 60;
    const int n = (y - 170) / 3 + 32;
    set_colour(i, n, true);
  }

  // The colour column's mark moves to `n`; a click on the column beeps between.
  void set_colour(int i, int n, bool beep) {
    const int o = pcol[i];
    setfillstyle(SOLID_FILL, o);
    bar(205 + 60 * i, 170 + 3 * (o - 32), 215 + 60 * i, 172 + 3 * (o - 32));
    pcol[i] = uint8_t(n);
    if (beep) bip(n / 4 + 8);
    setfillstyle(SOLID_FILL, 0);
    bar(205 + 60 * i, 170 + 3 * (n - 32), 215 + 60 * i, 172 + 3 * (n - 32));
    settextstyle(0, 0, 1);
    const char number[2] = {char('1' + i), 0};
    text(217 + 60 * i, 417, n, number);
    draw_seat(i);
  }

  // The targets of a click at (x, y). Gives the result of a play button, or -1 to go on.
  int click(int x, int y) {
    auto hit = [&](int cx, int cy, int within) { return range(x, y, cx, cy) < within; };
    if (hit(125, 150, 20)) players = 2, bip(4);
    if (hit(125, 250, 20)) players = 3, bip(5);
    if (hit(125, 350, 20)) players = 4, bip(6);
    if (hit(500, 150, 20)) width = height = 15, bip(7);
    if (hit(500, 225, 20)) width = height = 20, bip(8);
    if (hit(500, 300, 20)) width = height = 25, bip(9);
    if (hit(500, 375, 20)) width = height = 0, bip(10);  // drawn when the screen is left
    if (hit(50, 200, 15)) noisy = 1, bip(3);
    if (hit(590, 200, 15)) noisy = 0, bip(3);
    if (hit(570, 420, 15)) balls = int8_t(!balls), risingbip(3);
    if (hit(480, 420, 15)) UD_MONSTERS = int16_t(!UD_MONSTERS), risingbip(4);
    const struct {
      int cx, cy, tx, ty;
    } names[PLAYER_SLOTS] = {{42, 55, 58, 51}, {42, 75, 58, 71}, {512, 55, 528, 51},
                             {512, 75, 528, 71}};
    for (int p = 0; p < PLAYER_SLOTS; ++p)
      if (hit(names[p].cx, names[p].cy, 10)) {
        bip(5 + p);
        getname(p, names[p].tx, names[p].ty);
        bip(6 + p);
      }
    click_seat(x, y);
    if (x > 200 && x < 440 && y > 170 && y < 450) choose_colour(x, y);
    if ((hit(155, 420, 15) || hit(55, 420, 15)) && someone_awaited()) {
      bip(1);
      return -1;
    }
    if (hit(155, 420, 15)) return 1;
    if (hit(55, 420, 15)) return 0;
    return -1;
  }

  int run() {
    for (;;) {
      while (!m || m->wheremouse() == tf::no) {
        if (frame() && !someone_awaited()) return launch_options().equal ? 1 : 0;  // Enter: RANDOM or EQUAL PLAY
        idle_step();
      }
      int result = click(m->x, m->y);
      if (result >= 0) return result;
    }
  }
};

}  // namespace

void niceellipse(int x, int y, int xrad, int yrad) {
  fillellipse(x, y, xrad, yrad);
  for (int i = 0; i < 3; ++i) {
    setcolor(27 - i);
    ellipse(x, y, 0, 360, xrad + i, yrad + i);
  }
  setcolor(7);
}

void mark(int x, int y, int col) {
  setcolor(col);
  setlinestyle(0, 0, THICK_WIDTH);
  const int tick[10] = {x - 21, y + 6, x, y + 12, x + 21, y + 6, x, y + 18, x - 21, y + 6};
  drawpoly(5, tick);
  setlinestyle(0, 0, NORM_WIDTH);
}

void getname(int player, int x, int y) {
  char* name = pname[player];
  char before[NAME_CHARS + 1];
  std::memcpy(before, name, sizeof before);
  const int px = pointer_x(), py = pointer_y();
  setwritemode(XOR_PUT);
  star_at(px, py, 14);  // marks the pointer while the keys are busy
  setfillstyle(SOLID_FILL, 0);
  settextstyle(0, 0, 1);
  bar(x, y, x + 62, y + 8);

  int blink = 0;
  int c = 0;
  while (c < NAME_CHARS) {
    blink = (blink + 1) % 16;
    setcolor(blink);
    rectangle(x + 8 * c, y - 2, x + 8 * c + 8, y + 9);
    delay(5);
    rectangle(x + 8 * c, y - 2, x + 8 * c + 8, y + 9);
    setcolor(pcol[player]);
    if (kbhit()) {
      const signed char k = static_cast<signed char>(getch());
      if (k == KEY_ESCAPE) {
        // Escape leaves the name as it was, shown as the screen shows names, not as a letter.
        std::memcpy(name, before, sizeof before);
        bar(x, y, x + 62, y + 8);
        setcolor(14);
        outtextxy(x, y, std::string(name, strnlen(name, NAME_CHARS)).c_str());
        break;
      }
      if (k > 25 && k < 127) {
        name[c] = k;
        const char one[2] = {k, 0};
        outtextxy(x + 8 * c, y, one);
        ++c;
      } else if (k == 8 && c > 0) {
        --c;
        bar(x + 8 * c, y, x + 8 * c + 8, y + 8);
        name[c] = ' ';
      } else if (k == 13) {
        for (int i = c; i <= NAME_CHARS; ++i) name[i] = 0;
        break;
      }
    }
    idle_step();
  }

  star_at(px, py, 14);
  setwritemode(COPY_PUT);
  name[NAME_CHARS] = 0;
}

int frontend(int pl) {
  SetupScreen screen;
  setup_defaults(std::min(pl, int(PLAYER_SLOTS)));  // more names than players would overrun the tables
  // The command line presets the screen's choices.
  const LaunchOptions& o = launch_options();
  if (o.players) players = int8_t(o.players);
  if (o.board_given) {
    width = int8_t(o.board_w);
    height = int8_t(o.board_h);
  }
  const SetupPresets& preset = o.presets;
  if (preset.random_board) width = height = 0;
  for (int p = 0; p < PLAYER_SLOTS; ++p) {
    if (!preset.names[p].empty()) {
      std::strncpy(pname[p], preset.names[p].c_str(), NAME_CHARS);
      pname[p][NAME_CHARS] = 0;
    }
    if (preset.colours[p]) pcol[p] = uint8_t(preset.colours[p]);
  }
  if (preset.sound >= 0) noisy = uint8_t(preset.sound);
  if (preset.orbs >= 0) balls = int8_t(preset.orbs);
  if (preset.own_stats >= 0) UD_MONSTERS = int16_t(preset.own_stats);
  // Online, the host's machine tells the screen who joins, as events every game takes.
  struct Lobby {
    JoinedHandler before;
    explicit Lobby(SetupScreen& s) : before(set_joined_handler([&s](const InputEvent& e) { s.take_joined(e); })) {}
    ~Lobby() { set_joined_handler(std::move(before)); }
  } lobby(screen);
  screen.draw_scene();
  const int result = screen.run();
  setup_left(current_setup_choices());
  setup_finish();
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 640, 480);
  return result;
}

}  // namespace vonde
