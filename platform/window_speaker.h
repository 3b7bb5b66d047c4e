// The speaker as a square wave: tone changes stamped with the game's clock, turned into samples
// by the audio thread. Free of SDL, so that the timing and the wave can be tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vonde {

class SpeakerWave {
 public:
  // rate: samples per second; latency_ms: how far behind the game's clock the stream plays,
  // at least one buffer so that every change is known before its samples are made.
  SpeakerWave(int rate, double latency_ms, int16_t amplitude);

  // Game thread: the tone becomes hz (0 silence) at game time t_ms.
  void change(double t_ms, unsigned hz);

  // Audio thread: the next n samples, called at game time now_ms.
  void fill(int16_t* out, int n, double now_ms);

  // The game time of the next sample to be made (for tests).
  double stream_ms() const { return stream_ms_; }

 private:
  static constexpr std::size_t MAX_QUEUED = 4096;  // a stalled device must not make it grow for ever

  struct Change {
    double t_ms;
    unsigned hz;
  };
  std::mutex mutex_;
  std::deque<Change> queue_;
  const int rate_;
  const double latency_ms_;
  const int16_t amplitude_;
  bool anchored_ = false;
  double stream_ms_ = 0;
  unsigned hz_ = 0;
  double phase_ = 0;  // 0..1 through one period; kept across changes so that they do not click
};

}  // namespace vonde
