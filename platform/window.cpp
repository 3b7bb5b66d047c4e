#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "platform/input_source.h"
#include "platform/pending_input.h"
#include "platform/picture_output.h"
#include "platform/system.h"
#include "platform/user_folders.h"
#include "platform/window_frame.h"
#include "platform/window_keys.h"
#include "platform/window_notice.h"
#include "platform/window_speaker.h"

namespace vonde {

namespace {

using Clock = std::chrono::steady_clock;

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, WindowDeleter>;

constexpr int16_t SPEAKER_AMPLITUDE = 5000;  // about a sixth of full scale: a beep, not a blast
constexpr int64_t POLL_PUMP_US = 1000;       // busy loops pump the events at most this often
constexpr int64_t FRAME_US = 16667;
constexpr int64_t UNSEEN_PUMP_US = 10000;  // a replay run unseen pumps the events this often
constexpr int64_t LONGEST_SLEEP_US = 100000;  // a long delay still pumps the events this often

WindowKey window_key(const SDL_Keysym& k, int& digit) {
  if (k.scancode >= SDL_SCANCODE_KP_1 && k.scancode <= SDL_SCANCODE_KP_9) {
    digit = k.scancode - SDL_SCANCODE_KP_1 + 1;
    return WindowKey::keypad_digit;
  }
  switch (k.scancode) {
    case SDL_SCANCODE_KP_0: digit = 0; return WindowKey::keypad_digit;
    case SDL_SCANCODE_KP_ENTER: return WindowKey::keypad_enter;
    default: break;
  }
  switch (k.sym) {
    case SDLK_RETURN: return WindowKey::enter;
    case SDLK_BACKSPACE: return WindowKey::backspace;
    case SDLK_ESCAPE: return WindowKey::escape;
    case SDLK_F11: return WindowKey::f11;
    case SDLK_F12: return WindowKey::f12;
    case SDLK_UP: return WindowKey::up;
    case SDLK_DOWN: return WindowKey::down;
    case SDLK_LEFT: return WindowKey::left;
    case SDLK_RIGHT: return WindowKey::right;
    case SDLK_HOME: return WindowKey::home;
    case SDLK_END: return WindowKey::end;
    case SDLK_PAGEUP: return WindowKey::pageup;
    case SDLK_PAGEDOWN: return WindowKey::pagedown;
    case SDLK_F2: return WindowKey::f2;
    case SDLK_F10: return WindowKey::f10;
    case SDLK_g:
      return (k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) ? WindowKey::ctrl_g : WindowKey::other;
    default: return WindowKey::other;
  }
}

constexpr int64_t NOTICE_US = 4000000;  // how long the panel shows where a screenshot went
constexpr int64_t LASTING_NOTICE_US = 500000;  // a notice shown again while it holds

// vonde-YYYYMMDD-HHMMSS.png in the screenshot folder; a second one within the same second
// gets a number rather than replacing the first.
std::string screenshot_name() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string folder = screenshot_folder();
  const std::string base = (folder.empty() ? "" : folder + "/") + "vonde-" + stamp;
  std::string name = base + ".png";
  for (int n = 2; access(name.c_str(), F_OK) == 0; ++n) name = base + "-" + std::to_string(n) + ".png";
  return name;
}

// The game's icon (icon.dat beside the pictures) for the window's frame and the task bar, at
// twice its size for today's panels. Without the file the window keeps the system's icon.
void set_window_icon(SDL_Window* window) {
  constexpr int SIDE = 32;
  uint8_t pixels[SIDE * SIDE];
  std::FILE* f = open_data_file("icon.dat");
  if (!f) return;
  const bool whole = std::fread(pixels, 1, sizeof pixels, f) == sizeof pixels;
  std::fclose(f);
  if (!whole) return;
  std::vector<uint32_t> argb = picture_to_argb(pixels, SIDE, 2);
  SdlPtr<SDL_Surface> icon(SDL_CreateRGBSurfaceWithFormatFrom(
      argb.data(), 2 * SIDE, 2 * SIDE, 32, 2 * SIDE * 4, SDL_PIXELFORMAT_ARGB8888));
  if (icon) SDL_SetWindowIcon(window, icon.get());
}

// The libraries below SDL tell standard error at length when a machine has no display or no
// sound card; the game says so itself in one line (or plays silent), so they are not heard
// while the devices open.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// --- the ways out that do not come through the game

// SIGTERM and SIGINT end the game at its next idle step, as the window's close box does.
volatile std::sig_atomic_t g_stop_signal = 0;
void on_stop_signal(int sig) { g_stop_signal = sig; }

// A window another client destroyed: its X id, and whether it is gone.
std::atomic<unsigned long> g_x_window{0};
std::atomic<bool> g_x_window_gone{false};

// Xlib's own handlers print at length and call exit(), whose static destructors would then
// talk to a dead or half-dead display. A lost connection ends the game here, in one line; the
// errors a destroyed window brings are expected and end the game at the next idle step.
int on_x_io_error(Display*) {
  static const char line[] = "vonde: the display has gone away (lost the connection to the X server)\n";
  if (write(STDERR_FILENO, line, sizeof line - 1) < 0) {}
  _exit(1);
}

int on_x_error(Display*, XErrorEvent* e) {
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && g_x_window != 0 &&
      e->resourceid == g_x_window)
    g_x_window_gone = true;
  return 0;
}

