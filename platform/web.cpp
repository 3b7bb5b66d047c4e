// The web back end: the screen on the page's canvas, keys and the mouse from the page, the
// speaker through Web Audio, and waits that give the browser its turn (Asyncify's
// emscripten_sleep), so the game's own waiting loops run unchanged. The page's side is
// platform/web/index.html. Only the browser build compiles this file.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_source.h"
#include "platform/pending_input.h"
#include "platform/picture_output.h"
#include "platform/runner.h"
#include "platform/system.h"
#include "platform/web_keys.h"
#include "platform/web_turn.h"
#include "platform/window.h"
#include "platform/window_frame.h"
#include "platform/window_notice.h"

namespace vonde {

namespace {

double page_turn_at = 0;  // emscripten_get_now() when the game last yielded

constexpr const char* CANVAS = "#screen";
constexpr double FRAME_MS = 1000.0 / 60;
// A loop that only polls (never an idle step) still lets the browser run this often, so the
// page cannot freeze; the game sees nothing of it but the events that came meanwhile.
constexpr double POLL_YIELD_MS = 50;
// A notice the game keeps showing (who an online game waits for) stays this long after the last.
constexpr double NOTICE_MS = 500;
// A screen that has shown nothing new for this many frames, with the person at the page in
// charge, rests: its idle steps sleep up to REST_MS, and a key, a click or a move of the mouse
// ends the sleep at once. The game is the same (it takes input only at idle steps); only
// waits counted in idle steps get longer, and none of the person's screens has one that shows
// nothing for so long.
constexpr int STILL_FRAMES = 30;
constexpr double REST_MS = 500;

// --- the page's side

EM_JS(void, page_put_pixels, (const uint32_t* rgba, int x, int y, int w, int h), {
  if (Module.vondePut) Module.vondePut(HEAPU8, rgba, x, y, w, h);
});
// A sleep that the page's input handlers can end early (page_wake).
EM_ASYNC_JS(void, page_rest, (double ms), {
  await new Promise(wake => {
    const timer = setTimeout(() => { Module.vondeWake = null; wake(); }, ms);
    Module.vondeWake = () => { clearTimeout(timer); Module.vondeWake = null; wake(); };
  });
});
// From inside a handler: the game wakes once the handler is done (a promise's turn).
EM_JS(void, page_wake, (), {
  if (Module.vondeWake) Module.vondeWake();
});
EM_JS(void, page_first_frame, (), {
  if (Module.vondeFirstFrame) Module.vondeFirstFrame();
});
EM_JS(void, page_tone, (double at_ms, int hz), {
  if (Module.vondeTone) Module.vondeTone(at_ms, hz);
});
EM_JS(void, page_toggle_fullscreen, (), {
  if (Module.vondeToggleFullscreen) Module.vondeToggleFullscreen();
});
// The browser's own PNG encoder: the browser build has no libpng.
EM_JS(int, page_write_png, (const char* path, int w, int h, const uint8_t* rgba), {
  try {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const data = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + w * h * 4).buffer);
    c.getContext('2d').putImageData(new ImageData(data, w, h), 0, 0);
    const url = c.toDataURL('image/png');
    const bin = atob(url.slice(url.indexOf(',') + 1));
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
    FS.writeFile(UTF8ToString(path), bytes);
    return 1;
  } catch (e) {
    return 0;
  }
});

