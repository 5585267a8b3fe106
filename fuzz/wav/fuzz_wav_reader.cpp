// The input is a whole WAV file. The reader either refuses it or describes it consistently and
// pushes exactly its data length into a ring, from the start and from a seek position.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "media/wav_reader.h"

namespace {

const std::string& InputPath() {
  static const std::string path = "/tmp/tavoro_wav_fuzz_" + std::to_string(getpid()) + ".wav";
  return path;
}

// Bytes the reader pushes from its start position until end of data.
size_t Drain(media::CWavReader& reader) {
  engine::CRingBuffer ring(1 << 16, &reader, nullptr);
  reader.ConnectOutput(&ring);
  size_t total = 0;
  if (reader.Prepare() == 0) {
    for (;;) {
      const size_t n = ring.GetContiguousReadable();
      if (n == 0) break;
      if (ring.ReserveRead(n) == nullptr) break;
      ring.CommitRead(n);  // the reader pumps again from inside the commit
      total += n;
    }
  }
  reader.Stop();
  reader.ClearOutput();
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;

  media::CWavReader reader(nullptr);
  if (reader.Open(InputPath(), 0) != 0) return 0;
  const media::WaveFormatRecord& format = reader.GetFormatBlock();
  if (format.channels == 0 || format.samplesPerSec == 0 || format.blockAlign == 0) std::abort();
  if (reader.GetDataOffset() + static_cast<uint64_t>(reader.GetDataLength()) > size) std::abort();
  engine::CMediaFormat info;
  reader.GetSongFileInfo(0, &info);
  reader.GetDuration();
  if (Drain(reader) != static_cast<size_t>(reader.GetDataLength())) std::abort();
  reader.SeekTo(static_cast<uint32_t>(size) * 7);
  Drain(reader);
  return 0;
}
