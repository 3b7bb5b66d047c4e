#include "ai/computer.h"

#include "platform/backend.h"
#include "spells/spell_book.h"

namespace vonde::ai {

namespace {

enum : uint8_t { SEEN_NONE, SEEN_ALIVE, SEEN_SHADE };

// At the default pace a decision shows for half a second and a pause for about a second.
constexpr int ACTION_GAP = 30, STEP_GAP = 10, PAUSE_GAP = 50;
// More actions than this for one creature in one turn means a loop: the turn ends.
constexpr int MAX_ACTIONS = 60;
constexpr int MAX_PENDING = 120;  // idle steps
// A key held down repeats some 30 times a second: it counts as held for this many steps after
// each repeat.
constexpr uint64_t HELD_STEPS = 8;

}  // namespace

DecisionTimer decision_timer;

std::string master_hint() {
  View v;
  look(v);
  Memory memory;
  Dice dice(uint64_t(thisturn) * CREATURE_SLOTS + curmon);
  return std::string("Master: ") + describe(v, decide(v, Seat::MASTER, memory, dice));
}

Computer::Computer(uint32_t game_seed, Pace pace, InputSource* behind, InputSource* person)
    : behind_(behind),
      person_(person),
      gaps_(pace == Pace::UNWATCHED ? Gaps{0, 0, 0} : Gaps{ACTION_GAP, STEP_GAP, PAUSE_GAP}),
      pace_(pace) {
  for (int p = 0; p < PLAYER_SLOTS; ++p) dice_[p] = Dice(uint64_t(game_seed) * 4 + p);
}

Computer::~Computer() {
  if (hurry_asked_ && has_backend()) backend().set_hurry(false);
}

bool Computer::hurried() const {
  if (!computer_concerned() || prompt == Prompt::NONE) return false;
  return pace_ == Pace::FAST || hurry_ || idle_steps() < held_until_;
}

// What the person at the window gives in the computer's turn: the keys that leave go through
// in a creature's turn; other keys only hurry the pauses (which changes the time the steps take,
// never the game) and, like everything else, never reach the game.
class Computer::PersonFilter : public InputSink {
 public:
  PersonFilter(InputSink& out, Computer& c) : out_(out), c_(c) {}
  void take(const InputEvent& e) override {
    if (e.kind == InputEvent::QUIT ||
        (e.kind == InputEvent::KEY && prompt == Prompt::COMMAND && (e.code == '!' || e.code == 'Q')))
      out_.take(e);
    else if (e.kind == InputEvent::KEY && e.repeat)
      c_.held_until_ = idle_steps() + HELD_STEPS;
    else if (e.kind == InputEvent::KEY)
      c_.hurry_ = true;
  }

