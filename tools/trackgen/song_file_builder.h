#pragma once
// Turns an encoded input file into the payload of a song-file chunk: the 88-byte record, the
// extra-record offset, the seek table, the codec configuration record and the audio data, in
// that order. The codec follows the extension: .aac (ADTS, stored as length-prefixed raw data
// blocks), .ac3 (A/52 sync frames), .mp3 (layer III frames), .wav (linear PCM).
#include <cstdint>
#include <string>
#include <vector>

namespace trackgen {

struct SongFileOptions {
  bool clip = false;             // flags bit 0
  bool seekInFrames = false;     // flags bit 4: seek times in sample frames
  uint32_t seekIntervalMs = 1000;
};

struct SongFile {
  uint16_t codecType = 0;
  std::vector<uint8_t> chunk;  // the whole chunk payload
  uint32_t durationMs = 0;
};

// False with a message when the input cannot be read or holds no usable audio.
bool BuildSongFile(const std::string& path, const SongFileOptions& options, SongFile& song, std::string& error);

}  // namespace trackgen
