// The online input source over a link held in memory: a recorded two-player game played by the
// second seat's machine, the first seat's events coming as the server would relay them.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "recorded_batches.h"
#include "net/message.h"
#include "program/online.h"

namespace vonde {
namespace {

using namespace test;

// What the server would say, handed out as the game polls; what the machine sends, kept.
class MemoryLink : public NetLink {
 public:
  std::deque<std::string>* inbox = nullptr;
  std::vector<net::Message>* sent = nullptr;
  std::function<void()> on_poll;  // may move messages into the inbox
  std::function<void(const net::Message&)> on_send;
  void send(const std::string& text) override {
    net::Decoded d = net::decode(text);
    ASSERT_EQ(d.fault, net::Fault::NONE) << text;
    sent->push_back(d.message);
    if (on_send) on_send(d.message);
  }
  bool receive(std::string& text) override {
    if (on_poll) on_poll();
    if (inbox->empty()) return false;
    text = inbox->front();
    inbox->pop_front();
    return true;
  }
  bool is_open() const override { return true; }
  std::string why_closed() const override { return ""; }
};

// The person at the second machine: the recording's events at the steps the game listens to
// seat `seat`, and `other` at every other step.
class RecordedPerson : public InputSource {
 public:
  RecordedPerson(const Recording& r, const std::vector<int>& seat_at, int seat, int other)
      : r_(r), seat_at_(seat_at), seat_(seat), other_(other) {}
  void feed(InputSink& sink) override {
    const uint64_t n = idle_steps();
    if (n > seat_at_.size() || seat_at_[n - 1] != seat_) return sink.take(InputEvent::key(other_));
    for (const RecordedLine& l : r_.lines)
      if (l.kind == RecordedLine::EVENT && l.step == n) sink.take(l.event);
  }