// 0xAARRGGBB to the canvas's byte order R, G, B, A (a little-endian word 0xAABBGGRR).
uint32_t to_rgba(uint32_t argb) {
  return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

// The canvas at 1x, kept in step with the screen: only what changed is handed over.
class CanvasView {
 public:
  CanvasView() : rgba_(std::make_unique<std::array<uint32_t, SCREEN_W * SCREEN_H>>()) {}

  // Returns whether anything was drawn. The notice, when there is one, lies over the screen
  // in the canvas only, as in the window.
  bool update(bool all, WindowNotice* notice = nullptr) {
    // Most frames change nothing: drawing marks what it touches.
    const bool new_notice = notice && notice->due({}, false);
    if (!all && lut_ready_ && !screen().marked() && !new_notice) return false;
    const std::vector<FrameRect>& dirty = frame_.update(screen(), all);
    const bool show_notice = notice && notice->due(dirty, all);
    if (dirty.empty() && !show_notice) return false;
    if (frame_.palette_changed() || all || !lut_ready_) {
      for (int i = 0; i < 256; ++i) lut_[i] = to_rgba(frame_.argb()[i]);
      lut_ready_ = true;
    }
    const FrameLayout one{1, 0, 0};
    for (const FrameRect& r : dirty) {
      draw_scaled(frame_.pixels(), lut_, r, one, rgba_->data(), SCREEN_W, SCREEN_H, SCREEN_W);
      page_put_pixels(rgba_->data(), r.x, r.y, r.w, r.h);
    }
    if (show_notice) {
      uint32_t lut[256];
      for (int i = 0; i < 256; ++i) lut[i] = to_rgba(notice->argb()[i]);
      const FrameRect& r = WindowNotice::AREA;
      draw_scaled(notice->pixels(), lut, r, one, rgba_->data(), SCREEN_W, SCREEN_H, SCREEN_W);
      page_put_pixels(rgba_->data(), r.x, r.y, r.w, r.h);
      notice->drawn();
    }
    return true;
  }

 private:
  ShownFrame frame_;
  uint32_t lut_[256] = {};
  bool lut_ready_ = false;
  std::unique_ptr<std::array<uint32_t, SCREEN_W * SCREEN_H>> rgba_;
};

class WebBackend : public Backend, public InputSource {
 public:
  WebBackend() : origin_(emscripten_get_now()) { listen(); }

  int open_graphics() override;
  void close_graphics() override { graphics_open_ = false; }
  void idle() override;
  void poll() override;
  void delay(unsigned ms) override;
  uint64_t now_ms() override { return uint64_t(precise_ms()); }
  long time_of_day_seconds() override;
  void speaker(unsigned hz) override;
  void pointer_warped(int, int) override {}  // a page cannot move the mouse; ours follows it
  bool has_mouse() override { return true; }
  void set_hurry(bool hurry) override { hurry_ = hurry; }
  InputSource* person() override { return this; }
  void set_pace(int speed, bool shown) override;
  void notice(const std::string& heading, const std::string& text) override {
    notice_.show(heading, text, int64_t((precise_ms() + NOTICE_MS) * 1000));
  }
  void feed(InputSink& sink) override { give_pending(pending_, sink); }

 private:
  double precise_ms() const { return emscripten_get_now() - origin_; }
  // The browser wakes us no earlier than asked, in whole milliseconds: rounded up.
  void sleep_until(double t) {
    double ms = t - precise_ms();
    emscripten_sleep(ms > 0 ? unsigned(std::ceil(ms)) : 0);
    yielded();
  }
  void yielded() {
    last_yield_ = precise_ms();
    page_turn_at = emscripten_get_now();
  }
  bool as_played() const { return pace_speed_ == 1 && pace_shown_; }
  void paced_wait(double ms);
  void listen();
  void frame_if_due();
  bool show_frame();
  bool rest();
  bool screen_scale(double& per_px);

  static EM_BOOL on_key(int, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* self);

  const double origin_;
  bool graphics_open_ = false;
  CanvasView view_;
  WindowNotice notice_;
  bool redraw_all_ = true;
  bool first_frame_ = true;
  double next_frame_ = 0;
  int still_frames_ = 0;  // frames in a row that showed nothing new
  double last_yield_ = 0;
  unsigned playing_ = 0;     // the tone the page sounds
  unsigned wanted_hz_ = 0;   // the tone the game asks for
  int pace_speed_ = 1;
  bool pace_shown_ = true;
  double step_due_ = 0;
  std::vector<PendingInput> pending_;  // come in while the game sleeps, taken at its idle step
  bool hurry_ = false;
};

// The events come in the browser's handlers, while the game sleeps, and reach the game only at
// its idle steps, as in the window.
void WebBackend::listen() {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, this, true, on_key);
  emscripten_set_mousemove_callback(CANVAS, this, true, on_mouse);
  emscripten_set_mousedown_callback(CANVAS, this, true, on_mouse);
}