class WindowBackend : public Backend, public InputSource {
 public:
  explicit WindowBackend(const WindowOptions& o)
      : origin_(Clock::now()), fullscreen_(o.fullscreen),
        scaling_(o.fit ? Scaling::fit : Scaling::whole), grab_(o.grab) {
    if (const char* log = std::getenv("VONDE_POINTER_LOG")) pointer_log_.reset(std::fopen(log, "w"));
    // SDL's own handlers would only post a quit event, and none while no window is open.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
  }
  ~WindowBackend() override {
    close_graphics();
    restore_terminal();
    SDL_Quit();
  }

  int open_graphics() override;
  void close_graphics() override;
  void idle() override;
  void poll() override;
  void delay(unsigned ms) override;
  uint64_t now_ms() override { return uint64_t(now_us() / 1000); }
  long time_of_day_seconds() override;
  void speaker(unsigned hz) override;
  void pointer_warped(int x, int y) override;
  bool has_mouse() override { return true; }
  bool fullscreen() override { return fullscreen_; }
  bool fits() override { return scaling_ == Scaling::fit; }
  bool grabs_mouse() override { return grab_; }
  InputSource* person() override { return this; }
  void set_pace(int speed, bool shown) override;
  void set_hurry(bool hurry) override { hurry_ = hurry; }
  void feed(InputSink& sink) override;
  bool console_can_answer() override { return !stdin_ended_ && isatty(STDIN_FILENO); }
  void notice(const std::string& heading, const std::string& text) override {
    notice_.show(heading, text, now_us() + LASTING_NOTICE_US);
  }