 private:
  const Recording& r_;
  const std::vector<int>& seat_at_;
  int seat_;
  int other_;
};

std::string batch_text(const Batch& b) {
  net::Batch m;
  m.seat = b.seat;
  m.upto = b.upto;
  for (const std::string& l : b.lines) m.events.push_back(l.substr(0, l.size() - 1));
  return net::encode(m);
}

struct Played {
  int status = -1;
  uint64_t hash = 0;
  std::vector<net::Message> sent;
  std::vector<net::Batch> batches;  // what the machine sent
  std::vector<net::Hash> hashes;
  std::vector<std::string> notices;
};

// Plays `r` as seat 2: the lines before `caught_up` as the room's recording so far, then seat
// 1's batches, released `every` polls one at a time; after the `desync_after`th of them (0:
// never) the server finds the machine out of step and answers its rejoin with the recording.
// Out of its seat's steps its person keeps pressing `other`.
Played play_as_seat_two(const Recording& r, size_t caught_up, int every, const std::string& state,
                        int desync_after = 0, int other = 'Q') {
  const std::vector<int> seat_at = seats_by_step(r);
  const std::vector<Batch> all = batches_of(r, seat_at);
  std::vector<std::string> lines;
  for (size_t i = 0; i < caught_up; ++i) lines.push_back(line_text(r.lines[i]).substr(0, line_text(r.lines[i]).size() - 1));
  const uint64_t known = caught_up ? r.lines[caught_up - 1].step : 0;
  // Seat 1's batches, each once seat 2's turn before it is sent (seat 1 plays it after that).
  std::deque<const Batch*> later;
  for (const Batch& b : all)
    if (b.seat == 1 && b.upto > known) later.push_back(&b);

  reset_game();
  HeadlessBackend& hb = use_headless();
  Played p;
  std::deque<std::string> inbox;
  auto link = std::make_unique<MemoryLink>();
  link->inbox = &inbox;
  link->sent = &p.sent;
  int polls = 0, released = 0;
  uint64_t released_upto = known;
  link->on_send = [&](const net::Message& m) {
    if (!std::holds_alternative<net::Rejoin>(m)) return;
    net::Joined j;
    j.code = "ABCDEF";
    j.seat = 2;
    j.secret = std::string(32, 'a');
    j.header = header_text(r.header);
    for (const RecordedLine& l : r.lines)
      if (l.step <= released_upto) j.lines.push_back(line_text(l).substr(0, line_text(l).size() - 1));
    j.seats = {{1, "Ann", "here"}, {2, "Bo", "here"}};
    inbox.push_back(net::encode(j));
  };
  link->on_poll = [&] {
    if (!hb.notice_text.empty() && (p.notices.empty() || p.notices.back() != hb.notice_text))
      p.notices.push_back(hb.notice_text);
    // The server has a batch of seat 1 once it has every step before it.
    uint64_t has = released_upto;
    for (const net::Message& m : p.sent)
      if (auto* b = std::get_if<net::Batch>(&m)) has = std::max(has, b->upto);
    if (!later.empty() && has + 1 >= later.front()->first && ++polls % every == 0) {
      inbox.push_back(batch_text(*later.front()));
      released_upto = later.front()->upto;
      later.pop_front();
      if (++released == desync_after) {
        net::Desync d;
        d.round = 1;
        d.expected = std::string(16, '0');
        inbox.push_back(net::encode(d));
      }
    }
  };
  // A person at the machine (a script would wait for its turn instead).
  RecordedPerson person(r, seat_at, 2, other);
  hb.person_source = &person;
  set_input_source(&person);
  OnlinePlace place;
  place.code = "ABCDEF";
  place.seat = 2;
  place.secret = std::string(32, 'a');
  place.seats = {{1, "Ann", state}, {2, "Bo", "here"}};
  LaunchOptions here, o;
  std::string error;
  EXPECT_TRUE(recording_launch(r.header.options, r.header.args, here, o, error)) << error;
  p.status = play_online_game(std::move(link), place, r.header, lines, 0, o, false);
  p.hash = state_hash(dump_state());
  set_input_source(nullptr);
  for (const net::Message& m : p.sent)
    if (auto* b = std::get_if<net::Batch>(&m)) p.batches.push_back(*b);
    else if (auto* h = std::get_if<net::Hash>(&m)) p.hashes.push_back(*h);
  return p;
}

// Seat 2's machine plays the recorded game: it takes seat 1's batches where the game listens to
// seat 1 and nothing of its own person there, sends its own events in batches that end where its
// charge ends, a hash at every round, and ends in the recorded state. Caught up from the room's
// recording, or with seat 1's batches coming late (the machine waits, and says for whom).
TEST(OnlineSource, PlaysTheSecondSeatOfARecordedGame) {
  const Recording r = load("duel_to_victory");
  const std::vector<int> seat_at = seats_by_step(r);
  const std::vector<Batch> all = batches_of(r, seat_at);
  const struct {
    const char* what;
    size_t caught_up;
    int every;
    std::string state, notice;
    int desync_after = 0;
    int other = 'Q';  // what the person presses out of its turn (Q, quit, changes nothing)
    size_t hand_overs = 0;
  } cases[] = {
      {"from the start (whose turn is told without a wait too)", 0, 1, "here", "Waiting for Ann"},
      {"waiting", 0, 40, "here", "Waiting for Ann"},
      {"waiting for one gone", 0, 40, "gone", "Ann has gone; waiting (code ABCDEF)\nC: computer plays\nAnn"},
      // C at every step asks the server once; the game goes on as it relays.
      {"one gone, handed over with C", 0, 40, "gone", "Ann has gone; the computer\ntakes the seat",
       0, 'c', 1},
      {"caught up half-way", r.lines.size() / 2, 1, "here", ""},
      {"out of step, caught up again", 0, 1, "here", "", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Played p = play_as_seat_two(r, c.caught_up, c.every, c.state, c.desync_after, c.other);
    size_t hand_overs = 0;
    for (const net::Message& m : p.sent)
      if (auto* t = std::get_if<net::SeatTo>(&m)) {
        ++hand_overs;
        EXPECT_EQ(t->seat, 1);
        EXPECT_EQ(t->to, "adept");
      }
    EXPECT_EQ(hand_overs, c.hand_overs);
    const RecordedLine& end = r.lines.back();
    EXPECT_EQ(p.status, end.number);
    EXPECT_EQ(hash_text(p.hash), hash_text(end.hash));
    const uint64_t known = c.caught_up ? r.lines[c.caught_up - 1].step : 0;
    std::vector<std::string> want, got;
    std::vector<uint64_t> charge_ends, uptos;
    for (const Batch& b : all) {
      if (b.seat != 2 || b.upto <= known) continue;
      for (const std::string& l : b.lines) want.push_back(l.substr(0, l.size() - 1));
      if (b.upto < seat_at.size() && seat_at[b.upto] != 2) charge_ends.push_back(b.upto);
    }
    for (const net::Batch& b : p.batches) {
      EXPECT_EQ(b.seat, 2);
      if (!uptos.empty()) {
        EXPECT_GE(b.upto, uptos.back());
      }
      uptos.push_back(b.upto);
      got.insert(got.end(), b.events.begin(), b.events.end());
    }
    EXPECT_EQ(got, want);
    for (uint64_t e : charge_ends)
      EXPECT_NE(std::find(uptos.begin(), uptos.end(), e), uptos.end()) << "no batch up to " << e;
    std::vector<std::string> rounds, hashes;
    for (const RecordedLine& l : r.lines)
      if (l.kind == RecordedLine::ROUND) rounds.push_back(std::to_string(l.number) + " " + hash_text(l.hash));
    for (const net::Hash& h : p.hashes) hashes.push_back(std::to_string(h.round) + " " + h.hash);
    // Caught up again, it tells the rounds from the start once more.
    if (c.desync_after) hashes.erase(hashes.begin(), hashes.end() - std::ptrdiff_t(rounds.size()));
    EXPECT_EQ(hashes, rounds);
    if (c.notice.empty()) continue;
    EXPECT_NE(std::find(p.notices.begin(), p.notices.end(), c.notice), p.notices.end())
        << (p.notices.empty() ? "no notice" : p.notices.back());
  }
}

}  // namespace
}  // namespace vonde