EM_BOOL WebBackend::on_key(int, const EmscriptenKeyboardEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  PageKeyOutcome o = page_key_down({e->key, e->code, e->altKey != 0, e->ctrlKey != 0,
                                    e->metaKey != 0, e->repeat != 0});
  if (o.out.key >= 0) {
    b->pending_.push_back({PendingInput::KEY, o.out.key, 0, 0, e->repeat != 0});
    page_wake();
  }
  // Inside the key's own handler: browsers grant full screen only there.
  if (o.out.action == WindowAction::toggle_fullscreen) page_toggle_fullscreen();
  return o.handled;
}

// Screen pixels per CSS pixel of the canvas as the page shows it.
bool WebBackend::screen_scale(double& per_px) {
  double w = 0, h = 0;
  if (emscripten_get_element_css_size(CANVAS, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0)
    return false;
  per_px = SCREEN_W / w;
  return true;
}

EM_BOOL WebBackend::on_mouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button == 0) b->pending_.push_back({PendingInput::PRESS, 0, 0, 0});
      if (e->button == 2) b->pending_.push_back({PendingInput::PRESS, 1, 0, 0});
      page_wake();
      return true;
    case EMSCRIPTEN_EVENT_MOUSEMOVE: {
      double per_px;
      if (!b->screen_scale(per_px)) return false;
      EmscriptenPointerlockChangeEvent lock{};
      bool locked = emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS &&
                    lock.isActive;
      if (!locked) {
        // The screen pixel under the mouse, as the window does: the game's pointer never
        // drifts from the page's, and at a bound it waits there until the mouse comes back.
        const int sx = std::clamp(int(e->targetX * per_px), 0, SCREEN_W - 1);
        const int sy = std::clamp(int(e->targetY * per_px), 0, SCREEN_H - 1);
        b->pending_.push_back({PendingInput::MOVE_TO, 0, double(sx), double(sy)});
      } else {
        // Captured, the mouse has no place on the page: its motion moves the pointer, which
        // keeps inside its limits, so turning round at a bound moves it back at once.
        b->pending_.push_back(
            {PendingInput::MOVE_BY, 0, e->movementX * per_px, e->movementY * per_px});
      }
      page_wake();
      return false;
    }
    default:
      return false;
  }
}

int WebBackend::open_graphics() {
  if (emscripten_set_canvas_element_size(CANVAS, SCREEN_W, SCREEN_H) != EMSCRIPTEN_RESULT_SUCCESS)
    return grNotDetected;
  graphics_open_ = true;
  redraw_all_ = true;
  next_frame_ = precise_ms();
  still_frames_ = 0;
  return grOk;
}

// Returns whether anything new was shown.
bool WebBackend::show_frame() {
  if (notice_.ends(int64_t(precise_ms() * 1000))) redraw_all_ = true;  // the screen comes back
  const bool drawn = view_.update(redraw_all_, &notice_);
  redraw_all_ = false;
  still_frames_ = drawn ? 0 : std::min(still_frames_ + 1, STILL_FRAMES);
  if (drawn && first_frame_) {
    first_frame_ = false;
    page_first_frame();
  }
  return drawn;
}

void WebBackend::frame_if_due() {
  double now = precise_ms();
  if (!graphics_open_ || now < next_frame_) return;
  show_frame();
  next_frame_ += FRAME_MS;
  if (next_frame_ <= now) next_frame_ = now + FRAME_MS;  // fell behind: start afresh
}

// A still screen waits for the person without waking every frame. Whatever the last step drew
// is shown at once; a screen that drew nothing sleeps until input comes or REST_MS passes.
bool WebBackend::rest() {
  if (!graphics_open_ || still_frames_ < STILL_FRAMES || !heard_alone(this) ||
      !pending_.empty() || notice_.active())
    return false;
  const bool drawn = show_frame();
  next_frame_ = precise_ms() + FRAME_MS;
  if (drawn) return false;  // moving again: at the frames' pace
  page_rest(REST_MS);
  yielded();
  next_frame_ = precise_ms() + FRAME_MS;
  return true;
}

