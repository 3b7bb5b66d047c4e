// What the game relies on of the machine besides drawing: keyboard, mouse driver, time,
// speaker, text console, data files and the way out. Everything passes through the back end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace vonde {

// --- keyboard
bool kbhit();
int getch();  // waits (passing idle steps) until a key is there

// --- time
void delay(unsigned ms);
uint64_t now_ms();            // the back end's clock: real, or virtual when headless
long time_of_day_seconds();   // for seeding; the headless clock gives a fixed day

// One pass of a loop that waits for the player: presents the screen when a frame is due,
// pumps events and sleeps to the next frame (headless: advances the clock by one frame), then
// lets the input source in charge give this step's events (input_source.h).
void idle_step();

// --- speaker
void sound(unsigned hz);  // 18 Hz or less is ignored and leaves the tone playing
void nosound();

// --- mouse driver; positions are screen pixels
namespace mousedrv {
bool reset();                          // false when there is no mouse
void show();
void hide();
void position(int& x, int& y);
void warp(int x, int y);               // clamped into the limits
int presses(int button);               // 0 left, 1 right: presses since the last call for it
void set_hlimits(int left, int right);
void set_vlimits(int top, int bottom);
}  // namespace mousedrv

// --- text console (before graphics are opened and after they are closed)
void clrscr();
void console_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void console_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // to stderr
// Whether somebody can answer a "press a key" on the console: false when standard input is
// not a terminal, so that the game does not ask.
bool console_can_answer();
// The console's text goes to standard error instead of standard output, which a program
// speaking a protocol there (the referee) keeps for itself.
void set_console_aside(bool aside);

// A harmless listing of memory use from the operating system's own figures.
void show_memory_listing();

// --- data files
void set_data_dir(const std::string& dir);
const std::string& data_dir();
std::FILE* open_data_file(const char* name);  // "rb" in the data folder; nullptr (errno set) if not
// Whether `dir` is a folder; when not, `why` says so in the system's words.
bool is_folder(const std::string& dir, std::string& why);

// --- the way out. Every exit of the game goes through here; the runner and the tests catch it.
struct ProgramExit {
  int status;
};
[[noreturn]] void program_exit(int status);

// The game's state as JSON for the runner's dumps; the game registers its own.
void set_state_dumper(std::function<std::string()> dumper);
std::string dump_state();

// The folder the pictures are looked for in when none is given: the working directory when it
// holds them, else the data folder beside the executable (a build tree), else the installed one
// as seen from the executable (wherever the installed tree was put), else the installed one.
std::string default_data_dir();
// The data folder from a command line's --data-dir (empty: the default); false, with a line on
// standard error naming `program`, when it is not a folder.
bool use_data_dir(const std::string& dir, const char* program);
std::string program_file();  // the running program's own file; empty when unknown
std::string host_name();     // this machine's name, as others on its network may reach it

}  // namespace vonde
