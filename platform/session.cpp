/*
 * Runs one game session at a time, recording what the game takes, feeding a recording back into
 * it, or both. start_session builds the Session and, for a replay, puts its ReplaySource in charge
 * of the input. The game then reports its marks through the note_ functions, and finish_session
 * writes the recording's end, compares it with the replayed one and drops the Session. At each
 * turn mark the `live` flag decides whether the replay is checked or the game is saved. A resumed
 * game is replayed and recorded anew from its first step, so its next save again holds the whole
 * game.
 */
#include "platform/session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/input_source.h"
#include "platform/system.h"
#include "platform/user_folders.h"

namespace vonde {

namespace fs = std::filesystem;

namespace {

constexpr size_t KEPT_RECORDINGS = 50;  // the automatic recordings kept in the save folder

// Both requests lie outside the Session, so they outlive finish_session and stay set until the
// matching take_ function reads and clears them.
bool g_resume_request = false;
bool g_play_again_request = false;

// The replay's place in the game: what the game does is compared with what the recording says.
[[noreturn]] void left_path(const std::string& file, int line, const std::string& what) {
  // The status also tells finish_session that the difference has been reported, so it compares
  // nothing more.
  std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, what.c_str());
  program_exit(REPLAY_LEFT_PATH);
}

// Keeps `path` (a save this version cannot resume) under a name of its own, so that a new
// game's save does not replace it.
void keep_aside(const std::string& path) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::error_code ec;
  fs::rename(path, path + ".kept-" + stamp, ec);
}

std::string recording_name(const std::string& dir) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string name = dir + "/" + stamp + ".rec";
  // A second recording begun within the same second gets -2, the next -3; opening a name already
  // in use with "wb" would empty that file.
  for (int n = 2; fs::exists(name); ++n) name = dir + "/" + stamp + "-" + std::to_string(n) + ".rec";
  return name;
}

// The oldest automatic recordings go once there are more than KEPT_RECORDINGS.
void prune_recordings(const std::string& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".rec") files.push_back(e.path());
  if (files.size() <= KEPT_RECORDINGS) return;
  std::sort(files.begin(), files.end());  // the names are their times
  // With 53 files and 50 kept, i runs over 0, 1 and 2, so the three that sort first go. The
  // recording just opened is already counted.
  for (size_t i = 0; i + KEPT_RECORDINGS < files.size(); ++i) fs::remove(files[i], ec);
}

class Session;

// In charge of the input during a replay. It holds no state of its own: the Session keeps the
// place in the recording. Its feed is defined below Session because it needs the complete type.
class ReplaySource : public InputSource {
 public:
  explicit ReplaySource(Session& s) : s_(s) {}
  void feed(InputSink& sink) override;

 private:
  Session& s_;
};

// Must stay at one address once set up, since replay_source and the recorder's callback refer to
// it. `events`, `turn_lines` and `end` point into setup.replay.lines, so that vector must not
// change while the session runs.
class Session {
 public:
  SessionSetup setup;
  std::unique_ptr<Recorder> rec;
  std::FILE* record_out = nullptr;
  std::FILE* auto_out = nullptr;
  ReplaySource replay_source{*this};
  InputSource* before = nullptr;  // in charge before the replay; takes over when it ends
  bool live = true;                // events come from the players, not the recording
  bool saved_once = false;
  int turns = 0;
  int target_turn = 0;             // RESUME: the turn the players take over at
  size_t next_event = 0;
  std::vector<const RecordedLine*> events, turn_lines;
  const RecordedLine* end = nullptr;
  uint64_t last_step = 0;
  int speed_index = 0;             // WATCH: 1x, 2x, 4x, as fast as possible
  bool paused = false;

  ~Session() {
    for (std::FILE* f : {record_out, auto_out})
      if (f) std::fclose(f);
  }

  const std::string& file() const { return setup.replay_file; }