 private:
  int64_t now_us() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin_).count();
  }
  double precise_ms() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - origin_).count();
  }
  void sleep_until_us(int64_t t) const {
    std::this_thread::sleep_until(origin_ + std::chrono::microseconds(t));
  }

  bool as_played() const { return pace_speed_ == 1 && pace_shown_; }
  void paced_wait(int64_t us);
  void watch_x_window();
  void pump();
  void pump_if_any();
  void handle(const SDL_Event& e);
  void wait_until_us(int64_t t);
  bool something_to_show() const { return redraw_all_ || push_all_ || screen().marked(); }
  void frame_if_due();
  void present();
  bool layout_in_pixels(FrameLayout& l, double& pixels_per_point);
  bool holding_mouse() const {
    return window_ && grab_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_INPUT_FOCUS);
  }
  void pointer_at(int wx, int wy);
  void update_grab();
  void toggle_fullscreen();
  void toggle_scaling();
  void start_size(Scaling scaling, int& w, int& h) const;
  void take_screenshot();
  void open_speaker();
  void close_speaker();
  static void audio_callback(void* self, Uint8* stream, int len);

  void console_poll();
  void restore_terminal();

  const Clock::time_point origin_;
  bool fullscreen_;  // kept while the window is closed, for the next one

  SdlPtr<SDL_Window> window_;
  Display* x_display_ = nullptr;  // SDL's connection, when the window is on X

  // What the window shows: compared with the screen once per frame.
  ShownFrame frame_;
  WindowNotice notice_;
  SDL_Surface* surface_ = nullptr;  // the window's, owned by SDL
  int surface_w_ = 0, surface_h_ = 0;
  SdlPtr<SDL_Surface> stage_;  // 32-bit staging when the window's pixels are not 32-bit
  uint32_t mapped_[256] = {};  // the palette in the window's pixel format
  bool redraw_all_ = true;     // the window's pixels are lost (new or resized)
  bool push_all_ = true;       // the window needs its pixels again (exposed)
  int64_t frame_us_ = FRAME_US;
  int64_t next_frame_us_ = 0;
  int64_t last_pump_us_ = -POLL_PUMP_US;
  int64_t last_idle_us_ = -FRAME_US;  // the last idle step as played
  bool input_came_ = false;           // a key or a button among the events handled

  KeyTranslator keys_;
  std::vector<int> typed_;
  std::vector<PendingInput> pending_;

  int pace_speed_ = 1;
  bool hurry_ = false;
  bool key_repeat_ = false;  // the last key down was the keyboard's repeat: so is its text
  bool pace_shown_ = true;
  int64_t step_due_us_ = 0;
  unsigned wanted_hz_ = 0;
  Scaling scaling_;
  bool grab_;  // the window holds the mouse while it has the focus (Ctrl+G lets go)
  // VONDE_POINTER_LOG names a file that gets the game's pointer at each press, as
  // the game reads it, and each move of the mouse made here, for the tests that move the mouse
  // from outside.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pointer_log_{nullptr, std::fclose};

  SDL_AudioDeviceID audio_ = 0;
  std::unique_ptr<SpeakerWave> wave_;

  bool ending_ = false;
  bool terminal_raw_ = false;
  termios saved_terminal_{};
  bool stdin_ended_ = false;
};

