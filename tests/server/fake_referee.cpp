// A stand-in for the game's referee mode in the server's tests, answering by a simple rule:
// the seat listened to plays until it takes "key enter", which hands the turn to the next seat
// (a new round when it comes back to seat 1); "key c" or a "handed" line hands it to a computer
// that plays one event by itself; "key q" ends the game; "key !" kills the referee (a crash,
// every time it is given). Every event must lie in (last upto, upto].
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

uint64_t hash = 14695981039346656037ull;
int players = 2, listen = 1, turn = 0, round_number = 1;

void say(const std::string& s) {
  std::fputs((s + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string hex(uint64_t h) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", (unsigned long long)h);
  return s;
}

void pass_turn(uint64_t step) {
  listen = listen % players + 1;
  say("line " + std::to_string(step) + " turn " + std::to_string(++turn));
  say("turn " + std::to_string(turn));
  if (listen == 1) {
    ++round_number;
    say("line " + std::to_string(step) + " round " + std::to_string(round_number) + " " + hex(hash));
    say("round " + std::to_string(round_number) + " " + hex(hash));
  }
}

}  // namespace

int main() {
  std::string line;
  bool seeded = false;
  while (std::getline(std::cin, line) && line != "events") {
    seeded = seeded || line.rfind("seed ", 0) == 0;
    std::istringstream w(line);
    std::string word, option;
    w >> word;
    if (word == "options")
      while (w >> option)
        if (option == "--players") w >> players;
  }
  if (!seeded) return say("no header: no seed"), 2;
  say("line 0 round 1 " + hex(hash));
  say("round 1 " + hex(hash));
  uint64_t last = 0;
  bool over = false;
  while (std::getline(std::cin, line)) {
    std::istringstream w(line);
    std::string word;
    int seat = 0;
    uint64_t upto = 0;
    size_t n = 0;
    if (!(w >> word >> seat >> upto >> n) || word != "batch") return say("no what is " + line), 1;
    std::vector<std::string> events(n);
    for (std::string& e : events) std::getline(std::cin, e);
    if (over) { say("no the game is over"); continue; }
    if (seat != listen) { say("no not your turn"); continue; }
    // Checked whole before anything is taken: a refused batch leaves the game as it was.
    bool fits = upto >= last;
    for (const std::string& e : events) fits = fits && std::stoull(e) <= upto && std::stoull(e) > last;
    if (!fits) { say("no an event outside its batch"); continue; }
    for (const std::string& e : events) {
      const uint64_t step = std::stoull(e);
      const std::string what = e.substr(e.find(' ') + 1);
      if (what == "key !") std::raise(SIGKILL);
      say("line " + e);
      for (char c : e) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
      if (what == "key enter") pass_turn(step);
      if (what == "key c") listen = 0;
      // A hand-over takes its time, so that a player coming back meanwhile finds it under way.
      if (what.rfind("handed ", 0) == 0) listen = 0, std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (what == "key q") {
        say("line " + std::to_string(step) + " end exit 0 " + hex(hash));
        say("over 0 " + hex(hash));
        over = true;
      }
    }
    last = upto;
    say("ok " + std::to_string(upto) + " " + std::to_string(over ? 0 : listen));
    if (listen == 0 && !over) {
      // The computer's own event, a step on, and the turn goes to the next seat.
      last = upto + 1;
      say("line " + std::to_string(last) + " key x");
      listen = (seat % players) + 1;
      say("line " + std::to_string(last) + " turn " + std::to_string(++turn));
      say("listen " + std::to_string(listen) + " " + std::to_string(last));
    }
  }
  return 0;
}
