// Input sources: the one hook through which whatever plays the game feeds the game's queue.
//
// The game takes input (keys, pointer moves, button presses) only from the queue that input()
// holds, and only at idle steps. Everything that plays is an input source: the person at the
// window, the runner's script, a recording being replayed, a computer wizard, a remote player.
//
// Each idle step goes: the step count goes up (idle_steps()), the back end does its own step
// (pumps the window's events, presents, sleeps or advances its virtual clock), then the source
// in charge (set_input_source) gets feed() once and gives that step's events to the sink it is
// handed. The game's queue is that sink: it applies each event to input() and shows it,
// stamped with the idle step, to every tap (the recorder writes it down; a network link may
// send it). Whoever plays, the game is the same function of its seed, its options and these
// stamped events, and so every game can be recorded and replayed.
//
// Rules for a source:
//  - give events only from feed(), through the sink: an event written straight into input()
//    is never recorded;
//  - a MOVE carries where the pointer goes, in screen pixels; the queue keeps it inside the
//    pointer's bounds, and taps see where it ended up; a move that changes nothing is dropped;
//  - a source in front of another (a computer wizard before the person at the window) calls
//    the other's feed() with a sink of its own, to pass on, hold back or drop what it gives;
//  - QUIT (the window closed) ends the run once taps have seen it;
//  - program_exit() from feed() ends the run as the input's doing (a script that ran out);
//    exit_came_from_input() then says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace vonde {

struct InputEvent {
  // JOINED: an online game's host tells its set-up screen who joined seat `code` (1..4).
  // HANDED: seat `code` (1..4), whose player has gone, is the computer's from now on, at the
  // strength `name` (novice, adept or master).
  enum Kind : uint8_t { KEY, MOVE, PRESS, QUIT, JOINED, HANDED };
  Kind kind = KEY;
  int code = 0;          // KEY: the key as getch gives it; PRESS: 0 left, 1 right
  double x = 0, y = 0;   // MOVE: the pointer's place in screen pixels
  // KEY: the keyboard's own repeat of a key held down. The game takes it as any key; a
  // computer's turn hears it as the person holding a key. Never recorded.
  bool repeat = false;
  std::string name;  // JOINED: the player's name; HANDED: the computer's strength
  int colour = 0;    // JOINED: the colour wished (32..125), 0 for none

  static InputEvent key(int k, bool held = false) { return {KEY, k, 0, 0, held, {}, 0}; }
  static InputEvent move(double x, double y) { return {MOVE, 0, x, y, false, {}, 0}; }
  static InputEvent press(int button) { return {PRESS, button & 1, 0, 0, false, {}, 0}; }
  static InputEvent quit() { return {QUIT, 0, 0, 0, false, {}, 0}; }
  static InputEvent joined(int seat, std::string name, int colour = 0) {
    return {JOINED, seat, 0, 0, false, std::move(name), colour};
  }
  static InputEvent handed(int seat, std::string strength) {
    return {HANDED, seat, 0, 0, false, std::move(strength), 0};
  }
  bool operator==(const InputEvent&) const = default;
};

class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void take(const InputEvent& e) = 0;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Once an idle step: this step's events, given to `sink` in order.
  virtual void feed(InputSink& sink) = 0;
  // The source whose events this one only handed on at its last step, having added nothing
  // and waited for nothing of its own; nullptr when it did more.
  virtual const InputSource* handed_on() const { return nullptr; }
};

// Idle steps since the run began (set_backend and reset_idle_steps start again from 0).
uint64_t idle_steps();
void reset_idle_steps();

// The source in charge; returns the one it replaces. nullptr: nobody gives input.
// set_backend() puts the new back end's own person (Backend::person) in charge.
InputSource* set_input_source(InputSource* source);
InputSource* input_source();
// Whether the last step's input was `source`'s alone: it is in charge, or handed on unchanged.
bool heard_alone(const InputSource* source);

// The game's queue as a sink. Outside feed() it is for tests and for replays started by hand.
InputSink& input_queue();

// Everything the queue takes, with the idle step it was taken at.
using InputTap = std::function<void(uint64_t step, const InputEvent& e)>;
int add_input_tap(InputTap tap);  // returns a handle for remove_input_tap
void remove_input_tap(int handle);

// Who takes JOINED events as the queue takes them (the set-up screen, while it is shown); none:
// they change nothing. Gives the one before.
using JoinedHandler = std::function<void(const InputEvent& e)>;
JoinedHandler set_joined_handler(JoinedHandler handler);
bool joined_handler_set();
// Who takes HANDED events (the game, while it is in play); none: they change nothing.
JoinedHandler set_handed_handler(JoinedHandler handler);

// Whether the run's end (a program_exit) came out of a source's feed().
bool exit_came_from_input();

// Puts `source` in charge for as long as it lives, then the one before.
class ScopedInputSource {
 public:
  explicit ScopedInputSource(InputSource* source) : before_(set_input_source(source)) {}
  ~ScopedInputSource() { set_input_source(before_); }
  ScopedInputSource(const ScopedInputSource&) = delete;
  ScopedInputSource& operator=(const ScopedInputSource&) = delete;

 private:
  InputSource* before_;
};

}  // namespace vonde
