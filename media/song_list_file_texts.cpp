/*
 * Fills a LocalFileTexts from a local track. A reader made for the path's kind opens the file and
 * is held to regular files, and the best song file is selected before any text is read. Each
 * missing text takes a user text, or a built-in English one when that user text is empty. The
 * volume label is looked up only for version-4 lists and the extra item only for version-5 lists,
 * so other versions leave those strings as they were.
 */
#include "media/song_list_file_texts.h"

#include <cstring>
#include <memory>

#include "engine/engine_errors.h"
#include "engine/file_source.h"
#include "engine/media_kinds.h"
#include "foundation/user_texts.h"
#include "media/local_file_reader.h"
#include "media/song_list_entry.h"
#include "media/track_file_source.h"
#include "media/wav_reader.h"
#include "platform/file_system.h"

namespace media {
namespace {

// Text items of a track's texts that an entry shows.
using engine::kItemAlbum;
using engine::kItemArtist;
using engine::kItemGenre;
using engine::kItemTitle;
constexpr int kItemExtra = engine::kItemListExtra;
constexpr size_t kItemBufferSize = 64;

// The last byte is forced to NUL, so a reader that fills the whole buffer still gives at most 63
// bytes; an empty result takes the fallback.
std::string TextItem(engine::CFileSource& reader, int key, std::string_view fallback) {
  char buffer[kItemBufferSize] = {};
  reader.GetTextItem(key, buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  return buffer[0] != '\0' ? std::string(buffer) : std::string(fallback);
}

std::string UserTextOr(unsigned id, const char* fallback) {
  std::string text = foundation::LoadUserText(id);
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace

bool ReadLocalFileTexts(const std::string& path, int listVersion, LocalFileTexts& texts) {
  std::unique_ptr<engine::CFileSource> reader = MakeLocalFileReader(LocalFileKindOf(path));
  // A track named in a list may be anything in the user's folders: a FIFO would keep the open
  // waiting for a writer.
  reader->SetRegularFilesOnly(true);
  const int opened = reader->Open(path, 0);
  // A partially available track still counts as opened, so its texts are read like a whole one's.
  if (opened != engine::kEngineOk && opened != kErrTrackPartial) {
    reader->Close();
    return false;
  }
  reader->SelectBestSongFile(engine::kSongFileEntireOrClip);
  texts.title = TextItem(*reader, kItemTitle, UserTextOr(foundation::kIdsTitleUnknown, "Title Unknown"));
  texts.artist = TextItem(*reader, kItemArtist, UserTextOr(foundation::kIdsArtistUnknown, "Artist Unknown"));
  texts.album = TextItem(*reader, kItemAlbum, UserTextOr(foundation::kIdsAlbumUnknown, "Album Unknown"));
  texts.durationMs = reader->GetDuration();
  texts.genre = TextItem(*reader, kItemGenre, UserTextOr(foundation::kIdsGenreUnknown, "Genre Unknown"));
  if (listVersion == 4) {
    const std::string label = platform::GetVolumeLabel(path);
    texts.volumeName = label.empty() ? std::string(kVolumeNameUnknown) : label;
  }
  if (listVersion == 5) texts.extra = TextItem(*reader, kItemExtra, kEmptyExtra);
  reader->Close();
  return true;
}

}  // namespace media
