#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/wave_out_backend.h"
#include "platform/write_failure_signals.h"

namespace platform {
namespace {

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes what is played into a WAV file, as fast as it arrives; the sizes in the header are
// kept right after every write so that a file read while the stream is open is complete.
class WavFileBackend : public WaveOutBackend {
 public:
  explicit WavFileBackend(std::string path) : m_path(std::move(path)) {}
  ~WavFileBackend() override { Close(); }

  WaveResult Open(const WaveFormat& format) override {
    // Opened without waiting: a FIFO without a reader would hold the caller (the user-interface
    // thread) for as long as none comes. The sizes are written back into the header, so only a
    // regular file can hold the sound.
    platform::IgnoreFileSizeLimitSignal();
    const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      m_lastError = "cannot create " + m_path + ": " + (fd < 0 ? std::strerror(errno) : "not a regular file");
      if (fd >= 0) close(fd);
      return kWaveNoDriver;
    }
    const int flags = fcntl(fd, F_GETFL);
    m_file = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "wb");
    if (!m_file) {
      m_lastError = "cannot create " + m_path + ": " + std::strerror(errno);
      close(fd);
      return kWaveNoDriver;
    }
    m_blockAlign = format.blockAlign;
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutLe32(header + 16, 16);
    PutLe16(header + 20, format.formatTag);
    PutLe16(header + 22, format.channels);
    PutLe32(header + 24, format.samplesPerSec);
    PutLe32(header + 28, format.avgBytesPerSec);
    PutLe16(header + 32, format.blockAlign);
    PutLe16(header + 34, format.bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header || !PatchSizes()) {
      m_lastError = "cannot write " + m_path;
      return kWaveError;
    }
    return kWaveOk;
  }

  long Play(const uint8_t* data, size_t frames) override {
    if (!m_file) return -1;
    size_t bytes = frames * m_blockAlign;
    if (std::fwrite(data, 1, bytes, m_file) != bytes) {
      m_lastError = "cannot write " + m_path + ": " + std::strerror(errno);
      return -1;
    }
    m_dataBytes += bytes;
    if (!PatchSizes()) {
      m_lastError = "cannot write " + m_path + ": " + std::strerror(errno);
      return -1;
    }
    return static_cast<long>(frames);
  }

  void Close() override {
    if (!m_file) return;
    PatchSizes();
    std::fclose(m_file);
    m_file = nullptr;
  }

 private:
  bool PatchSizes() {
    uint8_t size[4];
    long end = std::ftell(m_file);
    // Past 4 GiB the sizes stay at their largest, as WAV writers do for a file longer than the
    // header can say.
    PutLe32(size, static_cast<uint32_t>(std::min<uint64_t>(36 + m_dataBytes, UINT32_MAX)));
    if (std::fseek(m_file, 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, m_file) != 4) return false;
    PutLe32(size, static_cast<uint32_t>(std::min<uint64_t>(m_dataBytes, UINT32_MAX)));
    if (std::fseek(m_file, 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, m_file) != 4) return false;
    return std::fseek(m_file, end, SEEK_SET) == 0 && std::fflush(m_file) == 0;
  }

  std::string m_path;
  std::FILE* m_file = nullptr;
  uint32_t m_blockAlign = 1;
  uint64_t m_dataBytes = 0;
};

}  // namespace

std::unique_ptr<WaveOutBackend> MakeWavFileBackend(const std::string& path) {
  return std::make_unique<WavFileBackend>(path);
}

}  // namespace platform