  // Flushes after each line, so that a run that dies midway still leaves its finished lines in the
  // files.
  void write_line(const std::string& l) {
    for (std::FILE* f : {record_out, auto_out})
      if (f) {
        std::fputs(l.c_str(), f);
        std::fflush(f);
      }
  }

  // Does nothing during a replay, so watching or checking a recording leaves the player's save
  // alone. The first call also opens the automatic recording, so a run that never reaches a turn
  // adds no file to recordings/.
  void autosave() {
    if (!live || setup.save_folder.empty() || !rec) return;
    const std::string path = save_file(setup.save_folder);
    if (!saved_once) {
      saved_once = true;
      Recording old;
      std::string why;
      // Must come before the write below, which replaces whatever bears the save's name.
      if (fs::exists(path) && !read_recording(path, old, why)) keep_aside(path);
      std::error_code ec;
      const std::string dir = setup.save_folder + "/recordings";
      fs::create_directories(dir, ec);
      auto_out = std::fopen(recording_name(dir).c_str(), "wb");
      if (auto_out) {
        // The new file starts with everything recorded up to now, including the turn line just
        // made; later lines reach it through write_line.
        const std::string so_far = rec->text();
        std::fputs(so_far.c_str(), auto_out);
        std::fflush(auto_out);
      }
      prune_recordings(dir);
    }
    std::string why;
    // text(true) ends the saved copy with a save's end line, while the recorder itself goes on.
    if (!write_file_atomically(path, rec->text(true), why))
      std::fprintf(stderr, "vonde: cannot save the game to %s: %s\n", path.c_str(), why.c_str());
  }

  // Ends the replay part of a resumed game. `live` has to be set before autosave, which returns at
  // once while it is false. The pace goes back to normal and shown, since start_session had the
  // replay run unseen at full speed.
  void handover() {
    live = true;
    set_input_source(before);
    backend().set_pace(1, true);
    if (setup.on_resumed) setup.on_resumed();
    autosave();
  }

  // Where the recording runs out: the run stops as the recorded one stopped.
  void out_of_recording() {
    // A resumed game should have been handed over at its last turn mark, so running out of events
    // here means it took another path.
    if (setup.mode == SessionSetup::RESUME)
      left_path(file(), end ? end->line : 0, "the game went past the saved turn");
    if (end && end->ending == RecordedLine::STOP) check_hash(end, "the end");
    if (setup.mode == SessionSetup::WATCH) {
      // The last picture stays until the watcher leaves.
      for (;;) {
        backend().idle();
        controls();
      }
    }
    // Without a recorded stop the status is 3, the one the headless runner gives when its script
    // runs out.
    program_exit(end && end->ending == RecordedLine::STOP ? end->number : 3);
  }

  void check_hash(const RecordedLine* l, const std::string& where) {
    if (!setup.check) return;
    if (state_hash(dump_state()) != l->hash)
      left_path(file(), l->line, where + ": the replay left the recorded path (the state differs)");
  }

  // The person at the window while a recording plays: space pauses, + and - change the speed,
  // any other key (or closing the window) leaves.
  void controls() {
    InputSource* person = has_backend() ? backend().person() : nullptr;
    if (!person) return;
    struct Collect : InputSink {
      std::vector<InputEvent> got;
      void take(const InputEvent& e) override { got.push_back(e); }
    } c;
    // The events are collected here and never reach the game's own queue, so the watcher's keys
    // cannot disturb the replay.
    person->feed(c);
    for (const InputEvent& e : c.got) {
      if (e.kind == InputEvent::QUIT) program_exit(0);
      if (e.kind != InputEvent::KEY) continue;
      if (setup.mode != SessionSetup::WATCH) continue;  // unseen: the keys wait for nobody
      static const int speeds[] = {1, 2, 4, 0};
      if (e.code == ' ') {
        paused = !paused;
      } else if (e.code == '+' || e.code == '=') {
        // The index stays within 0 to 3: from 4x, '+' gives speed 0, as fast as possible, and a
        // further '+' changes nothing.
        speed_index = std::min(speed_index + 1, 3);
        backend().set_pace(speeds[speed_index], true);
      } else if (e.code == '-') {
        speed_index = std::max(speed_index - 1, 0);
        backend().set_pace(speeds[speed_index], true);
      } else {
        program_exit(0);
      }
    }
  }

