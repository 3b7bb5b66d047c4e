// vonde-server: the relay server of online play.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "server/server.h"

namespace {

const char USAGE[] =
    "usage: vonde-server --dir FOLDER [--port PORT] [--bind ADDRESS] [--game PROGRAM]\n"
    "                    [--cert FILE --key FILE] [--stats] [--threads N] [--idle SECONDS]\n"
    "  --dir FOLDER     where the rooms' recordings are kept (carried on at a start)\n"
    "  --port PORT      the TCP port (default 7425)\n"
    "  --bind ADDRESS   the address to listen on (default 127.0.0.1)\n"
    "  --game PROGRAM   the program the referees run, as PROGRAM --referee (default:\n"
    "                   vonde-referee, or the vonde beside this one)\n"
    "  --cert, --key    PEM files: WebSocket over TLS\n"
    "  --stats          a line of figures every minute\n"
    "  --threads N      threads serving the connections and rooms, each with its own\n"
    "                   event loop (default: one for each processor)\n"
    "  --idle SECONDS   a room nobody is in leaves memory after this long (default 300;\n"
    "                   0: never); its files stay, and it is read back when asked for\n";

// Accepts a decimal number only if the whole string is used and it lies in lo..hi, which must fit
// an int. With 0..65535, "7425" is stored, while "80x" stops at the x and "70000" is out of range;
// on failure `out` keeps its value. errno is cleared first because strtol sets it on overflow but
// never resets it.
bool whole(const char* s, long lo, long hi, int& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || end == s || *end || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

// The referees' program: vonde-referee (the game alone) beside this program in a build tree or
// where the install put it, else the vonde beside this program.
std::string referee_program(const std::filesystem::path& dir) {
  for (const std::filesystem::path& p : {dir / "vonde-referee", dir / VONDE_MODULE_FROM_BIN / "vonde-referee"})
    if (access(p.c_str(), X_OK) == 0) return p.string();
  // Returned without a check, so a program missing here shows only when a referee is started.
  return (dir / "vonde").string();
}

}  // namespace

int main(int argc, char** argv) {
  vonde::server::Options o;
  o.port = 7425;
  // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1, and its
  // top matches the limit of --threads.
  o.threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 256u));
  char self[PATH_MAX] = {};
  // readlink writes no terminator; the zeroed array and the byte held back supply it. This comes
  // before the options are read, so --game replaces what is found here.
  if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) o.game = referee_program(std::filesystem::path(self).parent_path());
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read a value as an option.
    // Call it once per option; a missing value ends the program with status 2.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vonde-server: %s needs a value\n%s", a.c_str(), USAGE);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--dir") o.dir = value();
    else if (a == "--port") {
      // The comma expression prints the message, then returns 2, the status for a wrong command
      // line; a failed start returns 1.
      if (!whole(value(), 0, 65535, o.port)) return std::fprintf(stderr, "vonde-server: --port takes 0..65535\n"), 2;
    } else if (a == "--bind") o.bind = value();
    else if (a == "--game") o.game = value();
    else if (a == "--cert") o.cert = value();
    else if (a == "--key") o.key = value();
    else if (a == "--stats") o.stats_seconds = 60;
    else if (a == "--stats-seconds") {  // for the tests
      if (!whole(value(), 1, 86400, o.stats_seconds)) return std::fprintf(stderr, "vonde-server: --stats-seconds takes 1..86400\n"), 2;
    } else if (a == "--threads") {
      if (!whole(value(), 1, 256, o.threads)) return std::fprintf(stderr, "vonde-server: --threads takes 1..256\n"), 2;
    } else if (a == "--idle") {
      if (!whole(value(), 0, 86400 * 7, o.idle_seconds)) return std::fprintf(stderr, "vonde-server: --idle takes 0..604800\n"), 2;
    } else if (a == "--help" || a == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "vonde-server: unknown option %s\n%s", a.c_str(), USAGE);
      return 2;
    }
  }
  if (o.dir.empty()) return std::fprintf(stderr, "vonde-server: --dir is needed\n%s", USAGE), 2;
  // Both or neither: one PEM file alone is refused before anything starts.
  if (o.cert.empty() != o.key.empty()) return std::fprintf(stderr, "vonde-server: --cert and --key go together\n"), 2;
  // The threads serve the connections; this one waits for the end.
  sigset_t ends;
  sigemptyset(&ends);
  sigaddset(&ends, SIGINT);
  sigaddset(&ends, SIGTERM);
  // Must come before the server starts its threads: they inherit this mask, so neither signal can
  // end the process through one of them. A signal that arrives during the start stays pending
  // until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &ends, nullptr);
  vonde::server::Server server(o);
  // The port start() returns is the one printed, since --port also accepts 0; a negative value
  // means failure, with the reason in error().
  const int port = server.start();
  if (port < 0) return std::fprintf(stderr, "vonde-server: %s\n", server.error().c_str()), 1;
  std::fprintf(stderr, "vonde-server: listening on %s:%d%s, rooms in %s\n", o.bind.c_str(), port,
               o.cert.empty() ? "" : " (TLS)", o.dir.c_str());
  int sig = 0;
  sigwait(&ends, &sig);
  server.stop();
  return 0;
}
