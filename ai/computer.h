// The computer at the PC: an input source that, at each idle step of a turn of a computer
// seat, gives the game the keys, pointer moves and clicks a person would, at a pace a person
// can follow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ai/brain.h"
#include "ai/plan.h"
#include "platform/input_source.h"

namespace vonde::ai {

// NORMAL and FAST give the game the same events at the same idle steps: FAST only lets the
// steps of the computer's pauses pass without waiting, as a key held does. UNWATCHED leaves the
// pauses out altogether, for games nobody sees (the arena, the benchmark).
enum class Pace : uint8_t { NORMAL, FAST, UNWATCHED };

// What the Master would do with the creature whose turn it is, as the hint says it
// ("Master: walk 9"); nothing of the game changes.
std::string master_hint();

// Set by whoever measures the computer (the arena, the benchmark): a clock in nanoseconds
// and where the time each decision took goes.
struct DecisionTimer {
  std::function<uint64_t()> clock;
  std::function<void(int player, uint64_t ns)> record;
};
extern DecisionTimer decision_timer;

// Stands in front of the source that was in charge (the person at the window, a script):
// while a computer seat has the game's attention it gives the game its own events, a person's
// keys only hurry it (those that leave the game excepted), and a script waits, so that it runs
// out only when the game waits for a person.
class Computer : public InputSource {
 public:
  Computer(uint32_t game_seed, Pace pace, InputSource* behind, InputSource* person);
  ~Computer() override;

  void feed(InputSink& sink) override;
  // While no computer is concerned it hands the input on as it came.
  const InputSource* handed_on() const override { return handed_on_ ? behind_ : nullptr; }

  // Whether the steps now pass without waiting: a key pressed in the computer's turn hurries
  // the pause under way, a key held (the keyboard's repeats) every pause while it is held.
  bool hurried() const;

 private:
  class PersonFilter;
  bool step(InputSink& sink);
  struct Gaps {
    int action, step, pause;
  };
  bool pending() const;
  void push(const Step& s);
  InputSink* sink_ = nullptr;
  InputSource* behind_;
  InputSource* person_;
  bool handed_on_ = false;
  int press_due_ = -1;
  void decide_now();
  void fallback();
  void random_hand();
  void observe(const View& v);

  Gaps gaps_;
  Dice dice_[PLAYER_SLOTS];
  Memory memory_[PLAYER_SLOTS];
  View view_;
  std::vector<Step> plan_;
  size_t next_ = 0;
  int wait_ = 0;
  Prompt last_prompt_ = Prompt::NONE;
  bool pushed_key_ = false;
  int pushed_press_ = -1;
  Pace pace_;
  bool hurry_ = false;            // a key was pressed: the pause under way hurries
  uint64_t held_until_ = 0;       // a key is held: every step before this one hurries
  bool hurry_asked_ = false;      // what the back end was last told
  int fallbacks_ = 0;
  int pending_steps_ = 0;
  int gaze_player_ = 0, gaze_side_ = -1, gaze_slot_ = 0;  // the last True Sight's creature
  // The creature whose turn it is and how many actions it took, against endless loops.
  int turn_of_ = -1, turn_round_ = -1, actions_ = 0;
  // What was last seen of every creature, to notice the ones that vanish.
  uint8_t seen_[PLAYER_SLOTS][CREATURE_SLOTS] = {};
};

}  // namespace vonde::ai
