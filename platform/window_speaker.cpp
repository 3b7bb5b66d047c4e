#include "platform/window_speaker.h"

#include <cmath>
#include <cstddef>

namespace vonde {

namespace {

// Integral of the unit square wave (+1 for the first half period, -1 for the second) from 0 to
// p periods. Averaging the wave over each sample's span keeps high tones from aliasing badly.
double square_integral(double p) {
  double f = p - std::floor(p);
  return f < 0.5 ? f : 1.0 - f;
}

// The stream's own sample count is its clock, so tones last exactly as long as the game asked.
// It is held to the game's clock only loosely: an offset within BAND_MS is the device's timing
// jitter and left alone; beyond it (a device clock running fast or slow) the excess is taken up
// a little per buffer; beyond JUMP_MS (a stalled device) the stream is placed again at once.
constexpr double BAND_MS = 8;
constexpr double JUMP_MS = 60;
constexpr double SLEW = 1.0 / 16;

}  // namespace

SpeakerWave::SpeakerWave(int rate, double latency_ms, int16_t amplitude)
    : rate_(rate), latency_ms_(latency_ms), amplitude_(amplitude) {}

void SpeakerWave::change(double t_ms, unsigned hz) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.size() >= MAX_QUEUED) queue_.pop_front();
  queue_.push_back({t_ms, hz});
}

void SpeakerWave::fill(int16_t* out, int n, double now_ms) {
  const double target = now_ms - latency_ms_;
  if (!anchored_ || std::fabs(target - stream_ms_) > JUMP_MS) {
    stream_ms_ = target;
    anchored_ = true;
  } else if (target - stream_ms_ > BAND_MS) {
    stream_ms_ += (target - stream_ms_ - BAND_MS) * SLEW;
  } else if (stream_ms_ - target > BAND_MS) {
    stream_ms_ -= (stream_ms_ - target - BAND_MS) * SLEW;
  }
  const double ms_per_sample = 1000.0 / rate_;

  std::unique_lock<std::mutex> lock(mutex_);
  for (int i = 0; i < n; ++i) {
    const double t = stream_ms_ + i * ms_per_sample;
    while (!queue_.empty() && queue_.front().t_ms <= t) {
      hz_ = queue_.front().hz;
      queue_.pop_front();
    }
    if (hz_ == 0) {
      out[i] = 0;
      continue;
    }
    const double step = double(hz_) / rate_;
    const double mean = (square_integral(phase_ + step) - square_integral(phase_)) / step;
    out[i] = int16_t(std::lround(mean * amplitude_));
    phase_ += step;
    phase_ -= std::floor(phase_);
  }
  lock.unlock();
  stream_ms_ += n * ms_per_sample;
}

}  // namespace vonde
