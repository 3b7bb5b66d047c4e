// The headless back end: no window, no audio device, a virtual clock. Every test uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vonde {

class HeadlessBackend : public Backend {
 public:
  static constexpr unsigned FRAME_MS = 16;

  struct Tone {
    uint64_t ms;
    unsigned hz;  // 0 silence
  };

  int open_graphics() override { return graphics_result; }
  void close_graphics() override { graphics_open = false; }
  void idle() override;
  void poll() override {}
  void delay(unsigned ms) override { clock += ms; }
  uint64_t now_ms() override { return clock; }
  long time_of_day_seconds() override { return 12 * 3600; }
  void speaker(unsigned hz) override;
  void pointer_warped(int, int) override {}
  bool has_mouse() override { return mouse_present; }
  void set_hurry(bool h) override { hurried = h; }
  InputSource* person() override { return person_source; }
  bool console_can_answer() override { return console_answers; }
  void notice(const std::string& heading, const std::string& text) override {
    notice_text = heading + " " + text;
  }

  uint64_t clock = 0;
  int graphics_result = 0;  // set to an error code to make the graphics start fail
  bool graphics_open = false;
  bool hurried = false;  // what the last set_hurry asked (a virtual clock never waits anyway)
  InputSource* person_source = nullptr;  // a stand-in for a person at the PC, for tests
  bool mouse_present = true;
  bool console_answers = true;
  unsigned playing = 0;
  std::vector<Tone> tones;             // every change of the speaker
  std::function<void()> on_idle;       // the runner delivers its events here
  uint64_t idle_steps = 0;
  std::string notice_text;  // the last notice shown
};

// Installs a fresh headless back end and returns it.
HeadlessBackend& use_headless();

}  // namespace vonde