int WindowBackend::open_graphics() {
  if (window_) return grOk;
  restore_terminal();
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window's pixels go straight to the display; SDL's alternative streams the whole window
  // through OpenGL on every update, which costs a core when OpenGL runs in software.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int video;
  {
    QuietStderr quiet;
    // Ours before SDL's too: SDL puts back the handlers it found as video stops, and its own
    // second connection (for waking a wait) reports its errors only as it closes.
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    video = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (video != 0) {
    std::fprintf(stderr, "vonde: cannot open a window: %s\n", SDL_GetError());
    return grNotDetected;
  }
  // With no display to reach, SDL settles for drivers that show nothing; a player could not
  // see the game, so that counts as no display unless asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
      !(wanted && !SDL_strcasecmp(wanted, driver))) {
    std::fprintf(stderr, "vonde: cannot open a window: no display found\n");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return grNotDetected;
  }

  int start_w, start_h;
  start_size(scaling_, start_w, start_h);
  window_.reset(SDL_CreateWindow("vonde", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 start_w, start_h,
                                 SDL_WINDOW_RESIZABLE | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
  if (!window_) {
    std::fprintf(stderr, "vonde: cannot open a window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return grNotDetected;
  }
  SDL_SetWindowMinimumSize(window_.get(), SCREEN_W, SCREEN_H);
  set_window_icon(window_.get());
  watch_x_window();
  SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer
  update_grab();
  SDL_StartTextInput();

  // One frame: the display's, but never shorter than a sixtieth of a second, so that the
  // waiting loops' animations run at the same pace on every display.
  frame_us_ = FRAME_US;
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_.get());
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0)
    frame_us_ = std::max<int64_t>(FRAME_US, 1000000 / mode.refresh_rate);
  surface_ = nullptr;
  redraw_all_ = push_all_ = true;
  next_frame_us_ = now_us();
  open_speaker();
  return grOk;
}

// On X the window may be destroyed by another client, or the display may go: set up to notice.
// SDL sets an error handler of its own when video starts, so ours goes in after it as well.
void WindowBackend::watch_x_window() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_.get(), &info) || info.subsystem != SDL_SYSWM_X11) return;
  x_display_ = info.info.x11.display;
  g_x_window = info.info.x11.window;
  g_x_window_gone = false;
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_x_io_error);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void WindowBackend::close_graphics() {
  close_speaker();
  if (!window_) return;
  stage_.reset();
  surface_ = nullptr;
  window_.reset();
  // The errors a destroyed window's last requests bring must arrive while ours is the handler:
  // SDL puts Xlib's own back as video stops.
  if (x_display_) XSync(x_display_, False);
  x_display_ = nullptr;
  g_x_window = 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::open_speaker() {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound device: the game plays on, silent
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = audio_callback;
  want.userdata = this;
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audio_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // Every change must be queued before the buffer holding its moment is made: the stream runs
  // two buffers behind the game's clock.
  double buffer_ms = 1000.0 * have.samples / have.freq;
  wave_ = std::make_unique<SpeakerWave>(have.freq, 2 * buffer_ms + 5, SPEAKER_AMPLITUDE);
  SDL_PauseAudioDevice(audio_, 0);
}

void WindowBackend::close_speaker() {
  if (audio_ == 0) return;
  SDL_CloseAudioDevice(audio_);  // waits for the callback to finish
  audio_ = 0;
  wave_.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowBackend::audio_callback(void* self, Uint8* stream, int len) {
  auto* b = static_cast<WindowBackend*>(self);
  b->wave_->fill(reinterpret_cast<int16_t*>(stream), len / int(sizeof(int16_t)), b->precise_ms());
}

void WindowBackend::speaker(unsigned hz) {
  wanted_hz_ = hz;
  if (wave_) wave_->change(precise_ms(), as_played() ? hz : 0);
}

void WindowBackend::set_pace(int speed, bool shown) {
  const bool was = as_played();
  pace_speed_ = speed;
  pace_shown_ = shown;
  step_due_us_ = now_us();
  if (as_played() && !was) {
    // Back to the players: the whole picture, and the tone that should be sounding.
    redraw_all_ = push_all_ = true;
    next_frame_us_ = now_us();
    if (wave_) wave_->change(precise_ms(), wanted_hz_);
  } else if (!as_played() && was && wave_) {
    wave_->change(precise_ms(), 0);
  }
}

long WindowBackend::time_of_day_seconds() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
}

// --- events

void WindowBackend::pump() {
  last_pump_us_ = now_us();
  if ((g_stop_signal || g_x_window_gone) && !ending_) {
    // The same way out as the close box, so that a recording ends as the game did.
    ending_ = true;
    pending_.push_back({PendingInput::QUIT, 0, 0, 0});
  }
  if (!window_) {
    console_poll();
    return;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// A pump finds nothing when Xlib holds no event and the connection has nothing to read: on X
// that is asked first, at one system call rather than the pump's handful.
void WindowBackend::pump_if_any() {
  if (x_display_ && !g_stop_signal && !g_x_window_gone && XEventsQueued(x_display_, QueuedAlready) == 0) {
    pollfd p{ConnectionNumber(x_display_), POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) {
      last_pump_us_ = now_us();
      return;
    }
  }
  pump();
}

void WindowBackend::handle(const SDL_Event& e) {
  input_came_ |= e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEBUTTONDOWN;
  switch (e.type) {
    case SDL_QUIT: pending_.push_back({PendingInput::QUIT, 0, 0, 0}); break;
    case SDL_SYSWMEVENT:
      if (e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
          e.syswm.msg->msg.x11.event.type == DestroyNotify &&
          e.syswm.msg->msg.x11.event.xdestroywindow.window == g_x_window)
        g_x_window_gone = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: pending_.push_back({PendingInput::QUIT, 0, 0, 0}); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_all_ = true;
          // The screen moved under the mouse: it goes back over the game's pointer.
          if (holding_mouse()) pointer_warped(int(input().mx), int(input().my));
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: push_all_ = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      int digit = 0;
      WindowKey key = window_key(e.key.keysym, digit);
      KeyOutcome out = keys_.key_down(key, digit, (e.key.keysym.mod & KMOD_ALT) != 0,
                                      e.key.repeat != 0);
      key_repeat_ = e.key.repeat != 0;
      if (out.key >= 0) pending_.push_back({PendingInput::KEY, out.key, 0, 0, key_repeat_});
      if (out.action == WindowAction::toggle_fullscreen) toggle_fullscreen();
      if (out.action == WindowAction::screenshot) take_screenshot();
      if (out.action == WindowAction::toggle_scaling) toggle_scaling();
      if (out.action == WindowAction::toggle_grab) {
        grab_ = !grab_;
        update_grab();
        notice_.show("Mouse (Ctrl+G):", grab_ ? "held by the window" : "free to leave",
                     now_us() + NOTICE_US);
      }
      break;
    }
    case SDL_TEXTINPUT:
      typed_.clear();
      keys_.text(e.text.text, typed_);
      for (int k : typed_) pending_.push_back({PendingInput::KEY, k, 0, 0, key_repeat_});
      key_repeat_ = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
      // The press lands where the pointer is drawn: its place goes first.
      pointer_at(e.button.x, e.button.y);
      pending_.push_back({PendingInput::PRESS, e.button.button == SDL_BUTTON_LEFT ? 0 : 1, 0, 0});
      break;
    case SDL_MOUSEMOTION: pointer_at(e.motion.x, e.motion.y); break;
    default: break;
  }
}

// Where the screen lies in the window's pixels, and how many of those make one of the
// window's units (the units mouse events come in; more than one on some high-density displays).
bool WindowBackend::layout_in_pixels(FrameLayout& l, double& pixels_per_point) {
  int ww, wh, pw, ph;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  SDL_GetWindowSizeInPixels(window_.get(), &pw, &ph);
  if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return false;
  l = fit_layout(pw, ph, scaling_);
  pixels_per_point = double(pw) / ww;
  return true;
}

// The mouse at (wx, wy) in window units: the game's pointer goes to the screen pixel drawn
// there, a whole pixel, so that the two never drift apart.
void WindowBackend::pointer_at(int wx, int wy) {
  FrameLayout l;
  double ppp;
  if (!layout_in_pixels(l, ppp)) return;
  int sx, sy;
  screen_pixel(l, int((wx + 0.5) * ppp), int((wy + 0.5) * ppp), sx, sy);
  pending_.push_back({PendingInput::MOVE_TO, 0, double(sx), double(sy)});
  // Put back at once, not only when the game next takes its input: it may be busy a while.
  if (!holding_mouse()) return;
  const InputState& in = input();
  const int cx = std::clamp(sx, in.left, std::max(in.left, in.right));
  const int cy = std::clamp(sy, in.top, std::max(in.top, in.bottom));
  if (cx != sx || cy != sy) pointer_warped(cx, cy);
}

void WindowBackend::pointer_warped(int x, int y) {
  if (!window_ || SDL_GetMouseFocus() != window_.get()) return;  // never pull the mouse in
  FrameLayout l;
  double ppp;
  if (!layout_in_pixels(l, ppp)) return;
  // The first window unit wholly on that screen pixel (a pixel is at least one unit wide).
  int tx, ty;
  target_pixel(l, x, y, tx, ty);
  SDL_WarpMouseInWindow(window_.get(), int(std::ceil(tx / ppp)), int(std::ceil(ty / ppp)));
  if (pointer_log_) {
    std::fprintf(pointer_log_.get(), "%llu warp %d %d\n", (unsigned long long)idle_steps(), x, y);
    std::fflush(pointer_log_.get());
  }
}

// Held, the mouse cannot leave the window while it has the focus (SDL lets go when the focus
// goes and takes it again when it comes back).
void WindowBackend::update_grab() {
  if (window_) SDL_SetWindowMouseGrab(window_.get(), grab_ ? SDL_TRUE : SDL_FALSE);
}

// As large as the desktop leaves room for: by whole factors, or in fit as large as fits.
void WindowBackend::start_size(Scaling scaling, int& w, int& h) const {
  w = SCREEN_W;
  h = SCREEN_H;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const FrameLayout l = fit_layout(usable.w, usable.h, scaling);
  w = std::max(SCREEN_W, l.width());
  h = std::max(SCREEN_H, l.height());
}

// A window still at the size it was given for the old scale takes the new one's, so that F10
// in a small window is seen at once; one the player sized, or a full screen, keeps its size.
void WindowBackend::toggle_scaling() {
  const Scaling old = scaling_;
  scaling_ = scaling_ == Scaling::fit ? Scaling::whole : Scaling::fit;
  redraw_all_ = true;
  notice_.show("Scale (F10):", scaling_ == Scaling::fit ? "as large as fits" : "whole pixels",
               now_us() + NOTICE_US);
  if (!window_) return;
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  if (flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return;
  int w, h, old_w, old_h, new_w, new_h;
  SDL_GetWindowSize(window_.get(), &w, &h);
  start_size(old, old_w, old_h);
  start_size(scaling_, new_w, new_h);
  if (w == old_w && h == old_h && (w != new_w || h != new_h)) {
    SDL_SetWindowSize(window_.get(), new_w, new_h);
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

void WindowBackend::toggle_fullscreen() {
  bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
    fullscreen_ = !full;
  redraw_all_ = true;
}

void WindowBackend::take_screenshot() {
  std::string name = screenshot_name();
  const bool ok = write_screen_png(name);
  std::fprintf(stderr, ok ? "vonde: screenshot %s\n" : "vonde: cannot write %s\n", name.c_str());
  if (name[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) name = std::string(cwd) + "/" + name;
  }
  notice_.show(ok ? "Screenshot saved:" : "Cannot write:", name, now_us() + NOTICE_US);
}

// --- presenting

void WindowBackend::frame_if_due() {
  int64_t now = now_us();
  if (!window_ || now < next_frame_us_) return;
  if (notice_.ends(now)) redraw_all_ = true;  // the screen comes back where the notice was
  present();
  next_frame_us_ += frame_us_;
  if (next_frame_us_ <= now) next_frame_us_ = now + frame_us_;  // fell behind: start afresh
}

// Draws what changed since the last frame into the window's pixels and hands over just those
// parts: a pulsing orb costs a few small squares, not the whole window.
void WindowBackend::present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface) return;
  if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
    surface_ = surface;
    surface_w_ = surface->w;
    surface_h_ = surface->h;
    redraw_all_ = true;
    stage_.reset();
    if (surface->format->BytesPerPixel != 4)
      stage_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                  SDL_PIXELFORMAT_ARGB8888));
  }
  const bool all = redraw_all_;
  const std::vector<FrameRect>& dirty = frame_.update(screen(), all);
  const bool notice = notice_.due(dirty, all);
  if (dirty.empty() && !push_all_ && !notice) return;

  // The window's own pixel layout: the palette table straight, or mapped once per change.
  const SDL_PixelFormat* f = surface->format;
  const bool direct = stage_ || (f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF);
  if (!direct && (frame_.palette_changed() || all)) {
    for (int i = 0; i < 256; ++i) {
      uint32_t c = frame_.argb()[i];
      mapped_[i] = SDL_MapRGB(f, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
  }
  const uint32_t* lut = direct ? frame_.argb() : mapped_;
  SDL_Surface* target = stage_ ? stage_.get() : surface;
  const FrameLayout layout = fit_layout(target->w, target->h, scaling_);

  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  if (all) {
    const uint32_t black = direct ? 0xFF000000u : SDL_MapRGB(f, 0, 0, 0);
    SDL_memset4(target->pixels, black, size_t(target->pitch / 4) * target->h);
  }
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  std::vector<SDL_Rect> rects;
  for (const FrameRect& r : dirty) {
    draw_scaled(frame_.pixels(), lut, r, layout, pixels, target->w, target->h, target->pitch / 4);
    FrameRect d = scaled_rect(r, layout, target->w, target->h);
    if (d.w > 0 && d.h > 0) rects.push_back({d.x, d.y, d.w, d.h});
  }
  if (notice) {
    uint32_t notice_lut[256];
    for (int i = 0; i < 256 && !direct; ++i) {
      uint32_t c = notice_.argb()[i];
      notice_lut[i] = SDL_MapRGB(f, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
    const FrameRect& r = WindowNotice::AREA;
    draw_scaled(notice_.pixels(), direct ? notice_.argb() : notice_lut, r, layout, pixels,
                target->w, target->h, target->pitch / 4);
    FrameRect d = scaled_rect(r, layout, target->w, target->h);
    if (d.w > 0 && d.h > 0) rects.push_back({d.x, d.y, d.w, d.h});
    notice_.drawn();
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);

  if (all || push_all_) rects.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  if (stage_)
    for (SDL_Rect& r : rects) SDL_BlitSurface(stage_.get(), &r, surface, &r);
  SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), int(rects.size()));
  redraw_all_ = push_all_ = false;
}

// --- input: what was pumped since the last step, in order. While the window holds the mouse,
// a mouse that went past the pointer's limits is put back where the game's pointer stopped
// (here too, as the limits may have changed since it moved): it can neither leave the window
// nor wander off beside the pointer.
void WindowBackend::feed(InputSink& sink) {
  const auto last_move = std::find_if(pending_.rbegin(), pending_.rend(), [](const PendingInput& p) {
    return p.kind == PendingInput::MOVE_TO;
  });
  const bool moved = last_move != pending_.rend();
  const double mouse_x = moved ? last_move->x : 0, mouse_y = moved ? last_move->y : 0;
  // The log tells where the game's pointer was at each press, two presses in one step included.
  struct PressLog final : InputSink {
    InputSink& to;
    std::FILE* log;
    PressLog(InputSink& t, std::FILE* l) : to(t), log(l) {}
    void take(const InputEvent& e) override {
      to.take(e);
      if (e.kind != InputEvent::PRESS) return;
      std::fprintf(log, "%llu press %g %g\n", (unsigned long long)idle_steps(), input().mx, input().my);
      std::fflush(log);
    }
  };
  if (pointer_log_) {
    PressLog logged(sink, pointer_log_.get());
    give_pending(pending_, logged);
  } else {
    give_pending(pending_, sink);
  }
  const InputState& in = input();
  if (moved && holding_mouse() && (in.mx != mouse_x || in.my != mouse_y))
    pointer_warped(int(in.mx), int(in.my));
}

// --- waiting

// Sleeps until t, taking events as they come, rather than waking to look for them; a key or a
// mouse button ends the wait at once, so that the game answers it without delay. On X the wait
// is on the display's connection itself: SDL's own wait pumps three times, and a pump costs a
// handful of system calls. (What Xlib has already read stays unseen until the pump that
// follows the frame.)
void WindowBackend::wait_until_us(int64_t t) {
  for (;;) {
    const int64_t left = t - now_us();
    if (left <= 0) return;
    input_came_ = false;
    if (x_display_) {
      pollfd p{ConnectionNumber(x_display_), POLLIN, 0};
      const timespec span{time_t(left / 1000000), long(left % 1000000) * 1000};
      if (ppoll(&p, 1, &span, nullptr) == 0) continue;  // the time is up
      pump();  // something came, or a signal
      if (input_came_) return;
      continue;
    }
    if (left < 1000) {  // SDL waits in whole milliseconds
      sleep_until_us(t);
      return;
    }
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, int(left / 1000))) {
      last_pump_us_ = now_us();  // SDL pumps before it gives up
      continue;
    }
    handle(e);
    pump();
    if (input_came_) return;
  }
}

