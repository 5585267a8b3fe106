// The input is a whole file opened as an MP3 file. The source either refuses it or describes an
// audio range inside the file, behind any ID3v2 tags and in front of the trailers, with a seek
// table that rises from the range's start to its end; it pushes exactly the range from the start
// and never more from a seek point; its texts fit the buffers they are copied into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/media_format.h"
#include "fuzz/support/file_source_fuzz.h"
#include "media/mp3_file_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::WriteInputFile("mp3file", ".mp3", data, size);
  if (path.empty()) return 0;
  media::CMp3FileSource source(nullptr);
  if (source.Open(path, 0) != 0) return 0;

  const media::CMp3FileInfo& info = source.GetFileInfo();
  if (!info.found || info.firstFrameOffset < info.id3v2Bytes || info.firstFrameOffset > info.audioEnd ||
      info.audioEnd > size || info.lyrics3Bytes > size || info.endTagBytes > size)
    std::abort();
  const uint32_t length = static_cast<uint32_t>(source.GetDataLength());
  if (length != info.audioEnd - info.firstFrameOffset) std::abort();
  const auto& table = source.GetSeekTable();
  for (size_t i = 1; i < table.size(); ++i)
    if (table[i].offset < table[i - 1].offset || table[i].offset > info.audioEnd || table[i].timeMs < table[i - 1].timeMs)
      std::abort();
  if (!table.empty() && (table.front().offset != info.firstFrameOffset || table.back().timeMs != uint32_t(source.GetDuration())))
    std::abort();

  engine::CMediaFormat format;
  if (source.GetSongFileInfo(0, &format) != 0 || format.GetCodecType() != engine::kCodecMp3) std::abort();
  for (int key : {2, 5, 6, 7, 38}) {
    char buffer[8];
    const int n = source.GetTextItem(key, buffer, sizeof buffer);
    if (n >= 0 && (n >= static_cast<int>(sizeof buffer) || std::strlen(buffer) != static_cast<size_t>(n))) std::abort();
  }

  if (fuzzsupport::Drain(source) != length) std::abort();
  const uint32_t duration = static_cast<uint32_t>(source.GetDuration());
  for (uint32_t ms : {uint32_t{1}, duration / 2 + 137, duration + 5000}) {
    source.SeekTo(ms);
    if (source.GetStartPosition() > length || fuzzsupport::Drain(source) > length - source.GetStartPosition())
      std::abort();
  }
  source.Close();
  return 0;
}
