#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/window_speaker.h"

namespace vonde {
namespace {

constexpr int RATE = 48000;  // 48 samples a millisecond
constexpr int16_t AMP = 5000;

// A stream with no latency, first filled at game time 0, so that sample i is game time i / 48 ms.
struct Stream {
  SpeakerWave wave{RATE, 0, AMP};
  double now = 0;
  std::vector<int16_t> fill(int n) {
    std::vector<int16_t> out(n, 1234);
    wave.fill(out.data(), n, now);
    now += n * 1000.0 / RATE;
    return out;
  }
};

int first_negative(const std::vector<int16_t>& s, int from) {
  for (int i = from; i < int(s.size()); ++i)
    if (s[i] < 0) return i;
  return -1;
}

TEST(SpeakerWave, StartsAndStopsOnTheSample) {
  Stream st;
  st.wave.change(0, 1000);  // a period of 48 samples
  st.wave.change(10, 0);    // stop after 10 ms: 480 samples
  std::vector<int16_t> s = st.fill(960);
  for (int i = 0; i < 480; ++i) ASSERT_EQ(s[i], (i % 48) < 24 ? AMP : -AMP) << "sample " << i;
  for (int i = 480; i < 960; ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
}

TEST(SpeakerWave, ChangesWaitForTheirBuffer) {
  Stream st;
  std::vector<int16_t> quiet = st.fill(480);  // 0 .. 10 ms: nothing asked yet
  for (int16_t v : quiet) ASSERT_EQ(v, 0);
  st.wave.change(5, 1000);  // already past when the next buffer is made: it starts at once
  st.wave.change(15, 0);    // inside the next buffer
  st.wave.change(25, 2000); // the one after
  std::vector<int16_t> s = st.fill(480);  // 10 .. 20 ms
  for (int i = 0; i < 240; ++i) ASSERT_NE(s[i], 0) << i;
  for (int i = 240; i < 480; ++i) ASSERT_EQ(s[i], 0) << i;
  std::vector<int16_t> t = st.fill(480);  // 20 .. 30 ms
  EXPECT_EQ(t[239], 0);
  EXPECT_EQ(t[240], AMP);
}

TEST(SpeakerWave, PhaseRunsOnAcrossAChange) {
  Stream st;
  st.wave.change(0, 1000);
  st.wave.change(0.25, 2000);  // a quarter period in, at sample 12, still in the high half
  std::vector<int16_t> s = st.fill(96);
  // Carrying on from phase 1/4 at 1/24 of a period a sample, the wave drops at sample 18;
  // restarting the period at the change would hold it high until sample 24.
  EXPECT_EQ(first_negative(s, 0), 18);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(s[i], AMP) << i;
}

TEST(SpeakerWave, HighTonesStayInRange) {
  Stream st;
  st.wave.change(0, 30000);  // above half the sample rate
  std::vector<int16_t> s = st.fill(4800);
  long sum = 0;
  for (int16_t v : s) {
    ASSERT_LE(std::abs(v), AMP);
    sum += v;
  }
  EXPECT_LT(std::abs(sum / long(s.size())), AMP / 10);
}

TEST(SpeakerWave, FollowsTheGameClockLoosely) {
  SpeakerWave w(RATE, 0, AMP);
  std::vector<int16_t> buf(480);
  w.fill(buf.data(), 480, 100);  // placed at the first buffer
  EXPECT_DOUBLE_EQ(w.stream_ms(), 110);
  // Called 5 ms late: jitter, the stream keeps its own clock.
  w.fill(buf.data(), 480, 115);
  EXPECT_DOUBLE_EQ(w.stream_ms(), 120);
  // 20 ms late (a device running slow): part of what lies beyond the band is taken up.
  w.fill(buf.data(), 480, 140);
  EXPECT_GT(w.stream_ms(), 130);
  EXPECT_LT(w.stream_ms(), 131);
  // Far off (a stalled device): placed again.
  w.fill(buf.data(), 480, 1000);
  EXPECT_DOUBLE_EQ(w.stream_ms(), 1010);
}

}  // namespace
}  // namespace vonde
