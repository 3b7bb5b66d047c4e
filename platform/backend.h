// The narrow interface every back end implements, and the input state they share.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace vonde {

class InputSource;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int open_graphics() = 0;  // grOk or an error code
  virtual void close_graphics() = 0;
  virtual void idle() = 0;          // one idle step
  virtual void poll() = 0;          // pick up input without waiting
  virtual void delay(unsigned ms) = 0;
  virtual uint64_t now_ms() = 0;
  virtual long time_of_day_seconds() = 0;
  virtual void speaker(unsigned hz) = 0;  // 0 silence
  virtual void pointer_warped(int x, int y) = 0;  // the OS pointer follows where it can
  virtual bool has_mouse() = 0;
  virtual bool fullscreen() { return false; }  // the window fills the screen now
  virtual bool fits() { return false; }        // the screen as large as fits (F10), not whole
  virtual bool grabs_mouse() { return true; }  // the window may hold the mouse (Ctrl+G)
  // The person in front of this back end, as an input source (see input_source.h); nullptr
  // when nobody can be (headless).
  virtual InputSource* person() { return nullptr; }
  // How a replay spends time: `speed` 1 as played, 2 or 4 times faster, 0 without waiting;
  // `shown` false presents nothing and plays no sound. The headless back end never waits.
  virtual void set_pace(int speed, bool shown) {
    (void)speed;
    (void)shown;
  }
  // While true, idle steps pass without waiting for the next frame (still showing frames as
  // they fall due): a computer's pauses go by as fast as they can. Only the time they take
  // changes, never what happens at each step.
  virtual void set_hurry(bool hurry) { (void)hurry; }
  virtual bool console_can_answer() { return true; }  // keys can come while no window is open
  // A line that is not the game's (who an online game waits for), laid over the panel for a
  // moment without touching the game's screen; shown again to keep it.
  virtual void notice(const std::string& heading, const std::string& text) {
    (void)heading;
    (void)text;
  }
};

void set_backend(std::unique_ptr<Backend> backend);
Backend& backend();
bool has_backend();

// Keys and the mouse driver's state, filled by the back ends, read by the game.
struct InputState {
  std::deque<int> keys;
  double mx = 0, my = 0;  // pointer in screen pixels, kept inside the limits
  int left = 0, right = 639, top = 0, bottom = 479;
  int press_count[2] = {0, 0};
  bool pointer_shown = false;

  void push_key(int k) { keys.push_back(k); }
  void move_to(double x, double y);
  void move_by(double dx, double dy) { move_to(mx + dx, my + dy); }
  void press(int button) { ++press_count[button & 1]; }
  void clamp();
  void reset();
};
InputState& input();

}  // namespace vonde