  // Called for the game's idle steps during a replay: serves the watcher first, then gives the
  // events due, then looks whether the recording is over.
  void feed(InputSink& sink) {
    controls();
    while (paused) {
      backend().idle();
      controls();
    }
    const uint64_t step = idle_steps();
    while (next_event < events.size() && events[next_event]->step <= step) {
      const RecordedLine* l = events[next_event++];
      // An event must be given at exactly its own step. One stamped 52 that is first reached at
      // step 53 stops the replay, even with `check` off.
      if (l->step < step) left_path(file(), l->line, "the replay passed this event's idle step");
      sink.take(l->event);
    }
    if (end) {
      // A script that ran out stopped its run inside that step; an exit or a saved turn came
      // after the step's events.
      if (end->ending == RecordedLine::EXIT) {
        if (step > end->step && setup.check)
          left_path(file(), end->line, "the game went on past the recorded end");
        // Reached only with `check` off, where running past a recorded exit ends the replay
        // without being an error.
        if (step > end->step) out_of_recording();
      } else if (step > end->step || (end->ending == RecordedLine::STOP && step == end->step)) {
        out_of_recording();
      }
    } else if (step > last_step) {
      out_of_recording();
    }
  }

  void turn() {
    // Turns are counted from 1 here, in replay and play alike, so the numbering runs on across a
    // hand-over.
    ++turns;
    if (rec) rec->turn(turns);
    if (!live) {
      const RecordedLine* l = nullptr;
      // Where a number occurs twice, the last line with it is used.
      for (const RecordedLine* t : turn_lines)
        if (t->number == turns) l = t;
      if (setup.check && l && l->step != idle_steps())
        left_path(file(), l->line, "turn " + std::to_string(turns) + " began at idle step " +
                                       std::to_string(idle_steps()) + ", in the recording at " +
                                       std::to_string(l->step));
      // A turn unknown to the recording is an error only before its last step; from there on the
      // recording may simply have stopped first.
      if (setup.check && !l && idle_steps() < last_step)
        left_path(file(), end ? end->line : 0, "turn " + std::to_string(turns) + " is not in the recording");
      // The hand-over saves by itself, and the return below keeps on_turn from being called for
      // this turn.
      if (setup.mode == SessionSetup::RESUME && turns == target_turn) handover();
      return;
    }
    if (setup.on_turn) setup.on_turn(turns);
    autosave();
  }

  void round(int number, const std::function<uint64_t()>& hash) {
    // The hash arrives as a function so that it is worked out only when it will be recorded or
    // compared.
    if (!rec && (live || !setup.check)) return;
    const uint64_t h = hash();
    if (rec) rec->round(number, h);
    if (live || !setup.check) return;
    const RecordedLine* l = nullptr;
    for (const RecordedLine& r : setup.replay.lines)
      if (r.kind == RecordedLine::ROUND && r.number == number) l = &r;
    const std::string name = "round " + std::to_string(number);
    if (!l) {
      if (idle_steps() < last_step)
        left_path(file(), end ? end->line : 0, name + " is not in the recording");
      return;
    }
    // The step is compared as well as the hash, so the same state reached earlier or later also
    // counts as leaving the path.
    if (l->hash != h || l->step != idle_steps())
      left_path(file(), l->line, name + ": the replay left the recorded path (the state differs)");
  }
};

std::unique_ptr<Session> g_session;

void ReplaySource::feed(InputSink& sink) { s_.feed(sink); }

}  // namespace

