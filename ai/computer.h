// The computer at the PC: an input source that, at each idle step of a turn of a computer
// seat, gives the game the keys, pointer moves and clicks a person would, at a pace a person
// can follow.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ai/brain.h"
#include "ai/plan.h"

namespace vonde::ai {

enum class Pace : uint8_t { NORMAL, FAST };

class Computer {
 public:
  Computer(uint32_t game_seed, Pace pace);

  // One idle step. True while a computer seat has the game's attention, so that nothing
  // else (a script, a person's key) is given to the game meanwhile.
  bool step();

  // Decision times are measured when a clock is given (nanoseconds, any origin).
  std::function<uint64_t()> clock_ns;
  std::vector<uint64_t> decision_ns_of[PLAYER_SLOTS];  // per player
  uint64_t decisions = 0;

 private:
  struct Gaps {
    int action, step, pause;
  };
  bool pending() const;
  void push(const Step& s);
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
  bool hurry_ = false;
  int fallbacks_ = 0;
  int gaze_player_ = 0, gaze_side_ = -1, gaze_slot_ = 0;  // the last True Sight's creature
  // The creature whose turn it is and how many actions it took, against endless loops.
  int turn_of_ = -1, turn_round_ = -1, actions_ = 0;
  // What was last seen of every creature, to notice the ones that vanish.
  uint8_t seen_[PLAYER_SLOTS][CREATURE_SLOTS] = {};
};

}  // namespace vonde::ai
