// A run's recording, its replay and its saves: set up by the launch, told by the game where
// turns and rounds begin.
//
// Recording: every event the game takes (input_source.h) goes into the recording, which is
// written as it grows to --record's file and, in window play, to the save folder's
// recordings/ from the first turn on. At every new turn the game so far is saved there
// atomically (save.rec), so that it can be resumed from that turn's start.
//
// Replay: the recording's events are given at their idle steps, and each new round's state
// hash, each turn's step and the end are compared with what it holds. A replay that leaves
// the recorded path stops with "FILE:LINE: ..." and status 5.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/recording.h"

namespace vonde {

constexpr int REPLAY_LEFT_PATH = 5;  // the exit status of a replay that differs from its recording

struct SessionSetup {
  RecordingHeader header;
  std::string record_file;  // written as the game goes; empty: none
  std::string save_folder;  // the autosave and the automatic recordings; empty: none
  enum Mode { PLAY, WATCH, REPLAY, RESUME };
  Mode mode = PLAY;          // WATCH: shown in the window; REPLAY: headless; RESUME: unseen, then play
  Recording replay;          // for every mode but PLAY
  std::string replay_file;   // its name, for messages
  bool check = true;         // compare the recording's hashes
  std::function<void()> on_resumed;  // RESUME: at the turn where the players take over
  std::function<void(int turn)> on_turn;              // each turn begun while played
  std::function<void(const std::string&)> on_end;     // the whole recording, at the end
  std::function<void(const std::string&)> on_line;    // each line of the recording as it is made
};

// Starts a session for the run about to begin (the idle steps count from 0); false with the
// one-line reason when its files cannot be written or there is nothing to resume.
bool start_session(SessionSetup setup, std::string& error);
// The run ended with `status`: writes the recording's end and checks a replay's; gives the
// run's status (REPLAY_LEFT_PATH when a replay's end differs). Ends the session.
int finish_session(int status);
bool session_active();
bool session_replaying();  // events still come from a recording

// The players' source: the one in charge, or, while a recording plays, the one it took over
// from and hands back to. A source put in front of the players (a computer wizard) goes in
// here: at once when they play, at the hand-over of a resumed game, never into a replay, whose
// recording already holds every event.
InputSource* live_input_source();
InputSource* set_live_input_source(InputSource* source);  // gives the one it replaces

class ScopedLiveInputSource {
 public:
  explicit ScopedLiveInputSource(InputSource* s) : before_(set_live_input_source(s)) {}
  ~ScopedLiveInputSource() { set_live_input_source(before_); }
  ScopedLiveInputSource(const ScopedLiveInputSource&) = delete;
  ScopedLiveInputSource& operator=(const ScopedLiveInputSource&) = delete;

 private:
  InputSource* before_;
};

// The game's marks.
void note_turn_start();
void note_round_start(int round, const std::function<uint64_t()>& hash);
void note_game_over();  // the game came to its end: nothing is left to resume

// The save folder: data_home()/vonde, made when missing; empty when there is none.
std::string default_save_folder();
std::string save_file(const std::string& folder);  // the folder's save.rec

// Whether the title may offer the saved game (window play, a save there, no replay running).
bool resume_offered();
// Asks the launch to resume the save once this run has ended.
void request_resume();
bool take_resume_request();
// Asks the launch for a new game from the set-up screen once this run has ended; a replay's
// recorded answer asks nothing.
void request_play_again();
bool take_play_again_request();

// Writes `text` to `path` through a temporary file in the same folder, synced before it takes
// the file's name, so that a crash leaves the old file or the new one, never half of one.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& why);

// Reads a recording or a save to resume from: the header and every line up to its last turn
// mark. On failure `error` holds the one-line reason.
bool read_resumable(const std::string& path, Recording& out, std::string& error);

}  // namespace vonde
