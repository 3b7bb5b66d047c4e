/*
 * Turns the command line into a LaunchOptions and a recording's stored options back into one.
 * Parsing goes in two steps: a loop reads word by word and checks each value alone, then a row of
 * checks judges the combinations, so options may come in any order. recorded_options goes the
 * other way and writes the game-shaping fields in one fixed form. The checks use it to ask whether
 * a shaping option was given, and recording_launch uses it to prove that stored options survive a
 * round trip. The parser and the writer must therefore agree on every option that shapes a game.
 */
#include "core/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "platform/shown_text.h"
#include "platform/keys.h"

namespace vonde {

namespace {

// Each command is identified by its default key, so `key` serves both as the command's number and
// as the key pressed for it. The names are written into recorded options as well as read from
// --key: renaming one makes older recordings with that binding fail to parse. No key here may be
// 0, which the lookups return for "none".
const struct {
  int key;
  const char* name;
} commands[] = {
    {'8', "up"},         {'2', "down"},       {'4', "left"},         {'6', "right"},
    {'7', "up-left"},    {'9', "up-right"},   {'1', "down-left"},    {'3', "down-right"},
    {'t', "fly"},        {'f', "shoot"},      {'s', "spells"},       {' ', "pass"},
    {'?', "help"},       {KEY_F2, "sound"},   {'h', "hint"},         {'Q', "quit"},
    {'!', "leave"},
};

// The command a key does by itself (the arrows and their like walk): 0 for none.
int command_of_key(int key) {
  // The cursor keys stand for the digit that walks the same way: KEY_UP gives '8', so "--key" with
  // the up arrow is refused as already being the key for "up".
  const int arrows[][2] = {{KEY_UP, '8'},   {KEY_DOWN, '2'},   {KEY_LEFT, '4'},
                           {KEY_RIGHT, '6'}, {KEY_HOME, '7'},   {KEY_PAGEUP, '9'},
                           {KEY_END, '1'},  {KEY_PAGEDOWN, '3'}};
  for (const auto& a : arrows)
    if (a[0] == key) return a[1];
  // Any other key is a command's own only if it is the default in the table; keys added with --key
  // are not looked at here.
  for (const auto& c : commands)
    if (c.key == key) return c.key;
  return 0;
}

// Writes 1 for "on" and 0 for "off", and leaves `out` alone otherwise. The presets hold -1 until
// then, which is how "off" stays apart from "not given".
bool parse_switch(const std::string& v, int& out) {
  if (v != "on" && v != "off") return false;
  out = v == "on";
  return true;
}

// A name as the set-up screen takes one: 1 to 8 printable characters.
bool good_name(const std::string& v) {
  // The length is counted in bytes. A byte above 127 fails the range test whether char is signed
  // (it is negative) or unsigned (it is over 126), so only plain ASCII passes.
  if (v.empty() || v.size() > 8) return false;
  for (char c : v)
    if (c < 32 || c > 126) return false;
  return true;
}

// A player's name online, as the server takes one: 1 to 16 printable characters.
bool good_online_name(const std::string& v) {
  // Unlike good_name this refuses '=', the sign that tells SEAT=NAME from a bare online name.
  if (v.empty() || v.size() > 16) return false;
  for (char c : v)
    if (c < 32 || c > 126 || c == '=') return false;
  return true;
}

// Exactly six capitals A to Z; small letters do not count. The parser uses this to tell a room's
// code from a host or from a word that belongs to something else.
bool is_room_code(const std::string& v) {
  return v.size() == 6 && std::all_of(v.begin(), v.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// 64 bits wide: a seed's range does not fit a long where a long has 32 bits (the browser).
bool parse_int(const std::string& s, int64_t lo, int64_t hi, int64_t& v) {
  // Digits only: strtoll alone would also take leading blanks and a sign.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for one of this call.
  errno = 0;
  long long x = std::strtoll(s.c_str(), &end, 10);
  // Both ends of the range are allowed, and `v` is written only on success. A number too long for
  // 64 bits is caught by errno, since strtoll then returns its largest value.
  if (errno || *end || x < lo || x > hi) return false;
  v = x;
  return true;
}

// "SEAT:STRENGTH[,SEAT:STRENGTH...]" with seats 1..4.
bool parse_computer(const std::string& v, std::array<Seat, PLAYER_SLOTS>& seats) {
  // Walks the list item by item: "1:adept,3:master" sets seats[0] and seats[2] and leaves the
  // others as they were. A seat named twice keeps its last strength. On a bad item the seats
  // before it are already written, so the caller must give up the whole result.
  size_t at = 0;
  for (;;) {
    size_t comma = v.find(',', at);
    // `at` is at most the length of the string, where substr gives an empty item instead of
    // throwing. A trailing comma thus ends in an item without a colon and is refused.
    std::string item = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t colon = item.find(':');
    int64_t n = 0;
    Seat strength;
    if (colon == std::string::npos || !parse_int(item.substr(0, colon), 1, 4, n) ||
        !parse_seat(item.substr(colon + 1), false, strength))
      return false;
    seats[n - 1] = strength;
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

// Same walk as parse_computer, but a strength's place in the list is its player. The list is
// cleared first, so a second --arena replaces the first instead of adding to it.
bool parse_strengths(const std::string& v, std::vector<Seat>& out) {
  size_t at = 0;
  out.clear();
  for (;;) {
    size_t comma = v.find(',', at);
    Seat strength;
    if (!parse_seat(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at),
                    true, strength))
      return false;
    out.push_back(strength);
    // The count is judged only at the end of the list: "adept" alone gives 1 and fails,
    // "adept,random" gives 2 and passes.
    if (comma == std::string::npos) return out.size() >= 2 && out.size() <= 4;
    at = comma + 1;
  }
}

}  // namespace

// Starts from fresh defaults, so nothing of an earlier call stays in `o`. On false `o` is filled
// only as far as the parse came and should not be used. --help and --version do not end the parse:
// a bad word after them is still an error.
bool parse_launch_options(int argc, const char* const* argv, LaunchOptions& o,
                          std::string& error) {
  o = LaunchOptions{};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next word as the value of option `a` and moves `i` past it. The word is taken
    // whatever it looks like: in "--seed --quick" the value is "--quick", which then fails as a
    // number.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = "option " + shown_text(a) + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!parse_int(v, 0, 4294967295, n)) {
        error = "--seed needs a whole number 0..4294967295, not '" + shown_text(v) + "'";
        return false;
      }
      // The upper limit above is the largest uint32_t, so the cast loses nothing. The seed is
      // optional, so --seed 0 differs from no seed.
      o.seed = uint32_t(n);
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) return false;
      if (o.data_dir.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
    } else if (a == "--quick") {
      o.quick = true;
    } else if (a == "--play-again") {
      o.play_again = true;
    } else if (a == "--no-title") {
      o.no_title = true;
    } else if (a == "--players") {
      if (!value(v)) return false;
      if (!parse_int(v, 2, 4, n)) {
        error = "--players needs 2, 3 or 4, not '" + shown_text(v) + "'";
        return false;
      }
      o.players = int(n);
    } else if (a == "--board" && i + 1 < argc && std::string(argv[i + 1]) == "random") {
      // This branch has to stand before the general --board, which would refuse "random" as a
      // size. Only the word is skipped here; board_w and board_h keep their values.
      ++i;
      o.presets.random_board = true;
      o.board_given = true;
    } else if (a == "--board") {
      if (!value(v)) return false;
      int64_t w = 0, h = 0;
      // One number makes a square: "20" sets w = 20, then the comma expression copies it to h and
      // yields true. "20x15" gives w = 20 and h = 15; "20x" fails because parse_int refuses an
      // empty string.
      auto x = v.find_first_of("xX");
      bool ok = x == std::string::npos
                    ? parse_int(v, 10, 30, w) && (h = w, true)
                    : parse_int(v.substr(0, x), 10, 30, w) && parse_int(v.substr(x + 1), 10, 30, h);
      if (!ok) {
        error = "--board needs N or WxH with sides 10..30, not '" + shown_text(v) + "'";
        return false;
      }
      o.board_w = int(w);
      o.board_h = int(h);
      o.board_given = true;
      // The last --board wins, so a size takes back an earlier "random".
      o.presets.random_board = false;
    } else if (a == "--equal") {
      o.equal = true;
    } else if (a == "--high-contrast") {
      o.high_contrast = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--name") {
      if (!value(v)) return false;
      // The first '=' decides the form. "Ann" is an online name, "2=Bob" puts "Bob" in names[1],
      // and "1=a=b" names seat 1 "a=b". A bare word that good_online_name refuses falls through to
      // the error below.
      const size_t eq = v.find('=');
      if (eq == std::string::npos && good_online_name(v)) {
        o.online_name = v;  // a player's own name online: checked against --host/--join below
        continue;
      }
      if (eq == std::string::npos || !parse_int(v.substr(0, eq), 1, 4, n) ||
          !good_name(v.substr(eq + 1))) {
        error = "--name needs SEAT=NAME with seats 1..4 and 1 to 8 letters, not '" + shown_text(v) + "'";
        return false;
      }
      o.presets.names[n - 1] = v.substr(eq + 1);
    } else if (a == "--colour") {
      if (!value(v)) return false;
      if (!parse_int(v, 32, 125, n)) {
        error = "--colour needs a colour 32..125 (the set-up screen's columns), not '" + shown_text(v) + "'";
        return false;
      }
      // 0 stands for "no wish given"; it lies outside 32..125, so a given colour cannot be
      // mistaken for it.
      o.online_colour = int(n);
    } else if (a == "--hand-over") {
      if (!value(v)) return false;
      Seat strength;
      if (!parse_seat(v, false, strength)) {
        error = "--hand-over needs novice, adept or master, not '" + shown_text(v) + "'";
        return false;
      }
      o.hand_over = seat_word(strength);
    } else if (a == "--colours") {
      if (!value(v)) return false;
      // Collected in a local array, so the presets change only when the whole list is good.
      std::array<int, PLAYER_SLOTS> colours{};
      size_t at = 0;
      int count = 0;
      bool ok = true;
      // A good list leaves by the break at its fourth value, with count at 3. Three values break
      // at count 2; with five, the fourth still has a comma after it, so the loop runs out at
      // count 4. Both miss PLAYER_SLOTS - 1 and are refused.
      for (; ok && count < PLAYER_SLOTS; ++count) {
        const size_t comma = v.find(',', at);
        ok = parse_int(v.substr(at, comma == std::string::npos ? comma : comma - at), 32, 125, n);
        colours[count] = int(n);
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      if (!ok || count != PLAYER_SLOTS - 1) {
        error = "--colours needs four colours 32..125, as 35,44,61,57, not '" + shown_text(v) + "'";
        return false;
      }
      o.presets.colours = colours;
    } else if (a == "--sound" || a == "--orbs" || a == "--own-stats") {
      if (!value(v)) return false;
      // The three switches share one check and differ only in the field written.
      int& to = a == "--sound" ? o.presets.sound : a == "--orbs" ? o.presets.orbs : o.presets.own_stats;
      if (!parse_switch(v, to)) {
        error = a + " needs on or off, not '" + shown_text(v) + "'";
        return false;
      }
    } else if (a == "--key") {
      if (!value(v)) return false;
      // --key has two meanings. A value without '=' is the key file for --cert, taken once: a
      // second one falls through to the error. A value with '=' is read as a binding.
      const size_t eq = v.find('=');
      if (eq == std::string::npos && !v.empty() && o.key.empty()) {
        o.key = v;  // a file, beside --cert: checked below
        continue;
      }
      // The command stands left of '=' and the key right of it. Without '=' both get their
      // "unknown" value, 0 and -1, so one test covers every bad form.
      const int command = eq == std::string::npos ? 0 : command_by_name(v.substr(0, eq));
      const int key = eq == std::string::npos ? -1 : key_by_name(v.substr(eq + 1));
      if (!command || key < 0) {
        error = "--key needs COMMAND=KEY (commands: up, down, left, right, up-left, up-right, "
                "down-left, down-right, fly, shoot, spells, pass, help, sound, hint, quit, "
                "leave; keys as in scripts), not '" + shown_text(v) + "'";
        return false;
      }
      // A key that already has a meaning in a turn keeps it: the computer plays with those.
      const int own = command_of_key(key);
      if (own) {
        error = "--key " + shown_text(v) + ": " + key_name(key) + " is already the key for " + command_name(own);
        return false;
      }
      // A key may do one thing only, but a command may have several extra keys: fly=z with fly=x
      // passes, fly=z with shoot=z does not.
      for (const KeyBinding& b : o.keys)
        if (b.key == key) {
          error = "--key gives " + key_name(key) + " twice";
          return false;
        }
      o.keys.push_back({key, command});
    } else if (a == "--settings") {
      if (!value(o.settings)) return false;
      if (o.settings.empty()) {
        error = "--settings needs a file";
        return false;
      }
    } else if (a == "--no-settings") {
      o.no_settings = true;
    } else if (a == "--scale") {
      if (!value(v)) return false;
      if (v != "fit" && v != "whole") {
        error = "--scale needs whole or fit, not '" + shown_text(v) + "'";
        return false;
      }
      o.fit = v == "fit";
      // `fit` is false both for "whole" and for no --scale at all; this flag keeps the two apart.
      // mouse_given and pace_given do the same for their options.
      o.scale_given = true;
    } else if (a == "--mouse") {
      if (!value(v)) return false;
      if (v != "grab" && v != "free") {
        error = "--mouse needs grab or free, not '" + shown_text(v) + "'";
        return false;
      }
      o.free_mouse = v == "free";
      o.mouse_given = true;
    } else if (a == "--computer") {
      if (!value(v)) return false;
      // Writes straight into o.computer, so several --computer options add up, a later one winning
      // for the same seat.
      if (!parse_computer(v, o.computer)) {
        error = "--computer needs SEAT:STRENGTH[,...] with seats 1..4 and strengths novice, "
                "adept, master, not '" + shown_text(v) + "'";
        return false;
      }
    } else if (a == "--lobby") {
      o.lobby = true;
    } else if (a == "--pace") {
      if (!value(v)) return false;
      if (v != "fast" && v != "normal") {
        error = "--pace needs fast or normal, not '" + shown_text(v) + "'";
        return false;
      }
      o.fast = v == "fast";
      o.pace_given = true;
    } else if (a == "--arena") {
      if (!value(v)) return false;
      if (!parse_strengths(v, o.arena)) {
        error = "--arena needs 2 to 4 strengths (novice, adept, master, random), not '" + shown_text(v) + "'";
        return false;
      }
    } else if (a == "--games") {
      if (!value(v)) return false;
      // The lower limit of 1 leaves 0 free to mean "not given", which the --arena checks after the
      // loop rely on. --jobs keeps 0 free in the same way.
      if (!parse_int(v, 1, 1000000, n)) {
        error = "--games needs a whole number 1..1000000, not '" + shown_text(v) + "'";
        return false;
      }
      o.games = int(n);
    } else if (a == "--jobs") {
      if (!value(v)) return false;
      if (!parse_int(v, 1, 1024, n)) {
        error = "--jobs needs a whole number 1..1024, not '" + shown_text(v) + "'";
        return false;
      }
      o.jobs = int(n);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--referee") {
      o.referee = true;
    } else if (a == "--host") {
      o.host = true;
      // The port may be left out, so the next word is taken only if it starts with a digit;
      // "--host Ann" leaves Ann to the player names. The cast is needed because isdigit is
      // undefined for a negative char.
      if (i + 1 < argc && argv[i + 1][0] != '-' && std::isdigit(static_cast<unsigned char>(argv[i + 1][0]))) {
        v = argv[++i];
        // With a colon, the part before the last one is the address to listen on and the rest is
        // the port. The address may hold digits and dots only, so a host name is refused.
        const size_t colon = v.rfind(':');
        if (colon != std::string::npos) o.host_bind = v.substr(0, colon);
        if (!parse_int(colon == std::string::npos ? v : v.substr(colon + 1), 1, 65535, n) ||
            (colon != std::string::npos && o.host_bind.find_first_not_of("0123456789.") != std::string::npos)) {
          error = "--host takes a port 1..65535 (or ADDRESS:PORT), not '" + shown_text(v) + "'";
          return false;
        }
        o.host_port = int(n);
      }
    } else if (a == "--join") {
      if (!value(o.join)) return false;
      // A following word is the room's code only if it is six capitals; anything else stays in
      // place for the next round of the loop.
      if (i + 1 < argc && is_room_code(argv[i + 1])) o.join_code = argv[++i];
    } else if (a == "--server") {
      if (!value(o.server)) return false;
    } else if (a == "--cert") {
      if (!value(o.cert)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--out") {
      if (!value(o.out)) return false;
    } else if (a == "--record") {
      if (!value(o.record)) return false;
    } else if (a == "--replay") {
      if (!value(o.replay)) return false;
    } else if (a == "--resume") {
      o.resume = true;
      // Any next word that does not start with '-' is taken as the file, even one meant as a
      // player's name: "--resume Ann" resumes from a file Ann.
      if (i + 1 < argc && argv[i + 1][0] != '-') o.resume_file = argv[++i];
    } else if (a == "--no-check") {
      o.check = false;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + shown_text(a) + " (see --help)";
      return false;
    } else {
      // Names and single-dash words such as -nocentre are passed on unread, in their order. Only
      // an unknown word with two dashes is an error.
      o.game_args.push_back(a);
    }
  }
  // From here on the options are judged together, when all of them are known. The order matters in
  // places: some checks rely on an earlier one having returned or having moved a value.
  if (!o.replay.empty() && o.resume) {
    error = "--replay and --resume go one at a time";
    return false;
  }
  // An empty result of recorded_options means that nothing differs from a default game. It looks
  // at values, not at words: "--board 25" is the default size and passes here.
  if ((!o.replay.empty() || o.resume) && !recorded_options(o).empty()) {
    error = "a replay or a resume takes its game's options from its file";
    return false;
  }
  if (o.referee && (o.headless || !o.replay.empty() || o.resume || !o.arena.empty() ||
                    !o.record.empty() || !recorded_options(o).empty() || !o.game_args.empty())) {
    error = "--referee takes its game from its input: only --data-dir goes with it";
    return false;
  }
  if (!o.server.empty() && o.server.rfind("ws://", 0) != 0 && o.server.rfind("wss://", 0) != 0) {
    error = "--server needs ws://HOST:PORT/, not '" + shown_text(o.server) + "'";
    return false;
  }
  // With --server there is no host to name, so the one word after --join is the code: join =
  // "ABCDEF" becomes join_code = "ABCDEF" and join is emptied. This must come before the checks
  // below, which take a join still filled beside --server for a bad code.
  if (!o.server.empty() && !o.join.empty() && o.join_code.empty() && is_room_code(o.join)) {
    o.join_code = o.join;  // --server URL --join CODE
    o.join.clear();
  }
  // join_code counts too, because the step above may have emptied join.
  const bool online = o.host || !o.join.empty() || !o.join_code.empty();
  if (o.online_colour && !online) {
    error = "--colour goes with --host or --join (--colours sets the set-up screen's)";
    return false;
  }
  if (!o.hand_over.empty() && !online) {
    error = "--hand-over goes with --host or --join";
    return false;
  }
  // The loop could not judge a bare --name, since --host or --join may come after it.
  if (!o.online_name.empty() && !online) {
    error = "--name needs SEAT=NAME with seats 1..4 and 1 to 8 letters (a bare NAME goes with "
            "--host or --join), not '" + shown_text(o.online_name) + "'";
    return false;
  }
  if (o.host && (!o.join.empty() || !o.join_code.empty())) {
    error = "--host and --join go one at a time";
    return false;
  }
  if (!o.server.empty() && !online) {
    error = "--server goes with --host or --join";
    return false;
  }
  if (!o.server.empty() && !o.join.empty()) {
    error = "with --server, --join takes the room's code (six letters), not '" + shown_text(o.join) + "'";
    return false;
  }
  // A bare --key value was kept as a file name without knowing whether --cert would follow.
  // Without --cert it is more likely a badly written binding, so the message explains both forms.
  if (o.cert.empty() && !o.key.empty()) {
    error = "--key needs COMMAND=KEY (see --help), or a key's FILE beside --cert FILE, not '" +
            shown_text(o.key) + "'";
    return false;
  }
  // The certificate belongs to the server that --host starts in this program, so it needs the key
  // file and --host, and does not go with a separate --server.
  if (!o.cert.empty() && (o.key.empty() || !o.host || !o.server.empty())) {
    error = "--cert FILE --key FILE go together, with --host (its own server then takes TLS)";
    return false;
  }
  if (!o.server.empty() && o.host_port) {
    error = "--host PORT starts a server here: not with --server";
    return false;
  }
  if (online && (!o.replay.empty() || o.resume || !o.arena.empty() || o.referee)) {
    error = "an online game goes without --replay, --resume, --arena and --referee";
    return false;
  }
  // Only the host may shape the game; a player who joins may not give even --players or
  // --computer.
  if (online && !o.host && !recorded_options(o).empty()) {
    error = "--join takes the game's options from its host";
    return false;
  }
  if (o.headless && !o.replay.empty() && !o.script.empty()) {
    error = "--replay gives the input: no --script with it";
    return false;
  }
  // A headless run gets its input from a script or a replay. Without a replay both the script and
  // the output folder are required; a replay's missing --out is caught further down.
  if (o.headless && o.replay.empty() && (o.script.empty() || o.out.empty())) {
    error = "--headless needs --script FILE and --out DIR";
    return false;
  }
  if (!o.arena.empty() && (o.headless || o.games == 0)) {
    error = o.headless ? "--arena plays without --headless" : "--arena needs --games N";
    return false;
  }
  if (o.arena.empty() && o.games) {
    error = "--games goes with --arena";
    return false;
  }
  // The presets only fill in the set-up screen, which --quick skips. A plain --board size is not
  // one of them and stays allowed.
  if (o.quick && o.presets.any()) {
    error = "--name, --colours, --sound, --orbs, --own-stats and --board random set up the "
            "set-up screen: not with --quick";
    return false;
  }
  if (o.no_settings && !o.settings.empty()) {
    error = "--settings and --no-settings go one at a time";
    return false;
  }
  if (o.quick && o.players) {
    // With the number of players fixed, the seats after it must be left to persons. For --quick
    // --players 2 --computer 3:adept the loop starts at p = 2, finds the computer there and
    // reports seat 3 of a 2-player game.
    for (int p = o.players; p < PLAYER_SLOTS; ++p)
      if (o.computer[p] != Seat::PERSON) {
        error = "--computer names seat " + std::to_string(p + 1) + " of a " +
                std::to_string(o.players) + "-player game";
        return false;
      }
  }
  if (o.headless && o.out.empty()) {
    error = "--headless needs --out DIR";
    return false;
  }
  if (!o.headless && (!o.script.empty() || !o.out.empty())) {
    error = "--script and --out go with --headless";
    return false;
  }
  return true;
}

// Writes only what differs from the defaults, in a fixed order whatever the order of the command
// line. A new option that shapes a game needs a line here and one in recording_launch, or a replay
// loses it. The free arguments (game_args) are not included.
std::vector<std::string> recorded_options(const LaunchOptions& o) {
  std::vector<std::string> v;
  if (o.quick) v.push_back("--quick");
  if (o.no_title) v.push_back("--no-title");
  if (o.play_again) v.push_back("--play-again");
  if (o.players) v.insert(v.end(), {"--players", std::to_string(o.players)});
  // "random" goes before any size, and a size is written as WxH: "--board 20" comes back as
  // "20x20", which parses to the same board.
  if (o.presets.random_board)
    v.insert(v.end(), {"--board", "random"});
  else if (o.board_w != 25 || o.board_h != 25)
    v.insert(v.end(), {"--board", std::to_string(o.board_w) + "x" + std::to_string(o.board_h)});
  if (o.equal) v.push_back("--equal");
  const SetupPresets& p = o.presets;
  for (int s = 0; s < PLAYER_SLOTS; ++s)
    if (!p.names[s].empty()) v.insert(v.end(), {"--name", std::to_string(s + 1) + "=" + p.names[s]});
  // The parser sets all four colours or none, and each is at least 32, so the first one tells
  // whether any were given.
  if (p.colours[0]) {
    std::string c;
    for (int s = 0; s < PLAYER_SLOTS; ++s) c += (s ? "," : "") + std::to_string(p.colours[s]);
    v.insert(v.end(), {"--colours", c});
  }
  // -1 is "not given" and is left out; 0 must still be written, as "off".
  if (p.sound >= 0) v.insert(v.end(), {"--sound", p.sound ? "on" : "off"});
  if (p.orbs >= 0) v.insert(v.end(), {"--orbs", p.orbs ? "on" : "off"});
  if (p.own_stats >= 0) v.insert(v.end(), {"--own-stats", p.own_stats ? "on" : "off"});
  for (const KeyBinding& b : o.keys)
    v.insert(v.end(), {"--key", command_name(b.command) + "=" + key_name(b.key)});
  // Builds the list that parse_computer reads, seats counted from 1 and persons left out: a novice
  // in seat 1 and a master in seat 3 give "1:novice,3:master". The names are put in small letters
  // for it.
  std::string seats;
  for (int p = 0; p < PLAYER_SLOTS; ++p) {
    if (o.computer[p] == Seat::PERSON) continue;
    std::string name = seat_name(o.computer[p]);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    seats += (seats.empty() ? "" : ",") + std::to_string(p + 1) + ":" + name;
  }
  if (!seats.empty()) v.insert(v.end(), {"--computer", seats});
  if (o.lobby) v.push_back("--lobby");
  // The pace is left out: it changes only how long the computer's pauses take, never the game.
  return v;
}

// Runs the stored options through the ordinary parser, so they meet the same limits as a command
// line. `out` is written only after every check has passed.
bool recording_launch(const std::vector<std::string>& options, const std::vector<std::string>& args,
                      const LaunchOptions& here, LaunchOptions& out, std::string& error) {
  // The parser starts at argv[1], so the first entry merely fills the program's place. The
  // pointers lead into `options`, which must stay unchanged until the parse is done.
  std::vector<const char*> argv{"vonde"};
  for (const std::string& w : options) argv.push_back(w.c_str());
  LaunchOptions shaped;
  if (!parse_launch_options(int(argv.size()), argv.data(), shaped, error)) return false;
  // Written by recorded_options, they read back as they were: anything else is not a game's.
  // Recordings of earlier versions may end with the pace, which shapes nothing now.
  std::vector<std::string> shaping = options;
  // Only a pair at the very end is dropped: "--quick --pace fast" is compared as "--quick". The
  // parser above has already checked the pace's value.
  if (shaping.size() >= 2 && shaping[shaping.size() - 2] == "--pace") shaping.resize(shaping.size() - 2);
  // Comparing with the fixed form refuses options that parse but do not shape a game, such as
  // --fullscreen, bare words, and shaping options in another order or spelling.
  if (recorded_options(shaped) != shaping) {
    std::string shown;
    for (const std::string& w : options) shown += " " + w;
    error = "options that shape no game:" + shown_text(shown, 200);
    return false;
  }
  // Everything comes from this run first, then the shaping fields are replaced one by one. A field
  // written by recorded_options but missing below would silently keep this run's value.
  out = here;
  out.quick = shaped.quick;
  out.no_title = shaped.no_title;
  out.play_again = shaped.play_again;
  out.players = shaped.players;
  out.board_w = shaped.board_w;
  out.board_h = shaped.board_h;
  out.equal = shaped.equal;
  out.computer = shaped.computer;
  out.presets = shaped.presets;
  out.board_given = shaped.board_given;
  out.keys = shaped.keys;
  out.lobby = shaped.lobby;
  // The recording's arguments replace this run's and are not parsed here.
  out.game_args = args;
  return true;
}

// Compares with a default object, so a field added to SetupPresets counts without a change here.
bool SetupPresets::any() const { return *this != SetupPresets{}; }

// The match is exact, capitals included. command_name is its inverse, and recorded bindings depend
// on the pair agreeing.
int command_by_name(const std::string& name) {
  for (const auto& c : commands)
    if (name == c.name) return c.key;
  return 0;
}

std::string command_name(int command) {
  for (const auto& c : commands)
    if (command == c.key) return c.name;
  return "";
}

// One object for the whole program, made at the first call and handed out by reference, so a
// change by one caller is seen by all. Reads and writes are not guarded against other threads.
LaunchOptions& launch_options() {
  static LaunchOptions o;
  return o;
}

// The ranges, the default port and the command names are repeated here by hand; a change to the
// parser, the table or ONLINE_PORT has to be made in this text too. It is a single literal, so the
// pointer stays valid for the whole run.
const char* usage_text() {
  return "usage: vonde [options] [name ...] [-nocentre] [-noslide]\n"
         "  name ...          up to four player names (8 letters each)\n"
         "  -nocentre         never move the mouse pointer for you\n"
         "  -noslide          creatures jump instead of sliding\n"
         "  --help            this text\n"
         "  --version         the version\n"
         "  --seed N          seed the random generator with N, to replay a game\n"
         "  --data-dir DIR    where the picture files and stats.dat are\n"
         "  --quick           skip the title and the set-up screen\n"
         "  --no-title        start at the set-up screen\n"
         "  --play-again      ask \"Play again? (Y/N)\" after the end (the window does\n"
         "                    unless its settings say play-again = off)\n"
         "  --players N       2, 3 or 4 players (without --quick: the set-up screen's choice)\n"
         "  --board N|WxH     board size, sides 10..30 (the same)\n"
         "  --equal           the same spell book for everybody (without --quick: what\n"
         "                    Enter chooses on the set-up screen)\n"
         "  --high-contrast   dark texts in a lighter shade of their colour\n"
         "  --fullscreen      start the window full screen\n"
         "  --name SEAT=NAME, --colours C1,C2,C3,C4, --sound on|off, --orbs on|off,\n"
         "  --own-stats on|off, --board random\n"
         "                    what the set-up screen starts from (not with --quick)\n"
         "  --key COMMAND=KEY a key for a command, besides its own (up, down, left, right,\n"
         "                    up-left, up-right, down-left, down-right, fly, shoot, spells,\n"
         "                    pass, help, sound, hint, quit, leave)\n"
         "  --settings FILE   the settings file to read and write (default in a window:\n"
         "                    $XDG_CONFIG_HOME/vonde/vonde.conf)\n"
         "  --no-settings     neither read nor write the settings file\n"
         "  --scale whole|fit the window's screen by whole factors (default), or as large\n"
         "                    as fits (F10 switches)\n"
         "  --mouse grab|free the window holds the mouse while it has the focus (default),\n"
         "                    or leaves it free (Ctrl+G switches)\n"
         "  --computer SEAT:STRENGTH[,...]\n"
         "                    seats 1..4 played by the computer: novice, adept or master\n"
         "  --pace fast       the computer's pauses pass at once\n"
         "  --arena A,B[,C,D] --games N [--board N] [--seed S] [--jobs J]\n"
         "                    N headless games between computer strengths (also random),\n"
         "                    one game per core; prints wins, draws and losses\n"
         "  --headless --script FILE --out DIR\n"
         "                    run without a window, fed by a script (see README)\n"
         "  --record FILE     record the game to FILE (every game is also recorded\n"
         "                    in the save folder)\n"
         "  --replay FILE     play a recording: in the window (space pauses, + and -\n"
         "                    change the speed, another key leaves), or with\n"
         "                    --headless --out DIR\n"
         "  --resume [FILE]   go on with the saved game, or with FILE's last turn\n"
         "  --no-check        replay without comparing the recording's state hashes\n"
         "  --host [[ADDRESS:]PORT]\n"
         "                    host an online game for others to join (port 7830 unless\n"
         "                    given, every address of this machine unless one is); the\n"
         "                    set-up screen is the host's\n"
         "  --cert FILE --key FILE\n"
         "                    with --host: its server takes TLS (PEM files); others join\n"
         "                    with --join wss://HOST:PORT\n"
         "  --join HOST[:PORT] [CODE]\n"
         "                    join an online game (the code may be left out where the\n"
         "                    server has one room open, as a --host's has)\n"
         "  --server URL      play through a separate vonde-server (ws://HOST:PORT/):\n"
         "                    --host makes a room there, --join CODE finds it\n"
         "  --name NAME       your name in an online game (1 to 16 characters)\n"
         "  --colour N        your colour wish in an online game (32..125)\n"
         "  --hand-over novice|adept|master\n"
         "                    online, a player who has gone is played by the computer once\n"
         "                    the game has waited 5 s for them (else C does it, as Adept)\n"
         "  --lobby           the set-up screen of an online room: it shows who joined and\n"
         "                    plays once every person's seat is joined (--host gives it)\n"
         "  --referee         check an online room's game from standard input (the server\n"
         "                    starts it; see docs/online.md)\n";
}

}  // namespace vonde
