#include "engine/media_format.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "foundation/player_prefs.h"

namespace engine {

namespace {

std::atomic<const CPlayerPrefs*> g_settings{nullptr};

constexpr uint32_t kTradeoffLimitRates = 1;

uint32_t Saturate(uint64_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}

}  // namespace

void CMediaFormat::UseSettings(const CPlayerPrefs* settings) { g_settings = settings; }

void CMediaFormat::SetSampleRate(uint32_t rate) {
  m_requestedRate = rate;
  const CPlayerPrefs* settings = g_settings.load();
  int tradeoff = settings ? settings->GetPerformanceTradeoff() : static_cast<int>(kTradeoffLimitRates);
  if (tradeoff == static_cast<int>(kTradeoffLimitRates))
    m_sampleRate = rate > 22050 ? 44100 : 22050;
  else
    m_sampleRate = rate;
}

void CMediaFormat::Clear() {
  m_sampleRate = 0;
  m_channels = 0;
  m_bytesPerSample = 0;
  m_requestedRate = 0;
}

// Both products fit in 64 bits for any 32-bit operands, so the results are exact.
uint32_t MulDiv1000(uint32_t a, uint32_t b) { return Saturate(uint64_t{a} * b / 1000); }

uint64_t MillisecondsToWideBytes(uint32_t ms, uint32_t bytesPerSample, uint32_t rate, uint32_t channels) {
  const uint64_t frame = uint64_t{channels} * bytesPerSample;
  if (frame == 0) return 0;
  // ms × rate × frame needs up to 128 bits; so the result is exact for any arguments.
  const unsigned __int128 bytes = static_cast<unsigned __int128>(uint64_t{ms} * rate) * frame / 1000;
  const uint64_t limited = bytes > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                        : static_cast<uint64_t>(bytes);
  return limited - limited % frame;
}

uint32_t MillisecondsToBytes(uint32_t ms, uint32_t bytesPerSample, uint32_t rate, uint32_t channels) {
  const uint64_t frame = uint64_t{channels} * bytesPerSample;
  if (frame == 0) return 0;
  const uint64_t limited = std::min<uint64_t>(MillisecondsToWideBytes(ms, bytesPerSample, rate, channels),
                                              std::numeric_limits<uint32_t>::max());
  return static_cast<uint32_t>(limited - limited % frame);
}

}  // namespace engine
