#pragma once
// What the Song Properties sheet shows, gathered in one pass: from a track record (reading its
// file with the matching reader), from a file path (a record is read first) or from a media
// object. Everything is copied: nothing here points into a reader, a record or a media object,
// so the sheet outlives whatever it was opened over.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/media_format.h"
#include "media/song_list_entry.h"

namespace engine {
class CMediaNode;
}

namespace app {

// One verified mark: its certificates (display name and identifier, certificate 0 first) and
// the seven parts of the track it validated.
struct SealtoneCertCopy {
  std::vector<std::pair<std::string, uint32_t>> certificates;
  bool validated[7] = {};
};

struct SongProperties {
  std::string path, summary, artist, album;
  std::string compression, encodedRate, playbackRate, channels, dataRate;
  // The album art's bytes (blob 1), empty without art.
  std::vector<uint8_t> art;
  // The file carries Sealtone marks; with a record when they were verified.
  bool hasMarks = false;
  bool hasRecord = false;
  std::string sealTexts[6];  // title, artist, album, copyright, label, artist site
  std::vector<SealtoneCertCopy> certificates;
};

// Art above this size is not read (it could only be a damaged or hostile file).
inline constexpr size_t kLargestAlbumArt = 16u << 20;

// The whole title, then "(%2.2d:%02.2d)" of the duration's whole minutes and remaining seconds.
std::string SongSummary(const std::string& title, int32_t durationMs);
// The audio texts of a format: compression, encoded and playback rate, data rate, channels.
void DescribeFormat(engine::CMediaFormat format, SongProperties& shown);

// A record for path: kind 1 for an existing file or an address of a known scheme, whose texts,
// duration and genre are read ("Unknown" texts for missing ones); kind 2 otherwise.
void ReadTrackRecord(const std::string& path, media::songlist_entry& record);
SongProperties GatherFromRecord(const media::songlist_entry& record);
// "Streaming track" as its path; no Sealtone result. A null media object gives empty texts.
SongProperties GatherFromMedia(engine::CMediaNode* media);

}  // namespace app
