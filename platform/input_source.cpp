/*
 * Each idle step raises a shared count and lets the source in charge feed one queue, which changes
 * input() first and then calls the taps with the event as applied. The count rises before feeding,
 * so events of the first step after a reset carry 1, and those queued between steps carry the last
 * step's number. A ProgramExit leaving feed() is only classed here, then passed on.
 */
#include "platform/input_source.h"

#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/system.h"

namespace vonde {

namespace {

uint64_t g_steps = 0;
bool g_exit_from_input = false;
bool g_quit = false;  // the window closed: the game's own end, not the input's
InputSource* g_source = nullptr;
std::vector<std::pair<int, InputTap>> g_taps;
int g_next_tap = 1;
JoinedHandler g_joined, g_handed;

class QueueSink : public InputSink {
 public:
  void take(const InputEvent& e) override {
    InputState& in = input();
    InputEvent taken = e;
    switch (e.kind) {
      case InputEvent::KEY:
        in.push_key(e.code);
        break;
      case InputEvent::PRESS:
        taken.code = e.code & 1;
        in.press(taken.code);
        break;
      case InputEvent::MOVE: {
        const double x = in.mx, y = in.my;
        in.move_to(e.x, e.y);
        // Compared after move_to, so pushing against a bound is no move: at a right limit of 319,
        // going from 319 to 400 leaves 319 and no tap hears it.
        if (in.mx == x && in.my == y) return;  // nothing the game could see
        taken.x = in.mx;
        taken.y = in.my;
        break;
      }
      case InputEvent::QUIT:
        break;
      case InputEvent::JOINED:
        if (g_joined) g_joined(e);
        break;
      case InputEvent::HANDED:
        if (g_handed) g_handed(e);
        break;
    }
    // A tap may add or remove taps (a recording that stops): go over a copy.
    const auto taps = g_taps;
    for (const auto& t : taps) t.second(g_steps, taken);
    if (e.kind == InputEvent::QUIT) {
      // Set before program_exit, because idle_step reads it while the exception passes.
      g_quit = true;
      program_exit(0);
    }
  }
};

QueueSink g_queue;

}  // namespace

uint64_t idle_steps() { return g_steps; }

void reset_idle_steps() {
  g_steps = 0;
  g_exit_from_input = false;
  g_quit = false;
}

InputSource* set_input_source(InputSource* source) { return std::exchange(g_source, source); }
InputSource* input_source() { return g_source; }
bool heard_alone(const InputSource* source) {
  // If the source in charge handed on B, both it and B match; a null source never does.
  for (const InputSource* at = input_source(); at; at = at->handed_on())
    if (at == source) return true;
  return false;
}
InputSink& input_queue() { return g_queue; }

int add_input_tap(InputTap tap) {
  g_taps.emplace_back(g_next_tap, std::move(tap));
  // Handles count up and are not reused, so a stale one removes nothing.
  return g_next_tap++;
}

void remove_input_tap(int handle) {
  std::erase_if(g_taps, [handle](const auto& t) { return t.first == handle; });
}

JoinedHandler set_joined_handler(JoinedHandler handler) { return std::exchange(g_joined, std::move(handler)); }
bool joined_handler_set() { return bool(g_joined); }
JoinedHandler set_handed_handler(JoinedHandler handler) { return std::exchange(g_handed, std::move(handler)); }

bool exit_came_from_input() { return g_exit_from_input; }

void idle_step() {
  ++g_steps;
  backend().idle();
  if (!g_source) return;
  try {
    g_source->feed(g_queue);
  } catch (const ProgramExit&) {
    g_exit_from_input = !g_quit;
    throw;
  }
}

}  // namespace vonde