bool start_session(SessionSetup setup, std::string& error) {
  // The earlier session goes first, which closes its files before new ones are opened. The new one
  // stays local until all has succeeded, so a failure leaves no session active.
  g_session.reset();
  auto s = std::make_unique<Session>();
  s->setup = std::move(setup);
  Session& ses = *s;
  reset_idle_steps();
  if (!ses.setup.record_file.empty()) {
    ses.record_out = std::fopen(ses.setup.record_file.c_str(), "wb");
    if (!ses.record_out) {
      error = "cannot write " + ses.setup.record_file + ": " + std::strerror(errno);
      return false;
    }
  }
  // A watched or headless replay is recorded again only when a record file was asked for.
  const bool recording = ses.setup.mode == SessionSetup::PLAY ||
                         ses.setup.mode == SessionSetup::RESUME || ses.record_out;
  if (recording) {
    ses.rec = std::make_unique<Recorder>(ses.setup.header);
    // The reference stays valid when `s` is moved into g_session: only the pointer moves, not the
    // Session.
    ses.rec->on_line = [&ses](const std::string& l) {
      ses.write_line(l);
      if (ses.setup.on_line) ses.setup.on_line(l);
    };
    if (ses.record_out) {
      // The header is written here because on_line is given only the lines that follow it.
      std::fputs(header_text(ses.setup.header).c_str(), ses.record_out);
      std::fflush(ses.record_out);
    }
  }
  if (ses.setup.mode != SessionSetup::PLAY) {
    ses.live = false;
    for (const RecordedLine& l : ses.setup.replay.lines) {
      if (l.kind == RecordedLine::EVENT) ses.events.push_back(&l);
      if (l.kind == RecordedLine::TURN) {
        ses.turn_lines.push_back(&l);
        // Ends up as the last turn in the recording; 0 means that none was found.
        ses.target_turn = l.number;
      }
      if (l.kind == RecordedLine::END) ses.end = &l;
      ses.last_step = l.step;
    }
    if (ses.setup.mode == SessionSetup::RESUME && !ses.target_turn) {
      error = ses.setup.replay_file + ": no turn was begun: nothing to resume";
      return false;
    }
    // Comes after the last failure return, so a refused start leaves the input source as it was.
    ses.before = set_input_source(&ses.replay_source);
    if (ses.setup.mode == SessionSetup::RESUME) backend().set_pace(0, false);
  }
  g_session = std::move(s);
  return true;
}

int finish_session(int status) {
  if (!g_session) return status;
  // Taken out of g_session first, so the session counts as ended from here on, while its files
  // stay open until this function returns.
  std::unique_ptr<Session> s = std::move(g_session);
  const bool from_input = exit_came_from_input();
  const uint64_t hash = state_hash(dump_state());
  if (s->rec) {
    // Goes through on_line into the open files, so it must come before the Session is destroyed.
    s->rec->end(from_input ? RecordedLine::STOP : RecordedLine::EXIT, status, hash);
    if (s->setup.on_end) s->setup.on_end(s->rec->text());
  }
  // The source in charge belongs to the Session and would dangle after the return. After a
  // hand-over `live` is true and the players' source is already back.
  if (!s->live) set_input_source(s->before);
  if (has_backend()) backend().set_pace(1, true);
  // A replay that ended by the game's own doing ends as the recording did.
  if (status == REPLAY_LEFT_PATH) return status;
  // A run that ended by its own doing must match the recorded exit in status, idle step and state
  // hash.
  if (!s->live && s->setup.check && !from_input && s->end && s->end->ending == RecordedLine::EXIT &&
      (s->end->number != status || s->end->step != idle_steps() || s->end->hash != hash)) {
    std::fprintf(stderr, "%s:%d: the replay ended otherwise than the recording (status %d at idle step %llu)\n",
                 s->file().c_str(), s->end->line, status, (unsigned long long)idle_steps());
    return REPLAY_LEFT_PATH;
  }
  // The recording ended by running out of input or by a save, yet the game exited by itself before
  // that point.
  if (!s->live && s->setup.check && !from_input && s->end && s->end->ending != RecordedLine::EXIT) {
    std::fprintf(stderr, "%s:%d: the replay ended before the recording did (status %d at idle step %llu)\n",
                 s->file().c_str(), s->end->line, status, (unsigned long long)idle_steps());
    return REPLAY_LEFT_PATH;
  }
  return status;
}

