#include <algorithm>
#include <chrono>

#include "platform/wave_out_backend.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Consumes audio at the pace a sound card would, without making a sound. It takes what it is
// handed at once and counts it heard as its time passes; the stream rests until then, so a
// whole buffer costs one wake and a pause or reset ends the rest at once.
class NullBackend : public WaveOutBackend {
 public:
  WaveResult Open(const WaveFormat& format) override {
    m_rate = format.samplesPerSec;
    m_heardAt = Clock::now();
    return kWaveOk;
  }
  long Play(const uint8_t*, size_t frames) override {
    if (m_rate == 0) return -1;
    if (m_paused) return 0;
    m_heardAt = std::max(m_heardAt, Clock::now()) + FramesToTime(frames);
    return static_cast<long>(frames);
  }
  size_t PeriodFrames() const override { return kWholeBuffer; }
  uint32_t RestMs() override {
    if (m_paused) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_heardAt - Clock::now()).count();
    return left > 0 ? static_cast<uint32_t>(left) : 0;
  }
  void Pause() override {
    if (m_paused) return;
    m_pausedLeft = std::max(Clock::duration::zero(), m_heardAt - Clock::now());
    m_paused = true;
  }
  void Resume() override {
    if (!m_paused) return;
    m_paused = false;
    m_heardAt = Clock::now() + m_pausedLeft;
  }
  void Drop() override {
    m_pausedLeft = Clock::duration::zero();
    m_heardAt = Clock::now();
  }
  uint64_t Delay() override {
    const Clock::duration left = m_paused ? m_pausedLeft : std::max(Clock::duration::zero(), m_heardAt - Clock::now());
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(left).count()) * m_rate / 1000000u;
  }
  void Close() override {}

 private:
  Clock::duration FramesToTime(size_t frames) const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(frames * 1000000ull / m_rate));
  }

  uint32_t m_rate = 0;
  Clock::time_point m_heardAt;           // when the last frame handed over has been heard
  Clock::duration m_pausedLeft{};        // while paused: what was still to be heard
  bool m_paused = false;
};

}  // namespace

std::unique_ptr<WaveOutBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace platform
