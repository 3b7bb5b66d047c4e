/*
 * Gives the game plain functions for keyboard, clock, speaker, mouse, console and data folder.
 * Device calls go to the one Backend held here, so set_backend must come before them. Keys,
 * pointer and mouse presses are kept in g_input: the reading functions poll the back end, then
 * take what is there. Console printing, the memory listing and the folder helpers work without a
 * back end.
 */
#include "platform/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/input_source.h"
#include "platform/shown_text.h"

namespace vonde {

namespace {
std::unique_ptr<Backend> g_backend;
InputState g_input;
std::string g_data_dir = ".";
std::function<std::string()> g_dumper;
}  // namespace

void set_backend(std::unique_ptr<Backend> b) {
  g_backend = std::move(b);
  g_input.reset();
  reset_idle_steps();
  // Assigning g_backend destroyed the old back end, which may itself have been the input source
  // (WebBackend's person() is itself), so the source is replaced in the same call.
  set_input_source(g_backend ? g_backend->person() : nullptr);
}
Backend& backend() { return *g_backend; }
bool has_backend() { return g_backend != nullptr; }
InputState& input() { return g_input; }

void InputState::clamp() {
  // std::clamp needs low <= high; with left 10 and right 5 the max makes the range 10..10.
  mx = std::clamp(mx, double(left), double(std::max(left, right)));
  my = std::clamp(my, double(top), double(std::max(top, bottom)));
}

void InputState::move_to(double x, double y) {
  mx = x;
  my = y;
  clamp();
}

void InputState::reset() { *this = InputState{}; }

// --- keyboard
bool kbhit() {
  backend().poll();
  return !g_input.keys.empty();
}

// The loop ends only once kbhit has seen a key, so front() is valid; the idle steps between let
// time and input move on.
int getch() {
  while (!kbhit()) idle_step();
  int k = g_input.keys.front();
  g_input.keys.pop_front();
  return k;
}

// --- time
void delay(unsigned ms) { backend().delay(ms); }
uint64_t now_ms() { return backend().now_ms(); }
long time_of_day_seconds() { return backend().time_of_day_seconds(); }

// --- speaker
void sound(unsigned hz) {
  if (hz <= 18) return;  // the speaker's divisor cannot reach it: the old tone goes on
  backend().speaker(hz);
}
void nosound() { backend().speaker(0); }

// --- mouse driver
namespace mousedrv {
bool reset() {
  // The limits come before move_to, which clamps: under old, narrower ones the pointer could miss
  // the centre, 320,240.
  g_input.left = 0;
  g_input.right = 639;
  g_input.top = 0;
  g_input.bottom = 479;
  g_input.press_count[0] = g_input.press_count[1] = 0;
  g_input.pointer_shown = false;
  g_input.move_to(320, 240);
  return backend().has_mouse();
}
void show() { g_input.pointer_shown = true; }
void hide() { g_input.pointer_shown = false; }
void position(int& x, int& y) {
  backend().poll();
  x = int(g_input.mx);
  y = int(g_input.my);
}
void warp(int x, int y) {
  g_input.move_to(x, y);
  // The back end hears the clamped place: after reset, warp(700, 10) reports 639, 10.
  backend().pointer_warped(int(g_input.mx), int(g_input.my));
}
int presses(int button) {
  backend().poll();
  // The low bit picks the counter, so the index stays 0 or 1; reading clears it, and each press is
  // reported once.
  int& c = g_input.press_count[button & 1];
  int n = c;
  c = 0;
  return n;
}
// New limits that move the pointer move the mouse with it, as a warp does.
static void clamp_and_follow() {
  // std::clamp returns an inside value unchanged, so the exact comparison is sound: at x 400,
  // limits 0..300 report a warp to 300, limits 0..500 report nothing.
  const double x = g_input.mx, y = g_input.my;
  g_input.clamp();
  if (g_input.mx != x || g_input.my != y) backend().pointer_warped(int(g_input.mx), int(g_input.my));
}
void set_hlimits(int l, int r) {
  g_input.left = std::min(l, r);
  g_input.right = std::max(l, r);
  clamp_and_follow();
}
void set_vlimits(int u, int d) {
  g_input.top = std::min(u, d);
  g_input.bottom = std::max(u, d);
  clamp_and_follow();
}
}  // namespace mousedrv

// --- console
namespace {
bool g_console_aside = false;
std::FILE* console() { return g_console_aside ? stderr : stdout; }
}  // namespace

void set_console_aside(bool aside) { g_console_aside = aside; }

void clrscr() {
  if (isatty(fileno(console()))) {
    std::fputs("\033[H\033[2J", console());
    std::fflush(console());
  }
}

void console_print(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(console(), fmt, ap);
  va_end(ap);
  std::fflush(console());
}

void console_error(const char* fmt, ...) {
  // Buffered standard output goes first, so that it stays ahead of the error when both reach one
  // terminal.
  std::fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fflush(stderr);
}

bool console_can_answer() { return backend().console_can_answer(); }

namespace {
long meminfo_kb(const std::string& text, const char* key) {
  std::istringstream in(text);
  std::string name;
  long value = 0;
  std::string unit;
  while (in >> name >> value) {
    std::getline(in, unit);
    if (name == std::string(key) + ":") return value;
  }
  return -1;
}

std::string read_whole(const char* path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
}  // namespace

void show_memory_listing() {
  // Figures straight from the kernel's own tables; nothing is run.
  const std::string mem = read_whole("/proc/meminfo");
  const std::string self = read_whole("/proc/self/status");
  struct Row {
    const char* label;
    long kb;
  };
  const Row rows[] = {
      {"Total memory", meminfo_kb(mem, "MemTotal")},
      {"Free memory", meminfo_kb(mem, "MemFree")},
      {"Available memory", meminfo_kb(mem, "MemAvailable")},
      {"Buffers", meminfo_kb(mem, "Buffers")},
      {"Cached", meminfo_kb(mem, "Cached")},
      {"Swap total", meminfo_kb(mem, "SwapTotal")},
      {"Swap free", meminfo_kb(mem, "SwapFree")},
      {"This program, resident", meminfo_kb(self, "VmRSS")},
      {"This program, virtual", meminfo_kb(self, "VmSize")},
  };
  std::FILE* out = console();
  std::fprintf(out, "\nMemory Type                  Total (K)\n");
  std::fprintf(out, "---------------------------  ----------\n");
  for (const Row& r : rows) {
    // -1 marks a figure that was not found and drops its row; 0, as for swap on a machine without
    // it, is printed.
    if (r.kb >= 0) std::fprintf(out, "%-27s  %10ld\n", r.label, r.kb);
  }
  std::fprintf(out, "\n");
  std::fflush(out);
}

// --- data files
void set_data_dir(const std::string& dir) { g_data_dir = dir.empty() ? "." : dir; }
const std::string& data_dir() { return g_data_dir; }

std::FILE* open_data_file(const char* name) {
  std::string path = g_data_dir + "/" + name;
  return std::fopen(path.c_str(), "rb");
}

bool is_folder(const std::string& dir, std::string& why) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    // stat succeeded and gave no error code, so the reason is named directly.
    why = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

std::string program_file() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // readlink writes no ending zero; the length comes from n.
  return n > 0 ? std::string(exe, size_t(n)) : "";
}

std::string host_name() {
  // Zero-filled and offered one byte short, the buffer stays terminated even when the name is cut.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

std::string default_data_dir() {
  // hat.dat, when readable, stands for the whole set; the first folder that has it wins.
  auto holds_pictures = [](const std::string& dir) {
    return access((dir + "/hat.dat").c_str(), R_OK) == 0;
  };
  if (holds_pictures(".")) return ".";
  const std::string exe = program_file();
  if (!exe.empty()) {
    std::string dir = exe;
    dir = dir.substr(0, dir.find_last_of('/'));
    if (holds_pictures(dir + "/data")) return dir + "/data";
#ifdef VONDE_DATA_FROM_BIN
    if (holds_pictures(dir + "/" VONDE_DATA_FROM_BIN)) return dir + "/" VONDE_DATA_FROM_BIN;
#endif
#ifdef VONDE_DATA_FROM_MODULE_DIR
    if (holds_pictures(dir + "/" VONDE_DATA_FROM_MODULE_DIR)) return dir + "/" VONDE_DATA_FROM_MODULE_DIR;  // vonde-referee
#endif
  }
#ifdef VONDE_INSTALL_DATA_DIR
  // Returned without a look for hat.dat, as the last choice.
  return VONDE_INSTALL_DATA_DIR;
#else
  return ".";
#endif
}

bool use_data_dir(const std::string& dir, const char* program) {
  std::string why;
  if (!dir.empty() && !is_folder(dir, why)) {
    std::fprintf(stderr, "%s: --data-dir %s: %s\n", program, shown_text(dir, 200).c_str(), why.c_str());
    return false;
  }
  set_data_dir(dir.empty() ? default_data_dir() : dir);
  return true;
}

// --- exit
void program_exit(int status) { throw ProgramExit{status}; }

void set_state_dumper(std::function<std::string()> dumper) { g_dumper = std::move(dumper); }
// Until a dumper is set, an empty JSON object keeps the result parsable.
std::string dump_state() { return g_dumper ? g_dumper() : std::string("{}"); }

}  // namespace vonde
