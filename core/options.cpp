#include "core/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vonde {

namespace {

bool parse_int(const std::string& s, long lo, long hi, long& v) {
  // Digits only: strtol alone would also take leading blanks and a sign.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  long x = std::strtol(s.c_str(), &end, 10);
  if (errno || *end || x < lo || x > hi) return false;
  v = x;
  return true;
}

}  // namespace

bool parse_launch_options(int argc, const char* const* argv, LaunchOptions& o,
                          std::string& error) {
  o = LaunchOptions{};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = "option " + a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!parse_int(v, 0, 4294967295L, n)) {
        error = "--seed needs a whole number 0..4294967295, not '" + v + "'";
        return false;
      }
      o.seed = uint32_t(n);
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) return false;
      if (o.data_dir.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
    } else if (a == "--quick") {
      o.quick = true;
    } else if (a == "--players") {
      if (!value(v)) return false;
      if (!parse_int(v, 2, 4, n)) {
        error = "--players needs 2, 3 or 4, not '" + v + "'";
        return false;
      }
      o.players = int(n);
    } else if (a == "--board") {
      if (!value(v)) return false;
      long w = 0, h = 0;
      auto x = v.find_first_of("xX");
      bool ok = x == std::string::npos
                    ? parse_int(v, 10, 30, w) && (h = w, true)
                    : parse_int(v.substr(0, x), 10, 30, w) && parse_int(v.substr(x + 1), 10, 30, h);
      if (!ok) {
        error = "--board needs N or WxH with sides 10..30, not '" + v + "'";
        return false;
      }
      o.board_w = int(w);
      o.board_h = int(h);
    } else if (a == "--equal") {
      o.equal = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--out") {
      if (!value(o.out)) return false;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a + " (see --help)";
      return false;
    } else {
      o.game_args.push_back(a);
    }
  }
  if (o.headless && (o.script.empty() || o.out.empty())) {
    error = "--headless needs --script FILE and --out DIR";
    return false;
  }
  if (!o.headless && (!o.script.empty() || !o.out.empty())) {
    error = "--script and --out go with --headless";
    return false;
  }
  return true;
}

LaunchOptions& launch_options() {
  static LaunchOptions o;
  return o;
}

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
         "  --players N       with --quick: 2, 3 or 4 players\n"
         "  --board N|WxH     with --quick: board size, sides 10..30\n"
         "  --equal           with --quick: the same spell book for everybody\n"
         "  --headless --script FILE --out DIR\n"
         "                    run without a window, fed by a script (see README)\n";
}

}  // namespace vonde
