// The input is a whole track file. The reader either refuses it or answers every question about
// it, chooses song files of each kind, seeks and pushes at most its data length into a ring.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "media/track_file_source.h"

namespace {

const std::string& InputPath() {
  static const std::string path = "/tmp/tavoro_track_fuzz_" + std::to_string(getpid()) + ".qv1";
  return path;
}

size_t Drain(media::CTrackFileSource& reader) {
  engine::CRingBuffer ring(1 << 15, &reader, nullptr);
  reader.ConnectOutput(&ring);
  size_t total = 0;
  if (reader.Prepare() == 0) {
    while (total < (1u << 22)) {
      const size_t n = ring.GetContiguousReadable();
      if (n == 0 || ring.ReserveRead(n) == nullptr) break;
      ring.CommitRead(n);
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

  media::CTrackFileSource reader(nullptr);
  const int result = reader.Open(InputPath(), 0);
  char text[64];
  for (const media::TrackText& t : reader.GetTexts()) reader.GetTextItem(t.key, text, sizeof text);
  uint8_t picture[256];
  reader.GetBlob(1, picture, sizeof picture);
  reader.GetBlob(2, nullptr, 0);
  std::string resume;
  reader.GetResumeInfo(&resume, nullptr, nullptr, nullptr);
  if (result != 0) return 0;
  const int count = reader.GetSongFileCount();
  for (int i = 0; i < count; ++i) {
    engine::CMediaFormat format;
    if (reader.GetSongFileInfo(i, &format) != 0) abort();
    reader.ReadSeekTable(i);
  }
  for (int kind = 0; kind < 4 && count > 0; ++kind) {
    if (reader.SelectBestSongFile(kind) != 0) continue;
    const size_t pushed = Drain(reader);
    if (pushed > static_cast<size_t>(reader.GetDataLength())) abort();
    reader.SeekTo(static_cast<uint32_t>(reader.GetDuration() / 2));
    Drain(reader);
    int content = 0;
    reader.GetContentType(&content);
    const uint8_t* config = nullptr;
    size_t length = 0;
    reader.GetCodecConfig(&config, &length);
  }
  reader.Close();
  return 0;
}