bool session_active() { return g_session != nullptr; }

InputSource* live_input_source() {
  return g_session && !g_session->live ? g_session->before : input_source();
}

InputSource* set_live_input_source(InputSource* source) {
  // During a replay only the source waiting behind it is swapped. A scope opened then and closed
  // after the hand-over still restores the right one, as handover has put the swapped source in
  // charge.
  if (g_session && !g_session->live) return std::exchange(g_session->before, source);
  return set_input_source(source);
}
bool session_replaying() { return g_session && !g_session->live; }

void note_turn_start() {
  if (g_session) g_session->turn();
}

void note_round_start(int round, const std::function<uint64_t()>& hash) {
  if (g_session) g_session->round(round, hash);
}

void note_game_over() {
  // A replay that reaches the game's end must not delete the player's save.
  if (!g_session || !g_session->live || g_session->setup.save_folder.empty()) return;
  std::error_code ec;
  fs::remove(save_file(g_session->setup.save_folder), ec);
}

std::string default_save_folder() {
  const std::string home = data_home();
  if (home.empty()) return "";
  const std::string dir = home + "/vonde";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The folder's presence decides, not the result of creating it, since it usually exists already.
  return fs::is_directory(dir, ec) ? dir : "";
}

std::string save_file(const std::string& folder) { return folder + "/save.rec"; }

bool resume_offered() {
  if (!g_session || !g_session->live || g_session->setup.mode != SessionSetup::PLAY) return false;
  const std::string& dir = g_session->setup.save_folder;
  std::error_code ec;
  return !dir.empty() && fs::exists(save_file(dir), ec);
}

void request_resume() { g_resume_request = true; }
bool take_resume_request() { return std::exchange(g_resume_request, false); }
void request_play_again() {
  if (!session_replaying()) g_play_again_request = true;
}
bool take_play_again_request() { return std::exchange(g_play_again_request, false); }

bool write_file_atomically(const std::string& path, const std::string& text, std::string& why) {
  // The process number keeps two running games from writing to the same temporary file.
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    // A write may take only part of the text: if 4096 of 10000 bytes went, the next one starts at
    // byte 4096. An interrupted call is repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  // The contents must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  if (!ok) why = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The new name itself lives in the folder: sync that too.
  const std::string dir = fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string();
  // Failure here is not reported, because the file already stands complete under its name.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool read_resumable(const std::string& path, Recording& out, std::string& error) {
  if (!read_recording(path, out, error)) return false;
  // The line count stands for "no turn found", as no index can equal it.
  size_t last_turn = out.lines.size();
  for (size_t i = 0; i < out.lines.size(); ++i)
    if (out.lines[i].kind == RecordedLine::TURN) last_turn = i;
  if (last_turn == out.lines.size()) {
    error = path + ": no turn was begun: nothing to resume";
    return false;
  }
  RecordedLine end;
  end.kind = RecordedLine::END;
  end.ending = RecordedLine::SAVED;
  end.step = out.lines[last_turn].step;
  end.line = out.lines[last_turn].line;
  // Everything after the last turn mark goes, an old end line included, and a save's end at that
  // turn's step takes its place. With turn 7 last at step 900, the replay's last step is 900 and
  // the players take over there.
  out.lines.resize(last_turn + 1);
  out.lines.push_back(end);
  return true;
}

}  // namespace vonde
