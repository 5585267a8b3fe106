/*
 * Computes the progress text. Bytes that are new since Start give a rate, which is folded into a
 * smoothed value kept at eight times that rate. The seconds left and the kb/s figure both come
 * from the smoothed value.
 */
#include "app/downloads/download_progress_meter.h"

#include <cstdio>

namespace app {

void DownloadProgressMeter::Start(uint64_t bytesAtStart, uint32_t nowMs) {
  m_bytesAtStart = bytesAtStart;
  m_startMs = nowMs;
  m_smoothed = 8;
  m_seconds = 0;
}

std::string DownloadProgressMeter::Tick(int percent, uint64_t written, uint64_t total, uint32_t nowMs,
                                        const std::string& received, const std::string& remaining) {
  const uint64_t fresh = written > m_bytesAtStart ? written - m_bytesAtStart : 0;
  // Until the first new byte arrives the wait for the server does not count as a slow rate.
  if (fresh == 0) m_startMs = nowMs;
  // Unsigned subtraction stays correct across a tick-count wrap; an elapsed time of zero becomes 1
  // so the division is defined.
  uint32_t elapsed = nowMs - m_startMs;
  if (elapsed == 0) elapsed = 1;
  const uint64_t rate = fresh * 1000 / elapsed;
  // s' = s + rate - s/8 settles at 8*rate; with s=8000 and rate=2000 it gives 8000+2000-1000=9000.
  const int64_t next = static_cast<int64_t>(m_smoothed) + static_cast<int64_t>(rate) - static_cast<int64_t>(m_smoothed / 8);
  m_smoothed = next < 8 ? 8 : static_cast<uint64_t>(next);

  const uint64_t left = written > total ? 0 : total - written;
  // m_smoothed/8 is at least 1; with 8000 bytes left and a smoothed value of 8000 this gives
  // 8000/1000 = 8 s.
  const uint64_t seconds = left / (m_smoothed / 8);
  m_seconds = seconds > kMaxSecondsShown ? kMaxSecondsShown : static_cast<uint32_t>(seconds);

  // smoothed/8*8 is bytes per second times eight, that is bits per second; 16000 shows as 16 kb/s.
  const double kbits = static_cast<double>(m_smoothed / 8 * 8) / 1000.0;
  char text[256];
  std::snprintf(text, sizeof text, "%s %3d%% of %5lluK at %6.0f kb/s\n%s %3u:%02u  Bytes Remaining: %5lluK",
                received.c_str(), percent, static_cast<unsigned long long>((total + 1023) / 1024), kbits,
                remaining.c_str(), m_seconds / 60, m_seconds % 60, static_cast<unsigned long long>(left / 1024));
  return text;
}

}  // namespace app