 private:
  InputSink& out_;
  Computer& c_;
};

void Computer::feed(InputSink& sink) {
  sink_ = &sink;
  handed_on_ = false;
  if (step(sink)) {
    // A script waits its turn; the person is heard, through the filter.
    if (behind_ && behind_ == person_) {
      PersonFilter filter(sink, *this);
      behind_->feed(filter);
    }
  } else if (behind_) {
    behind_->feed(sink);
    handed_on_ = true;
  }
  // Told for the next step's wait.
  const bool h = hurried();
  if (h != hurry_asked_ && has_backend()) backend().set_hurry(h);
  hurry_asked_ = h;
}

bool Computer::pending() const {
  const InputState& in = input();
  if (pushed_key_ && !in.keys.empty()) return true;
  if (pushed_press_ >= 0 && in.press_count[pushed_press_] > 0) return true;
  return false;
}

void Computer::push(const Step& s) {
  hurry_ = false;  // the pause a key hurried is over
  pushed_key_ = false;
  pushed_press_ = -1;
  switch (s.kind) {
    case Step::KEY:
      sink_->take(InputEvent::key(s.key));
      pushed_key_ = true;
      break;
    case Step::MOVE:
      sink_->take(InputEvent::move(s.x, s.y));
      break;
    case Step::CLICK:
    case Step::RCLICK:
      // The press comes one idle step after the move, so that a loop that reads the buttons
      // before the pointer has seen the new position by then.
      sink_->take(InputEvent::move(s.x, s.y));
      press_due_ = s.kind == Step::CLICK ? 0 : 1;
      break;
  }
}

void Computer::observe(const View& v) {
  for (int p = 0; p < v.players; ++p)
    for (int i = 1; i < CREATURE_SLOTS; ++i) {
      const Piece& k = v.pieces[p][i];
      const uint8_t now = k.alive ? SEEN_ALIVE : k.shade ? SEEN_SHADE : SEEN_NONE;
      // A creature struck down leaves a shade; one that simply goes was most likely false.
      if (seen_[p][i] == SEEN_ALIVE && now == SEEN_NONE)
        for (Memory& m : memory_) ++m.vanished[p];
      if (seen_[p][i] == SEEN_ALIVE && now == SEEN_SHADE)
        for (Memory& m : memory_) ++m.shaded[p];
      // A new creature in the slot is not the one the gaze found real.
      if (now != SEEN_ALIVE)
        for (Memory& m : memory_) m.real[p][i] = false;
      seen_[p][i] = now;
    }
}

void Computer::decide_now() {
  const int who = curpla * CREATURE_SLOTS + curmon;
  const int round = thisturn;
  if (who != turn_of_ || round != turn_round_) turn_of_ = who, turn_round_ = round, actions_ = 0;
  look(view_);
  observe(view_);
  Action a;
  if (++actions_ <= MAX_ACTIONS) {
    const DecisionTimer& t = decision_timer;
    const uint64_t t0 = t.clock ? t.clock() : 0;
    a = decide(view_, seats[curpla], memory_[curpla], dice_[curpla]);
    if (t.clock && t.record) t.record(curpla, t.clock() - t0);
  }
  // What a gaze of True Sight found shows next time: a creature still standing is real.
  if (gaze_side_ >= 0) {
    const Piece& k = view_.pieces[gaze_side_][gaze_slot_];
    if (k.alive) memory_[gaze_player_].real[gaze_side_][gaze_slot_] = true;
    gaze_side_ = -1;
  }
  if (a.kind == Action::CAST && a.spell == SPELL_TRUE_SIGHT) {
    if (const Piece* k = view_.at(a.x, a.y)) {
      gaze_player_ = curpla;
      gaze_side_ = k->side;
      gaze_slot_ = k->slot;
    }
  }
  plan_ = plan_of(view_, a);
  next_ = 0;
}

// The game asks for something no plan foresaw: the plainest answer that lets it go on.
void Computer::fallback() {
  switch (prompt) {
    case Prompt::SQUARE:
    case Prompt::AIM:
    case Prompt::PAUSE: {
      Step s;
      s.key = ' ';
      push(s);
      break;
    }
    case Prompt::ADJACENT: {
      Step s;
      s.key = '8';
      push(s);
      break;
    }
    case Prompt::SPELL_ROW: {
      Step s;
      s.kind = Step::CLICK;
      s.x = 560;
      s.y = 100;
      push(s);
      break;
    }
    default:
      break;
  }
}

void Computer::random_hand() {
  Dice& d = dice_[curpla];
  Step s;
  switch (prompt) {
    case Prompt::COMMAND: {
      static const char keys[] = "12346789tfs ";
      s.key = keys[d.below(int(sizeof keys) - 1)];
      break;
    }
    case Prompt::SPELL_ROW:
      s.kind = d.below(2) ? Step::MOVE : d.below(2) ? Step::CLICK : Step::RCLICK;
      s.x = 560;
      s.y = 95 + d.below(250);
      break;
    case Prompt::SQUARE:
    case Prompt::AIM:
      if (d.below(3) == 0) {
        s.key = ' ';
      } else {
        s.kind = Step::CLICK;
        s.x = 19 + d.below(446);
        s.y = 19 + d.below(446);
      }
      break;
    case Prompt::ADJACENT:
      s.key = "12346789"[d.below(8)];
      break;
    case Prompt::PAUSE:
      s.key = ' ';
      break;
    default:
      return;
  }
  push(s);
}

bool Computer::step(InputSink& sink) {
  if (!computer_concerned() || prompt == Prompt::NONE) {
    hurry_ = false;
    plan_.clear();
    last_prompt_ = prompt;
    press_due_ = -1;
    return false;
  }
  if (press_due_ >= 0) {
    sink.take(InputEvent::press(press_due_));
    pushed_press_ = press_due_;
    press_due_ = -1;
    return true;
  }
  InputState& in = input();
  // A press the game does not read where it waits (a right click on the gift's list) is
  // given up after a while, so that the computer goes on.
  if (pending() && ++pending_steps_ < MAX_PENDING) return true;
  pending_steps_ = 0;
  // A key the game has not taken and that is not ours (a person's, pressed in a person's
  // turn just before): it is left to the game.
  if (!in.keys.empty()) return true;
  pushed_key_ = false;
  pushed_press_ = -1;
  if (prompt != last_prompt_) {
    last_prompt_ = prompt;
    if (prompt == Prompt::PAUSE) wait_ = gaps_.pause;
  }
  if (wait_ > 0) {
    --wait_;
    return true;
  }
  if (seats[curpla < PLAYER_SLOTS ? curpla : 0] == Seat::RANDOM && curpla < PLAYER_SLOTS) {
    random_hand();
    wait_ = gaps_.step;
    return true;
  }
  if (next_ < plan_.size() && plan_[next_].expect != prompt) {
    // The game went elsewhere (a spell that failed, a pause): the rest of the plan is void.
    if (prompt == Prompt::COMMAND || prompt == Prompt::PAUSE) plan_.clear();
  }
  if (next_ >= plan_.size() && prompt == Prompt::COMMAND) {
    decide_now();
    wait_ = gaps_.action;
    if (wait_ > 0) return true;
  }
  if (next_ < plan_.size() && plan_[next_].expect == prompt) {
    fallbacks_ = 0;
    const Step& s = plan_[next_++];
    push(s);
    wait_ = s.kind == Step::MOVE ? 0 : gaps_.step;
    return true;
  }
  plan_.clear();
  next_ = 0;
  // An answer the game keeps refusing: random presses find one it takes.
  if (++fallbacks_ > 3) random_hand();
  else fallback();
  wait_ = gaps_.step;
  return true;
}

}  // namespace vonde::ai