// A replay's pace: frames at the page's rate when shown, the steps themselves faster; unseen,
// the browser still gets its turn now and then, so that the page answers.
void WebBackend::paced_wait(double ms) {
  if (pace_shown_) frame_if_due();
  if (pace_speed_ > 1) {
    step_due_ = std::max(step_due_ + ms / pace_speed_, precise_ms() - FRAME_MS);
    sleep_until(step_due_);
  } else if (precise_ms() - last_yield_ >= POLL_YIELD_MS) {
    sleep_until(0);
  }
}

void WebBackend::idle() {
  if (!as_played()) return paced_wait(FRAME_MS);
  // Hurried, a step still lets the browser run now and then, as a polling loop does.
  if (hurry_) return poll();
  if (rest()) return;
  // One step a frame, as in the window: a wake-up that comes early sleeps on. The frame is
  // shown on waking, so that a poll early in the step (the title's border asks for a key
  // between its rings) finds none due and never shows the step half drawn.
  const double until = graphics_open_ ? next_frame_ : precise_ms() + FRAME_MS;
  do sleep_until(until);
  while (last_yield_ < until);  // (the time it woke)
  frame_if_due();
}

void WebBackend::poll() {
  if (precise_ms() - last_yield_ >= POLL_YIELD_MS) sleep_until(0);
  if (pace_shown_) frame_if_due();
}

void WebBackend::delay(unsigned ms) {
  if (!as_played()) return paced_wait(ms);
  const double deadline = precise_ms() + ms;
  for (;;) {
    frame_if_due();
    if (precise_ms() >= deadline) return;
    // Wake for the next frame only when there is something to show: the events wait in the
    // page's handlers for the next idle step anyway.
    const bool show = graphics_open_ && (redraw_all_ || screen().marked());
    sleep_until(show ? std::min(deadline, next_frame_) : deadline);
  }
}

void WebBackend::set_pace(int speed, bool shown) {
  const bool was = as_played();
  pace_speed_ = speed;
  pace_shown_ = shown;
  step_due_ = precise_ms();
  if (as_played() && !was) {
    // Back to the players: the whole picture, and the tone that should be sounding.
    redraw_all_ = true;
    next_frame_ = precise_ms();
  }
  speaker(wanted_hz_);
}

long WebBackend::time_of_day_seconds() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
}

// The page turns the changes into a square wave, placed on its audio clock at the game's
// times, so each tone keeps its length however late the browser wakes the game.
void WebBackend::speaker(unsigned hz) {
  wanted_hz_ = hz;
  if (!as_played()) hz = 0;  // a replay sounds only as played
  if (hz == playing_) return;
  playing_ = hz;
  page_tone(precise_ms(), int(hz));
}

}  // namespace

double page_turn_age_ms() { return emscripten_get_now() - page_turn_at; }

void give_page_its_turn() {
  emscripten_sleep(0);
  page_turn_at = emscripten_get_now();
}

// In the browser the page's canvas is the game's window.
std::unique_ptr<Backend> make_window_backend(const WindowOptions&) {
  return std::make_unique<WebBackend>();  // the page has its own scale and mouse capture
}

bool write_png(const std::string& path, int w, int h, const uint32_t* argb, bool alpha) {
  std::vector<uint32_t> rgba(size_t(w) * h);
  const uint32_t opaque = alpha ? 0 : 0xFF000000u;
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = to_rgba(argb[i] | opaque);
  return page_write_png(path.c_str(), w, h, reinterpret_cast<const uint8_t*>(rgba.data())) != 0;
}

}  // namespace vonde

// The game's state as the runner's dumps hold it, for the page (and the tests) to read while the
// game waits or after it ended.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vonde_state_json() {
  static std::string text;
  text = vonde::state_text();
  return text.c_str();
}

// Idle steps since the run began: the tests check that they come one a frame.
extern "C" EMSCRIPTEN_KEEPALIVE double vonde_idle_steps() { return double(vonde::idle_steps()); }

// The page shows the screen as it stands: after a scripted run, whose back end draws nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void vonde_show_screen() {
  vonde::CanvasView view;
  emscripten_set_canvas_element_size(vonde::CANVAS, vonde::SCREEN_W, vonde::SCREEN_H);
  view.update(true);
}
