#pragma once
// What a wave stream needs of a sound device. Opened before the stream's playback thread starts,
// then called only from that thread, except Delay and LastError, which a caller asking the
// position or the failure may call between two calls of the thread, serialised by the stream's
// lock; WaitForRoom runs without that lock, so that such a caller does not wait for it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/wave_out.h"

namespace platform {

class WaveOutBackend {
 public:
  // PeriodFrames of a device that takes whatever it is handed.
  static constexpr size_t kWholeBuffer = ~size_t{0};
  // The slice of a device that names no period of its own.
  static constexpr uint32_t kSliceMs = 20;

  virtual ~WaveOutBackend() = default;
  virtual WaveResult Open(const WaveFormat& format) = 0;
  // Hands over up to `frames` frames without waiting for room. Returns the frames taken (0 when
  // the device had no room) or -1 when the device failed.
  virtual long Play(const uint8_t* data, size_t frames) = 0;
  // Waits at most about a tenth of a second for the device to have room, or for a state the next
  // Play reports. May run while another thread asks Delay.
  virtual void WaitForRoom() {}
  virtual void Pause() {}
  virtual void Resume() {}
  // Forgets what was handed over but not played yet.
  virtual void Drop() {}
  // Frames handed over and not yet heard.
  virtual uint64_t Delay() { return 0; }
  // The most frames one Play is handed: a device that paces itself by resting (RestMs) takes a
  // whole buffer at once; the others a slice of kSliceMs.
  virtual size_t PeriodFrames() const { return 0; }
  // How long the stream's thread should rest before it hands more or counts a buffer done: a
  // device that blocks in Play itself says 0.
  virtual uint32_t RestMs() { return 0; }
  virtual void Close() = 0;
  const std::string& LastError() const { return m_lastError; }

 protected:
  std::string m_lastError;
};

std::unique_ptr<WaveOutBackend> MakeAlsaBackend(const std::string& pcmName);
std::unique_ptr<WaveOutBackend> MakeNullBackend();
std::unique_ptr<WaveOutBackend> MakeWavFileBackend(const std::string& path);

}  // namespace platform
