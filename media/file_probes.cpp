#include "media/file_probes.h"

#include "engine/engine_errors.h"
#include "media/song_list.h"
#include "media/track_file_source.h"
#include "platform/ascii_case.h"
#include "platform/positional_read.h"

namespace media {

bool IsPartialDownloadOf(const std::string& path, const std::string* locator) {
  CTrackFileSource reader(nullptr);
  const int result = reader.Open(path, 0);
  if (result != engine::kEngineOk && result != kErrTrackPartial) return false;
  std::string text;
  reader.GetResumeInfo(&text, nullptr, nullptr, nullptr);
  if (text.empty()) return false;
  return locator == nullptr || platform::EqualsIgnoringAsciiCase(text, *locator);
}

namespace {

// False when the file's first bytes show it is no list, so that a finished download of a
// hundred megabytes is told from a list by a read of a few bytes. A file that cannot be opened
// here (a missing one, which a load creates) is left to the load to decide.
bool MayBeSongList(const std::string& path) {
  const int fd = platform::OpenRegularFileForReading(path);
  if (fd < 0) return true;
  uint8_t head[CSongList::kMagicEnd];
  size_t held = 0;
  while (held < sizeof head) {
    const long got = platform::ReadAt(fd, held, head + held, sizeof head - held);
    if (got <= 0) break;
    held += static_cast<size_t>(got);
  }
  platform::CloseDescriptor(fd);
  return CSongList::MayLoadFrom(head, held);
}

}  // namespace

int ClassifyFile(const std::string& path) {
  CSongList list;
  if (MayBeSongList(path) && list.Load(path) == 0) return kFileSongList;
  return IsPartialDownloadOf(path) ? kFilePartialDownload : kFileOther;
}

}  // namespace media
