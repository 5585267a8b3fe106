#pragma once
// The disc image of a simulated recorder's folder: trackNN.cdda holds track NN as recorded
// (2,352-byte blocks of 16-bit little-endian samples, left then right, no pregap) and disc.cue
// its table of contents as a cue sheet. Without a cue sheet the disc is blank.
#include <cstdint>
#include <string>
#include <vector>

namespace aspi {

inline constexpr uint32_t kCdBlockBytes = 2352;
inline constexpr int kMaxCdTracks = 99;

struct SimTrack {
  int number = 0;
  uint32_t start = 0;   // first block
  uint32_t blocks = 0;  // recorded blocks
  uint32_t pregap = 0;  // silent blocks before start
  std::string isrc;     // 12 characters, or empty
  int speed = 0;        // the write speed factor in force when it was written
  std::string damaged;  // why the track was cut, or empty
};

struct SimDisc {
  bool closed = false;
  std::vector<SimTrack> tracks;
  uint32_t End() const { return tracks.empty() ? 0 : tracks.back().start + tracks.back().blocks; }
};

// The cue sheet of a disc.
std::string WriteCueSheet(const SimDisc& disc);
// Reads a cue sheet; blocks come from blocksOf (the size of each track's file). Starts follow
// from the blocks and pregaps. False with a reason when the sheet cannot be used.
bool ReadCueSheet(const std::string& text, uint32_t (*blocksOf)(const std::string& folder, int track),
                  const std::string& folder, SimDisc* disc, std::string* error);
// Twelve characters: 5 letters or digits (country and owner), then 7 digits.
bool WellFormedIsrc(const char* characters);
// "trackNN.cdda".
std::string TrackFileName(int number);
// Replaces a file's content atomically (a temporary file renamed over it).
bool ReplaceFile(const std::string& path, const std::string& content);

}  // namespace aspi
