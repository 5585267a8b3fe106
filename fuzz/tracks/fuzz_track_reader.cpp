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
#include "fuzz/support/file_source_fuzz.h"
#include "media/track_file_source.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::WriteInputFile("track", ".qv1", data, size);
  if (path.empty()) return 0;

  media::CTrackFileSource reader(nullptr);
  const int result = reader.Open(path, 0);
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
    const size_t pushed = fuzzsupport::Drain(reader, 1u << 22);
    if (pushed > static_cast<size_t>(reader.GetDataLength())) abort();
    reader.SeekTo(static_cast<uint32_t>(reader.GetDuration() / 2));
    fuzzsupport::Drain(reader, 1u << 22);
    int content = 0;
    reader.GetContentType(&content);
    const uint8_t* config = nullptr;
    size_t length = 0;
    reader.GetCodecConfig(&config, &length);
  }
  reader.Close();
  return 0;
}
