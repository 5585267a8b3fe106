#pragma once
// CMp3FileSource: the source element of MP3 files. Open lets the scanner find the audio range,
// describes the stream as one song file of codec type 6 (MP3), offers the ID3v1 texts under the
// text keys of track files and builds a seek table of five points per second; the file source's
// pump then moves the raw MP3 bytes of the audio range into the output buffer.
//
// Lengths: a constant bit rate stream's duration and seek table follow from its first frame's
// bit rate; a variable bit rate one's from its true length (see mp3_stream_measure.h), so that
// its duration and seeks are not off by the ratio of its first frame's rate to its average.
// Durations are whole seconds.
//
// Threads: as the file source: everything on the caller's thread while the chain is stopped;
// the pump on the consumer's thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_source.h"
#include "media/mp3_file_scanner.h"
#include "media/mp3_stream_measure.h"
#include "media/track_file_source.h"

namespace media {

// Open's answer for a file without any frame header, or one that cannot be examined: a file
// that is not of the source's kind, shown to the user as an invalid file.
inline constexpr int kErrNotMp3 = engine::kErrInvalidFile;
// GetTextItem's answer when the file has no such text.
inline constexpr int kErrMp3NoText = kErrTrackNoText;

// A point of the seek table: a file offset and the time it starts at.
struct Mp3SeekPoint {
  uint32_t offset = 0;
  uint32_t timeMs = 0;
};

// The seek table of dataLength bytes of audio from offset first that last seconds whole
// seconds at bitRate bits per second: a point every 200 ms at the bytes that time takes (one
// point at the end of the data when seconds is 0), and a last one at the end of the data.
std::vector<Mp3SeekPoint> BuildMp3SeekTable(uint32_t first, uint32_t dataLength, uint32_t seconds, uint32_t bitRate);
// How many points that table has.
uint32_t Mp3SeekPointCount(uint32_t seconds);

class CMp3FileSource : public engine::CFileSource {
 public:
  // Its opens read the file's first page: the tags' and the first frame's headers, and in a
  // header frame the frame count, lie there; the rest is read as it is needed.
  explicit CMp3FileSource(engine::CMediaObject* owner) : CFileSource(owner) { SetOpeningReadSize(kHeaderPage); }
  ~CMp3FileSource() override;

  // 0; kErrFileOpenFailed when the file does not open; kErrNotMp3 without a frame header. The
  // flag is not used.
  int Open(const std::string& path, int flag) override;
  int Close() override;
  // kErrMissing before a successful Open; else the stream's format for any index: bit rate in
  // kbit/s, data length, rate (with the "Performance Tradeoff" rule), channels, 2 bytes per
  // sample, an entire song of codec type 6.
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override;
  // The ID3v1 text under a track-file text key (5 title, 7 artist, 6 album, 2 year, 38 comment):
  // its length for a null buffer, else the bytes copied (at most size - 1, never part of a
  // character, NUL-terminated); kErrMp3NoText without a tag or for another key.
  int GetTextItem(int key, char* buffer, size_t size) override;
  // Whole seconds, in ms.
  int GetDuration() override;
  // Starts a frame in front of the last seek point at or before ms (the decoder cannot play the
  // first frame it finds); the rest is the decoder's skip time. Returns ms (0 before Open).
  int SeekTo(uint32_t ms) override;

  // What Open found, for the tools and the song-list entries.
  const CMp3FileInfo& GetFileInfo() const { return m_info; }
  const Mp3StreamMeasure& GetStreamMeasure() const { return m_measure; }
  // Every frame the decoder can play, counted in the file (see CountMp3Frames); false before
  // Open or when the file cannot be read.
  bool CountPlayableFrames(uint32_t* frames);
  // The stream as a song-file record of the track file layout; null before Open.
  const SongFileRecord* GetStreamRecord() const { return m_record.get(); }
  // Made at its first use: an open that only describes the file (a catalogue taking it in)
  // needs only its count.
  const std::vector<Mp3SeekPoint>& GetSeekTable();

 protected:
  int ReadHeader() override;

 private:
  // The duration in whole seconds.
  uint32_t DurationSeconds() const;
  // A variable bit rate stream's seek table from the frames themselves, where the bytes a time
  // takes vary with the music; empty when the frames cannot be read.
  std::vector<Mp3SeekPoint> FrameSeekTable();
  // The length of a frame at the stream's (average) bit rate, without padding.
  uint32_t AverageFrameLength() const;
  void LoadTagTexts();
  // Reads the Sealtone mark table from the data frames the scanner found and loads every mark
  // that verifies for this stream into the Sealtone record.
  void CheckSealtoneMarks(CMp3FileScanner& scanner);

  CMp3FileInfo m_info;
  Mp3StreamMeasure m_measure;
  std::unique_ptr<SongFileRecord> m_record;
  std::vector<Mp3SeekPoint> m_seekTable;
  struct TagText {
    uint16_t key;
    std::string text;
  };
  std::vector<TagText> m_tags;
};

}  // namespace media