// A replay's pace: frames at the real display's rate when shown, the steps themselves
// faster; unseen, events are still pumped now and then so that the window answers.
void WindowBackend::paced_wait(int64_t us) {
  const int64_t now = now_us();
  if (pace_shown_ || now - last_pump_us_ >= UNSEEN_PUMP_US) pump();
  if (pace_shown_) frame_if_due();
  if (pace_speed_ <= 1) return;
  step_due_us_ = std::max(step_due_us_ + us / pace_speed_, now - FRAME_US);
  sleep_until_us(step_due_us_);
}

// One wake a frame: the frame the game has just drawn is shown when it is due, then the events
// are pumped once (what came, and what Xlib read while the frame was handed over).
void WindowBackend::idle() {
  if (!as_played()) return paced_wait(frame_us_);
  if (!window_) {
    pump();
    sleep_until_us(now_us() + frame_us_);
    return;
  }
  last_idle_us_ = now_us();
  if (!hurry_) wait_until_us(next_frame_us_);
  frame_if_due();
  if (now_us() - last_pump_us_ >= POLL_PUMP_US) pump_if_any();
}

void WindowBackend::poll() {
  const int64_t now = now_us();
  // A waiting loop takes an idle step every frame, which pumps and presents; only work that
  // goes on for longer without one needs that done here.
  if (as_played() && window_ && now - last_idle_us_ < frame_us_) return;
  if (now - last_pump_us_ < (as_played() ? POLL_PUMP_US : UNSEEN_PUMP_US)) return;
  pump_if_any();
  frame_if_due();
}

