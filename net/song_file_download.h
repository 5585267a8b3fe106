#pragma once
// A song file downloaded from a stream session, written as a complete track file of the first
// layout ("Vorq"): the header with directory offset 0, the track's text items, the stream
// information and the pictures, then the song file as its pieces arrive, and at the end the
// directory and the header again with the directory's offset.
//
// Pieces may arrive in any order and more than once: the file is complete when every byte of
// the song file has been written (coverage, not the sum of the pieces' lengths).
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "net/track_file_writer.h"

namespace net {

struct SongFileDownloadItems {
  struct Text {
    uint16_t key = 0;
    uint16_t encoding = 0;
    std::span<const uint8_t> text;
  };
  struct Picture {
    bool present = false;
    uint16_t value = 0;
    std::span<const uint8_t> bytes;
  };
  std::vector<Text> texts;
  // The first 24 bytes of the download information, as they came.
  std::array<uint8_t, media::kStreamInfoSize> streamInfo{};
  Picture pictures[2];
};

struct SongFileChoice {
  uint16_t chunkType = 0;
  uint16_t subId = 0;
  uint32_t size = 0;
};

class CSongFileDownload : public CTrackFileWriter {
 public:
  // Creates path ("w+b") and writes the header and the track's chunks: 0, -6 when the file
  // cannot be opened, -19 when the header cannot be written, -20 when a chunk cannot. A chunk
  // that finds the directory full is left out. A song file of size 0 is complete at once.
  int Start(const std::string& path, const SongFileDownloadItems& items, const SongFileChoice& song);
  // A piece of the song file at offset within it: 0; -49 when it lies outside the song file (or
  // the directory is full), nothing written; -20 when the file could not be written.
  int WriteData(uint32_t offset, std::span<const uint8_t> data);
  // A further chunk: its entry takes the length of the data present, at most size. 0, -49 when
  // the directory is full, -20 on a write failure; nothing once the file is complete.
  int WriteBlock(uint16_t type, uint16_t subId, uint32_t size, std::span<const uint8_t> data);
  // Closes the file; a partial file stays on disk. What was written stays readable.
  void Close();

  bool IsFinished() const { return m_finished; }
  uint64_t BytesWritten() const { return m_covered; }
  uint32_t ExpectedTotal() const { return m_song.size; }
  int Progress() const;

 private:
  void Reset();
  bool WriteChunk(uint16_t type, uint16_t subId, std::span<const uint8_t> data);
  // Adds [from, to) to the covered ranges and returns how many bytes were new.
  uint64_t Cover(uint64_t from, uint64_t to);
  // Writes the directory after the song file's end and the header with its offset; closes.
  int Finish();

  SongFileChoice m_song;
  int m_songEntry = -1;       // index of the song file's entry once its first piece came
  uint32_t m_songAt = 0;      // its data position
  std::map<uint64_t, uint64_t> m_coveredRanges;  // start -> end of the song-file bytes written
  uint64_t m_covered = 0;
  bool m_finished = false;
};

}  // namespace net
