#include "platform/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/headless.h"
#include "platform/input_source.h"
#include "platform/picture_output.h"
#include "platform/script.h"
#include "platform/shown_text.h"
#include "platform/system.h"

namespace vonde {

namespace {

constexpr uint64_t EVENT_TIMEOUT_MS = 60000;

// Reads at most `limit` bytes and one more, so that the parser can tell that the file goes on
// (a device such as /dev/zero never ends).
bool read_file(const std::string& path, size_t limit, std::string& text, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  char buf[4096];
  size_t n;
  while (text.size() <= limit && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool ok = !std::ferror(f);
  if (!ok) why = std::strerror(errno);
  std::fclose(f);
  return ok;
}

bool write_text(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

std::string sound_log(const std::vector<HeadlessBackend::Tone>& tones) {
  std::string log;
  for (const HeadlessBackend::Tone& t : tones)
    log += std::to_string(t.ms) + " " + std::to_string(t.hz) + "\n";
  return log;
}

// Feeds the script to the game, one event at a time, from the game's idle steps.
class Feeder : public InputSource {
 public:
  Feeder(const std::vector<ScriptEvent>& events, const std::string& file, const std::string& out,
         HeadlessBackend& hb)
      : events_(events), file_(file), out_(out), hb_(hb) {}

  bool write_failed = false;

  std::string path(const std::string& name) const { return out_ + "/" + name; }

  bool write_shot(const std::string& name) {
    if (write_screen_png(path(name + ".png"))) return true;
    return failed(name + ".png");
  }
  bool write_dump(const std::string& name) {
    if (write_text(path(name + ".json"), state_text())) return true;
    return failed(name + ".json");
  }
  bool write_sound_log() {
    if (write_text(path("sound.log"), sound_log(hb_.tones))) return true;
    return failed("sound.log");
  }

  void feed(InputSink& sink) override {
    if (pending_ && press_due_) {
      press_due_ = false;
      sink.take(InputEvent::press(pending_->kind == ScriptEvent::CLICK ? 0 : 1));
      since_ = hb_.clock;
      return;
    }
    for (;;) {
      if (pending_) {
        if (!consumed(*pending_)) {
          // A wait is the game's time passing, taken however long it is.
          if (pending_->kind != ScriptEvent::WAIT && hb_.clock - since_ > EVENT_TIMEOUT_MS) {
            std::fprintf(stderr, "%s:%d: '%s' was not taken by the game within %llu s of game time\n",
                         shown_text(file_, 200).c_str(), pending_->line,
                         event_text(*pending_).c_str(),
                         (unsigned long long)(EVENT_TIMEOUT_MS / 1000));
            program_exit(4);
          }
          return;
        }
        if (pending_->kind == ScriptEvent::TYPE && ++typed_ < pending_->text.size()) {
          sink.take(InputEvent::key(pending_->text[typed_]));
          since_ = hb_.clock;
          continue;
        }
        pending_ = nullptr;
      }
      if (next_ == events_.size()) program_exit(3);
      const ScriptEvent& e = events_[next_++];
      switch (e.kind) {
        case ScriptEvent::MOVE:
          sink.take(InputEvent::move(e.x, e.y));
          continue;
        case ScriptEvent::SHOT:
          if (!write_shot(e.text)) program_exit(2);
          continue;
        case ScriptEvent::DUMP:
          if (!write_dump(e.text)) program_exit(2);
          continue;
        case ScriptEvent::KEY:
          sink.take(InputEvent::key(e.key));
          break;
        case ScriptEvent::TYPE:
          typed_ = 0;
          sink.take(InputEvent::key(e.text[0]));
          break;
        case ScriptEvent::CLICK:
        case ScriptEvent::RCLICK:
          // The press comes one idle step after the move, so that a loop that reads the
          // buttons before the pointer has seen the new position by then.
          sink.take(InputEvent::move(e.x, e.y));
          press_due_ = true;
          break;
        case ScriptEvent::WAIT:
          wait_end_ = hb_.clock + e.ms;
          break;
      }
      pending_ = &e;
      since_ = hb_.clock;
    }
  }

 private:
  bool consumed(const ScriptEvent& e) const {
    const InputState& in = input();
    switch (e.kind) {
      case ScriptEvent::KEY:
      case ScriptEvent::TYPE:
        return in.keys.empty();  // getch has taken it
      case ScriptEvent::CLICK:
        return !press_due_ && in.press_count[0] == 0;  // a query has counted it
      case ScriptEvent::RCLICK:
        return !press_due_ && in.press_count[1] == 0;
      case ScriptEvent::WAIT:
        return hb_.clock >= wait_end_;
      default:
        return true;
    }
  }

  bool failed(const std::string& name) {
    std::fprintf(stderr, "vonde: cannot write %s\n", shown_text(path(name), 200).c_str());
    write_failed = true;
    return false;
  }

  const std::vector<ScriptEvent>& events_;
  const std::string file_, out_;
  HeadlessBackend& hb_;
  size_t next_ = 0;
  const ScriptEvent* pending_ = nullptr;
  size_t typed_ = 0;  // of a TYPE event: the character given last
  bool press_due_ = false;  // of a CLICK or RCLICK: moved, the press comes next step
  uint64_t since_ = 0;
  uint64_t wait_end_ = 0;
};

}  // namespace

// The game's state, pretty-printed when it is JSON, else as the game gave it.
std::string state_text() {
  std::string s = dump_state();
  nlohmann::json j = nlohmann::json::parse(s, nullptr, false);
  if (!j.is_discarded()) s = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (s.empty() || s.back() != '\n') s += '\n';
  return s;
}

int run_headless(const RunnerConfig& config, const std::function<void()>& game) {
  std::string text, why;
  if (!config.script.empty() && !read_file(config.script, SCRIPT_MAX_BYTES, text, why)) {
    std::fprintf(stderr, "vonde: cannot read script %s: %s\n", shown_text(config.script, 200).c_str(),
                 why.c_str());
    return 2;
  }
  std::vector<ScriptEvent> events;
  std::string error;
  std::istringstream in(text);
  if (!parse_script(in, config.script, events, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  std::error_code ec;
  std::filesystem::create_directories(config.out, ec);
  if (!std::filesystem::is_directory(config.out)) {
    std::fprintf(stderr, "vonde: cannot make output folder %s%s%s\n",
                 shown_text(config.out, 200).c_str(),
                 ec ? ": " : "", ec ? ec.message().c_str() : "");
    return 2;
  }

  HeadlessBackend& hb = use_headless();
  Feeder feeder(events, config.script, config.out, hb);
  // An empty sound.log now proves the folder takes files before the game starts.
  if (!feeder.write_sound_log()) return 2;

  int status = 0;
  {
    ScopedInputSource source(config.script.empty() ? nullptr : &feeder);
    try {
      game();
    } catch (const ProgramExit& e) {
      status = e.status;
    }
  }

  feeder.write_shot("final");
  feeder.write_dump("final");
  feeder.write_sound_log();
  return feeder.write_failed ? 2 : status;
}

}  // namespace vonde
