#pragma once
// CWavWriter: the file sink that stores PCM as a RIFF WAVE file with an 18-byte "fmt " chunk
// (46-byte header). The header is written with lengths 0 at Open and rewritten with the final
// lengths when the writer is closed.
//
// Threads: as the file sink: SetFormat, Open, Prepare, Stop and Close on the chain's thread while
// no data moves; the drain on the producer's thread.
#include <atomic>
#include <cstdint>

#include "engine/file_sink.h"
#include "media/wave_format.h"

namespace engine {
class CMediaFormat;
}

namespace media {

class CWavWriter : public engine::CFileSink {
 public:
  static constexpr uint32_t kHeaderSize = 46;

  explicit CWavWriter(engine::CMediaObject* owner) : CFileSink(owner) {}
  ~CWavWriter() override;

  // PCM of the format's rate, channels and bytes per sample; 0.
  int SetFormat(const engine::CMediaFormat& format);
  const WaveFormatRecord& GetFormat() const { return m_format; }

  // Restarts writing at the data offset; a running writer that was paused goes on draining.
  int Prepare() override;
  int Start() override { return Prepare(); }
  // Stops draining until the next Start.
  int Pause() override;
  int Stop() override;
  // Written time in ms.
  int GetTimePosition() override;
  void Drain() override;

  int OnOpened() override { return WriteHeader(); }
  int OnClosing() override { return WriteHeader(); }

 private:
  // The header at offset 0 with the current data length; leaves the file behind it.
  int WriteHeader();

  WaveFormatRecord m_format;
  std::atomic<bool> m_stop{false};
};

}  // namespace media