// Sleeps through, waking only for a frame that has something to show (and now and then to
// pump); what comes meanwhile waits in the queue for the next pump, as input reaches the game
// only at its idle steps anyway.
void WindowBackend::delay(unsigned ms) {
  if (!as_played()) return paced_wait(int64_t(ms) * 1000);
  const int64_t deadline = now_us() + int64_t(ms) * 1000;
  for (;;) {
    if (now_us() - last_pump_us_ >= POLL_PUMP_US) pump_if_any();
    frame_if_due();
    const int64_t now = now_us();
    if (now >= deadline) return;
    int64_t wake = std::min(deadline, now + LONGEST_SLEEP_US);
    if (window_ && something_to_show()) wake = std::min(wake, next_frame_us_);
    sleep_until_us(wake);
  }
}

// --- the text console, while no window is open: keys come from standard input

void WindowBackend::console_poll() {
  if (stdin_ended_) {
    // Nobody can type any more: a waiting "press any key" must not hang for ever.
    const bool key_pending = std::any_of(pending_.begin(), pending_.end(),
                                         [](const PendingInput& p) { return p.kind == PendingInput::KEY; });
    if (input().keys.empty() && !key_pending) pending_.push_back({PendingInput::KEY, 13, 0, 0});
    return;
  }
  if (!terminal_raw_ && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_terminal_) == 0) {
    termios raw = saved_terminal_;
    raw.c_lflag &= ~tcflag_t(ICANON);  // a key at a time, not a line
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) terminal_raw_ = true;
  }
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return;
  if (p.revents & POLLNVAL) {
    stdin_ended_ = true;
    return;
  }
  char buf[64];
  ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) {
    stdin_ended_ = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(buf[i]);
    if (c == '\n') c = 13;
    if (c == 127) c = 8;
    pending_.push_back({PendingInput::KEY, c, 0, 0});
  }
}

void WindowBackend::restore_terminal() {
  if (!terminal_raw_) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal_);
  terminal_raw_ = false;
}

}  // namespace

}  // namespace vonde

// What the program looks up when it loads this module (window_loader.cpp).
extern "C" vonde::Backend* vonde_window_backend(const vonde::WindowOptions* o) {
  return new vonde::WindowBackend(*o);
}
