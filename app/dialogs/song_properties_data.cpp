/*
 * Gathers what the song properties pages show, either from a song-list record backed by a local
 * file or from a live streaming media node. ReadTrackRecord fills a fixed-size record from the
 * file's text items, with the "unknown" texts as fallbacks. GatherFromRecord reopens the file with
 * mark checking to add album art, the format and any Sealtone texts and certificates, which take
 * precedence over the record's texts. DescribeFormat turns the format into the rate and channel
 * lines.
 */
#include "app/dialogs/song_properties_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/file_source.h"
#include "engine/media_kinds.h"
#include "engine/media_node.h"
#include "foundation/file_or_url.h"
#include "foundation/user_texts.h"
#include "media/local_file_reader.h"
#include "media/sealtone_record.h"
#include "media/track_file_source.h"

namespace app {

namespace {

using engine::kItemAlbum;
using engine::kItemArtist;
using engine::kItemTitle;
constexpr int kBlobAlbumArt = 1;
constexpr int kOpenCheckingMarks = 1;
constexpr int kOpenPlain = 0;
constexpr size_t kTextRoom = 64;
constexpr char kStreamingTrack[] = "Streaming track";

std::unique_ptr<engine::CFileSource> ReaderFor(const std::string& path) {
  return media::MakeLocalFileReader(media::LocalFileKindOf(path));
}

template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  // Truncates to fit and always terminates; for example, with N of 4, "abcdef" becomes "abc".
  const size_t n = std::min(N - 1, text.size());
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at N, so a field filled to the brim without a terminator still gives at most N
  // characters.
  return std::string(field, strnlen(field, N));
}

// A text item read into a buffer of the design's size; empty when absent.
template <typename Source>
std::string TextItem(Source& source, int key) {
  char buffer[kTextRoom] = {};
  // A return of zero or less counts as absent.
  if (source.GetTextItem(key, buffer, sizeof buffer) <= 0) return {};
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// Blob 1 when it has a sane size and reads whole; empty otherwise.
template <typename Source>
std::vector<uint8_t> AlbumArt(Source& source) {
  // The first call, with no buffer, asks only for the size.
  const int size = source.GetBlob(kBlobAlbumArt, nullptr, 0);
  if (size <= 0 || static_cast<size_t>(size) > kLargestAlbumArt) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // The second call must return 0; anything else discards the whole blob.
  if (source.GetBlob(kBlobAlbumArt, bytes.data(), bytes.size()) != 0) return {};
  return bytes;
}

void CopySealtone(const media::CSealtoneRecord& record, SongProperties& shown) {
  shown.hasRecord = true;
  for (int field = 0; field < media::kSealtoneTextCount; ++field)
    if (const char* text = record.GetText(field)) shown.sealTexts[field] = text;
  for (int i = 0; i < record.GetCertCount(); ++i) {
    const media::CSealtoneCertItem* item = record.GetCert(i);
    if (!item) continue;
    SealtoneCertCopy copy;
    const media::CSealtoneCertChain& chain = item->GetChain();
    for (int c = 0; c < chain.GetCertCount(); ++c) {
      const char* name = chain.GetCertName(c);
      // A null name is stored as an empty string, so the certificate still keeps its place in the
      // chain.
      copy.certificates.emplace_back(name ? name : "", chain.GetCertValue(c));
    }
    for (int flag = 0; flag < media::kSealtoneFlagCount; ++flag) copy.validated[flag] = item->IsValidated(flag);
    shown.certificates.push_back(std::move(copy));
  }
}

}  // namespace

std::string SongSummary(const std::string& title, int32_t durationMs) {
  // Negative durations clamp to 0, and integer division drops the milliseconds; for example,
  // 185999 ms is 185 s and shows as "03:05".
  const int32_t seconds = std::max<int32_t>(durationMs, 0) / 1000;
  // Only the numbers go through the buffer: the title is whole, however long, for the label to
  // shorten where a character ends.
  char time[16];
  // Minutes past 99 print in full, so 6000 s gives "100:00", which still fits the buffer.
  std::snprintf(time, sizeof time, "%2.2d:%2.2d", seconds / 60, seconds % 60);
  return title + " (" + time + ")";
}

void DescribeFormat(engine::CMediaFormat format, SongProperties& shown) {
  // Codec types come in pairs with the same name; 0, 1 and any unknown type show as PCM.
  switch (format.GetCodecType()) {
    case 2:
    case 3: shown.compression = "AC-3 (Dolby Digital)"; break;
    case 4:
    case 5: shown.compression = "AAC (MPEG-2 Advanced Audio Coding)"; break;
    case 6:
    case 7: shown.compression = "MP3 (MPEG-1 and 2 Layer 3)"; break;
    default: shown.compression = "PCM Samples";
  }
  // The format is a by-value copy, so UseRequestedRate changes only this copy and never the
  // caller's format.
  if (format.GetCodecType() <= 1) format.UseRequestedRate();
  shown.encodedRate = std::to_string(format.GetRequestedRate()) + " samples per second";
  shown.playbackRate = std::to_string(format.GetSampleRate()) + " samples per second";
  shown.dataRate = std::to_string(format.GetBitrate()) + " kilobits per second";
  // Channel counts other than 1 or 2 leave the text empty.
  shown.channels = format.GetChannels() == 1 ? "Mono" : format.GetChannels() == 2 ? "Stereo" : "";
}

void ReadTrackRecord(const std::string& path, media::songlist_entry& record) {
  // Zeroed first, so every text field is terminated and fields left unset stay empty.
  std::memset(&record, 0, sizeof record);
  CopyField(record.path, path);
  // A path that does not exist as a file or URL is marked remote, and only the path is kept.
  if (!foundation::FileOrUrlExists(path)) {
    record.kind = media::kEntryRemote;
    return;
  }
  record.kind = media::kEntryLocal;
  std::unique_ptr<engine::CFileSource> reader = ReaderFor(path);
  const int opened = reader->Open(path, kOpenPlain);
  // A partial track is still read; any other failure returns with kind set to local but the title,
  // artist, album and duration left zero.
  if (opened != 0 && opened != media::kErrTrackPartial) return;
  reader->SelectBestSongFile(engine::kSongFileEntireOrClip);
  auto textOr = [&reader](int key, unsigned unknownId) {
    std::string text = TextItem(*reader, key);
    // An empty text item is replaced by the matching "unknown" user text.
    return text.empty() ? foundation::LoadUserText(unknownId) : text;
  };
  CopyField(record.title, textOr(kItemTitle, foundation::kIdsTitleUnknown));
  CopyField(record.artist, textOr(kItemArtist, foundation::kIdsArtistUnknown));
  CopyField(record.album, textOr(kItemAlbum, foundation::kIdsAlbumUnknown));
  record.duration = reader->GetDuration();
  // The genre is always the "unknown" text; nothing is read from the file for it.
  CopyField(record.genre, foundation::LoadUserText(foundation::kIdsGenreUnknown));
  reader->Close();
}

SongProperties GatherFromRecord(const media::songlist_entry& record) {
  SongProperties shown;
  const std::string path = FieldText(record.path);
  shown.path = path;
  shown.summary = SongSummary(FieldText(record.title), record.duration);
  shown.artist = FieldText(record.artist);
  shown.album = FieldText(record.album);
  engine::CMediaFormat format;
  std::unique_ptr<engine::CFileSource> reader = ReaderFor(path);
  // If the open fails, the art and marks stay absent and the format stays default-constructed, yet
  // it is still described below.
  if (reader->Open(path, kOpenCheckingMarks) == 0) {
    reader->SelectBestSongFile(engine::kSongFileEntireOrClip);
    shown.art = AlbumArt(*reader);
    reader->GetSongFileInfo(reader->GetCurrentSongFile(), &format);
    shown.hasMarks = reader->HasSealtoneMarks() != 0;
    if (shown.hasMarks) {
      if (const media::CSealtoneRecord* marks = reader->GetSealtoneRecord()) {
        CopySealtone(*marks, shown);
        // Mark texts replace the record's title, artist and album, and the summary keeps the
        // record's duration.
        if (const char* title = marks->GetText(media::kSealtoneTitle)) shown.summary = SongSummary(title, record.duration);
        if (const char* artist = marks->GetText(media::kSealtoneArtist)) shown.artist = artist;
        if (const char* album = marks->GetText(media::kSealtoneAlbum)) shown.album = album;
      }
    }
    reader->Close();
  }
  DescribeFormat(format, shown);
  return shown;
}

SongProperties GatherFromMedia(engine::CMediaNode* media) {
  SongProperties shown;
  // A streaming track has no file path, so this fixed label stands in the path field.
  shown.path = kStreamingTrack;
  engine::CMediaFormat format;
  // A null node leaves the texts and art empty and describes a default-constructed format.
  if (media) {
    shown.summary = SongSummary(TextItem(*media, kItemTitle), media->GetDuration());
    shown.artist = TextItem(*media, kItemArtist);
    shown.album = TextItem(*media, kItemAlbum);
    media->GetCurrentSongFileInfo(&format);
    shown.art = AlbumArt(*media);
  }
  DescribeFormat(format, shown);
  return shown;
}

}  // namespace app
