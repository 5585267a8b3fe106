// CSongList's local entries: the fields of a file on disk.
#include "foundation/file_or_url.h"
#include "foundation/user_texts.h"
#include "media/song_list.h"
#include "media/song_list_file_texts.h"

namespace media {

void CSongList::AppendMissingFileFields(const std::string& path, std::string& text) const {
  AppendEntryField(text, path);
  AppendEntryField(text, foundation::LoadUserText(foundation::kIdsMissingFile));
  AppendEntryField(text, "Artist Unknown");
  AppendEntryField(text, "Album Unknown");
  AppendEntryNumber(text, 0);
  AppendEntryField(text, "Genre Unknown");
  AppendEntryField(text, "stream");
  AppendVersionField(text, m_version, kVolumeNameUnknown, kEmptyExtra);
}

int CSongList::BuildEntryFromFile(const std::string& path, std::string& text) const {
  // The file is read first: a file that reads exists, and only one that does not read is asked
  // whether it is there at all (a probe of many files costs one open each).
  LocalFileTexts texts;
  if (!ReadLocalFileTexts(path, m_version, texts)) {
    if (foundation::FileOrUrlExists(path)) return 0;
    AppendMissingFileFields(path, text);
    text += "0|";
    return 1;
  }
  AppendReadFileFields(path, texts, text);
  return 1;
}

int CSongList::BuildEntryFromReadableFile(const std::string& path, std::string& text) const {
  LocalFileTexts texts;
  if (!ReadLocalFileTexts(path, m_version, texts)) return 0;
  AppendReadFileFields(path, texts, text);
  return 1;
}

void CSongList::AppendReadFileFields(const std::string& path, const LocalFileTexts& texts, std::string& text) const {
  AppendEntryField(text, path);
  AppendEntryField(text, texts.title);
  AppendEntryField(text, texts.artist);
  AppendEntryField(text, texts.album);
  AppendEntryNumber(text, texts.durationMs);
  AppendEntryField(text, texts.genre);
  AppendEntryField(text, "stream");
  AppendVersionField(text, m_version, texts.volumeName, texts.extra);
  text += "0|";
}

}  // namespace media
