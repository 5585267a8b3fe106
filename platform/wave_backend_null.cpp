#include <chrono>
#include <thread>

#include "platform/wave_out_backend.h"

namespace platform {
namespace {

// Consumes audio at the pace a sound card would, without making a sound.
class NullBackend : public WaveOutBackend {
 public:
  WaveResult Open(const WaveFormat& format) override {
    m_rate = format.samplesPerSec;
    return kWaveOk;
  }
  long Play(const uint8_t*, size_t frames) override {
    if (m_rate == 0) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(frames * 1000000ull / m_rate));
    return static_cast<long>(frames);
  }
  void Close() override {}

 private:
  uint32_t m_rate = 0;
};

}  // namespace

std::unique_ptr<WaveOutBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace platform
