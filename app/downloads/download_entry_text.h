#pragma once
// What the Download File dialog shows of a download entry. The source describes entry i in a
// media format whose fields carry, in this order of use: the clip flag (entry flag), the channels
// (bytes-per-sample field), the sample rate (requested-rate field), the size in bytes (codec-type
// field), the chunk type (effective-rate field) and the chunk sub-id, the entry's codec
// (channels field).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class CMediaFormat;
}

namespace app {

struct DownloadEntry {
  bool clip = false;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t size = 0;
  uint32_t chunkType = 0;
  uint32_t codec = 0;
};

DownloadEntry ReadDownloadEntry(const engine::CMediaFormat& format);

// The quality words of a sample rate: "AM quality" up to 8000 Hz, "FM quality" up to 11025,
// "Near CD quality" up to 44099, else "CD quality".
std::string RateQualityText(uint32_t sampleRate);

// "%d. %s %s -- %s (%d KB)": the line's number (index + 1), the quality ("Linear PCM" and the
// rate in kHz for linear PCM), "clip" or "song", "mono" or "stereo", the size in KB.
std::string FormatDownloadEntryLine(int index, const DownloadEntry& entry);

// The line the dialog preselects: the last entry whose sample rate is at most 44100 Hz, else 0.
int PreselectedDownloadEntry(const std::vector<DownloadEntry>& entries);

}  // namespace app
