#pragma once
// The figures of the download progress dialog: the rate is smoothed over the ticks (eight times
// the rate in bytes per second is kept), and from it the time remaining. Figures are 64-bit, so
// that a resumed download counts only its new bytes and no product passes 32 bits.
#include <cstdint>
#include <string>

namespace app {

class DownloadProgressMeter {
 public:
  static constexpr uint32_t kMaxSecondsShown = 86400;

  // bytesAtStart: what the file held when the dialog opened; nowMs: the time now.
  void Start(uint64_t bytesAtStart, uint32_t nowMs);

  // One tick with the percent, bytes written and expected total the download reports. Returns
  // the dialog's text, with received and remaining as the labels.
  std::string Tick(int percent, uint64_t written, uint64_t total, uint32_t nowMs, const std::string& received,
                   const std::string& remaining);

  // The smoothed value: eight times the rate in bytes per second, at least 8.
  uint64_t Smoothed() const { return m_smoothed; }
  void SetSmoothed(uint64_t value) { m_smoothed = value < 8 ? 8 : value; }
  uint32_t SecondsRemaining() const { return m_seconds; }

 private:
  uint64_t m_bytesAtStart = 0;
  uint32_t m_startMs = 0;
  uint64_t m_smoothed = 8;
  uint32_t m_seconds = 0;
};

}  // namespace app
