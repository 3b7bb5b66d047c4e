#include "program/entry.h"

#include <algorithm>
#include <cstring>

#include "ai/computer.h"
#include "core/direction_keys.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/random.h"
#include "core/seats.h"
#include "program/setup.h"
#include "program/state_dump.h"
#include "frontend/quitting.h"
#include "frontend/setup_screen.h"
#include "frontend/title.h"
#include "screen/mouse.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/input_source.h"
#include "platform/keys.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/system.h"
#include "play/flying.h"
#include "play/selection.h"
#include "play/shooting.h"
#include "play/walking.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"
#include "screen/pictures.h"
#include "sound/beeps.h"
#include "spells/spell_book.h"
#include "turn/between_rounds.h"

namespace vonde {

namespace {

// The pointer and the panel live for the whole run: made first, pointer before panel, and
// gone in the reverse order however the program ends (every exit unwinds through here).
struct GlobalObjects {
  GlobalObjects() {
    m.emplace();
    s.emplace();
  }
  ~GlobalObjects() {
    s.reset();
    m.reset();
  }
};

const char* const default_names[PLAYER_SLOTS] = {"Tarsel", "Bellomar", "Quennit", "Dravik"};

monster& current() { return mon[curpla][curmon]; }

// Names go to the players in order, cut to eight letters; names beyond the fourth are
// ignored. Returns how many names were taken.
int read_command_line(int argc, char** argv) {
  int j = 0;
  for (int a = 1; a < argc; ++a) {
    const char* arg = argv[a];
    if (arg[0] == '-') {
      m->initbitmap(std::strcmp(arg, "-nocentre") == 0 ? 1 : 0);
      if (std::strcmp(arg, "-noslide") == 0) SLIDE = 0;
      continue;
    }
    if (j >= PLAYER_SLOTS) continue;
    std::strncpy(pname[j], arg, NAME_CHARS);
    pname[j][NAME_CHARS] = 0;
    if (std::strcmp(arg, "*Zuv*") == 0) cheetR = int8_t(j);
    ++j;
  }
  return j;
}

// The view has a new centre (curx, cury): the board view is redrawn around it and the pointer
// goes to the centre square.
void view_moved() {
  drawmap(int8_t(curx), int8_t(cury));
  m->putat(240, 240);
}

// Brings the view back to the creature whose turn it is.
void centre_on_creature() {
  curx = current().x;
  cury = current().y;
  view_moved();
}

void dispatch(int c) {
  switch (c) {
    case ' ':
      bip(5);
      break;
    case '!':
      boss_key();  // never returns: the program ends here
      break;
    case '1': case '2': case '3': case '4': case '6': case '7': case '8': case '9': {
      // The keypad's layout: 7 8 9 above, 1 2 3 below. A step off the board wraps to a far
      // byte, which walking takes as off the board.
      const int d = c - '1';
      sento(uint8_t(curx + d % 3 - 1), uint8_t(cury + 1 - d / 3));
      break;
    }
    case KEY_F2:
      noisy = uint8_t(!noisy);
      s->sound_notice();
      break;
    case '?':
      s->help();
      drawmap(int8_t(curx), int8_t(cury));
      break;
    case 'h':
      s->hintecho(ai::master_hint());
      break;
    case 'Q':
      quit_game();
    case 'f':
      if (shots) {
        s->modecho(MODE_AIMING);
        shots = fire(shots, current().fire);
        cursor = 0;
        s->modecho(MODE_MOVES);
      } else {
        noshots();
      }
      break;
    case 's':
      if (current().spellnum && !spelt) {
        const bool closed = spells() != 0;  // closed unused, the book may open again
        s->plecho(curpla);
        s->modecho(MODE_MOVES);
        s->mecho(curpla, curmon);
        if (closed) break;
        ++spelt;
        // A caster its own spell destroyed (a curse on the trees it stands in, say) has no turn
        // left: a step would put it back on the board.
        if (current().status == STATUS_GONE) moves = 0;
      } else {
        nospells();
      }
      break;
    case 't':
      if (current().fly) {
        flyto();
        m->bitmapoff();
        m->bitmapon(0, pcol[curpla]);
        cursor = 0;
      } else {
        noflight();
      }
      break;
    default:
      break;  // a key without meaning costs nothing
  }
}

// Commands for the current creature until its moves are spent or the player passes.
void command_loop() {
  int c;
  do {
    Asking asking(Prompt::COMMAND);
    bool centred = true;
    cursor = 0;
    s->modecho(MODE_MOVES);
    cursor = 0;
    for (;;) {
      bool pressed = m->wheremouse() == tf::yes;
      if (!pressed) cycleballs();
      if (kbhit()) {
        // A key is only dispatched while the view shows the creature: otherwise it just brings
        // the view back (and a press at the same time is ignored).
        if (centred) break;
        centre_on_creature();
        centred = true;
        getch();
      } else if (pressed) {
        centred = false;
        curx = uint8_t(curx + m->x / 32 - 7);
        cury = uint8_t(cury + m->y / 32 - 7);
        view_moved();
        s->recho(int8_t(curx), int8_t(cury));
        cursor = 0;
      }
      idle_step();
    }
    c = keypad_key(getch());
    dispatch(c);
  } while (c != ' ' && moves != 0);
}

// At the NEW TURN pause: whose turn comes, in that player's colour, with the view on that
// wizard. At the end of a round it is the first player still standing, before the land's own
// turn. Gives whether the view moved.
bool show_next_player() {
  // A wizard struck down this round is still in the game until the round ends: passed over.
  auto standing = [](int p) {
    const uint8_t st = mon[p][0].status;
    return isalive[p] && st >= STATUS_REAL && st <= STATUS_UNDEAD;
  };
  int next = -1;
  for (int p = curpla + 1; p < players && next < 0; ++p)
    if (standing(p)) next = p;
  for (int p = 0; p <= curpla && next < 0; ++p)
    if (standing(p)) next = p;
  if (next < 0) return false;
  s->mecho(-1, 0);  // clears the creature's lines
  s->turn_of(next);
  drawmap(int8_t(mon[next][0].x), int8_t(mon[next][0].y));
  return true;
}

// A pause between turns: "!" leaves at once, any other key goes on.
void pause_for_key() {
  if (mygetch() == '!') boss_key_at_once();
  s->boxes();
}

// The state and where the generator stands: what a recording checks its replay by at each round.
uint64_t round_hash() { return state_hash(state_json() + " " + std::to_string(random_state())); }

[[noreturn]] void turn_loop() {
  for (;;) {
    note_round_start(thisturn, round_hash);
    s->boxes();
    for (curpla = 0; curpla < players; ++curpla) {
      if (!isalive[curpla]) continue;
      note_turn_start();  // saved here, so that a resumed game starts its turn afresh
      s->boxes();
      s->plecho(curpla);
      for (curmon = 0; curmon < maxmon; ++curmon) {
        uint8_t status = current().status;
        if (status == STATUS_GONE || status >= 4) continue;
        centre_on_creature();
        s->mecho(curpla, curmon);
        moves = current().mmoves;
        s->modecho(MODE_MOVES);
        s->plecho(curpla);
        shots = current().mshots;
        spelt = 0;
        if (moves) command_loop();
        s->modecho(MODE_NEXT_PIECE);
        s->press_a_key();
        lowbip(1);
        pause_for_key();
      }
      s->modecho(MODE_NEW_TURN);
      s->press_a_key();
      const bool shown = show_next_player();
      downbip(3);
      pause_for_key();
      if (shown) drawmap(int8_t(curx), int8_t(cury));  // the view the game goes on with
      s->usespace();
    }
    tweenturns();  // which also ends the game
  }
}

}  // namespace

void game_entry(int argc, char** argv) {
  GlobalObjects objects;
  register_state_dump();
  clrscr();
  randomize();
  title();
  for (int p = 0; p < PLAYER_SLOTS; ++p) std::strcpy(pname[p], default_names[p]);
  int j = read_command_line(argc, argv);
  m->unsetbounds();
  readingfx();
  const LaunchOptions& o = launch_options();
  set_high_contrast(o.high_contrast);
  std::copy(o.computer.begin(), o.computer.end(), seats);
  createitall(uint8_t(o.quick ? quick_setup(j, o) : frontend(j)));
  in_play = true;
  // A gone player's seat handed to the computer (online) is the computer's from that step on.
  struct Handing {
    JoinedHandler before = set_handed_handler([](const InputEvent& e) {
      Seat strength;
      if (e.code >= 1 && e.code <= players && parse_seat(e.name, false, strength)) seats[e.code - 1] = strength;
    });
    ~Handing() { set_handed_handler(std::move(before)); }
  } handing;
  // The computer stands in front of whoever gave input until now, for the rest of the game:
  // it passes everything on while no computer plays, and takes over a seat handed to it.
  // Online, the source in charge stands for the person: it is heard in the computer's turns
  // too, to pass on what goes on elsewhere meanwhile.
  ai::Computer computer(game_seed(), o.unwatched ? ai::Pace::UNWATCHED : o.fast ? ai::Pace::FAST : ai::Pace::NORMAL,
                        live_input_source(), o.online ? live_input_source() : backend().person());
  // A recording being replayed holds the computer's events already: it comes in only where
  // the players do (at once, or where a resumed game is handed over).
  ScopedLiveInputSource in_front(&computer);
  s->logo();
  turn_loop();
}

void game_entry(const std::vector<std::string>& args) {
  std::vector<std::string> words{"vonde"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  game_entry(int(words.size()), argv.data());
}

int play_session(SessionSetup setup, std::string& error) {
  if (!recording_launch(setup.header.options, setup.header.args, LaunchOptions{}, launch_options(), error))
    return -1;
  force_seed(setup.header.seed);
  if (!start_session(std::move(setup), error)) return -1;
  int status = -1;
  try {
    game_entry(launch_options().game_args);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  return finish_session(status);
}

}  // namespace vonde
