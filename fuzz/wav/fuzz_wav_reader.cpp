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
#include "fuzz/support/file_source_fuzz.h"
#include "media/wav_reader.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::WriteInputFile("wav", ".wav", data, size);
  if (path.empty()) return 0;

  media::CWavReader reader(nullptr);
  if (reader.Open(path, 0) != 0) return 0;
  const media::WaveFormatRecord& format = reader.GetFormatBlock();
  if (format.channels == 0 || format.samplesPerSec == 0 || format.blockAlign == 0) std::abort();
  if (reader.GetDataOffset() + static_cast<uint64_t>(reader.GetDataLength()) > size) std::abort();
  engine::CMediaFormat info;
  reader.GetSongFileInfo(0, &info);
  reader.GetDuration();
  if (fuzzsupport::Drain(reader) != static_cast<size_t>(reader.GetDataLength())) std::abort();
  reader.SeekTo(static_cast<uint32_t>(size) * 7);
  fuzzsupport::Drain(reader);
  return 0;
}
