/*
 * Turns a media format's entries into download choices. ReadDownloadEntry copies the format's
 * fields into a DownloadEntry, FormatDownloadEntryLine builds the numbered line shown for one, and
 * PreselectedDownloadEntry picks the default among a list of them.
 */
#include "app/downloads/download_entry_text.h"

#include <cstdio>

#include "engine/media_format.h"
#include "framework/resource/resource_module.h"
#include "resources/download_ids.h"

namespace app {

namespace {

constexpr uint32_t kCdRate = 44100;

}  // namespace

DownloadEntry ReadDownloadEntry(const engine::CMediaFormat& format) {
  DownloadEntry entry;
  entry.clip = (format.GetEntryFlag() & 1) != 0;
  entry.channels = format.GetBytesPerSample();
  entry.sampleRate = format.GetRequestedRate();
  entry.size = format.GetCodecType();
  entry.chunkType = format.GetSampleRate();
  entry.codec = format.GetChannels();
  return entry;
}

// Each upper bound is inclusive: 8000 gives AM, 11025 gives FM, 22050 gives near CD, and 44100 or
// more gives CD.
std::string RateQualityText(uint32_t sampleRate) {
  if (sampleRate <= 8000) return framework::LoadText(IDS_QUALITY_AM);
  if (sampleRate <= 11025) return framework::LoadText(IDS_QUALITY_FM);
  if (sampleRate <= 44099) return framework::LoadText(IDS_QUALITY_NEAR_CD);
  return framework::LoadText(IDS_QUALITY_CD);
}

std::string FormatDownloadEntryLine(int index, const DownloadEntry& entry) {
  std::string quality;
  if (entry.codec == engine::kCodecLinearPcm) {
    char rate[32];
    // Linear PCM shows its exact rate instead: 44100 gives "44.1 kHz".
    std::snprintf(rate, sizeof rate, "%.1f kHz", entry.sampleRate / 1000.0);
    quality = framework::LoadText(IDS_LINEAR_PCM) + " " + rate;
  } else {
    quality = RateQualityText(entry.sampleRate);
  }
  const std::string kind = framework::LoadText(entry.clip ? IDS_ENTRY_CLIP : IDS_ENTRY_SONG);
  const std::string channels = framework::LoadText(entry.channels == 1 ? IDS_ENTRY_MONO : IDS_ENTRY_STEREO);
  char line[512];
  // Numbered from 1; sizes round down to whole KB, so 1023 bytes show as 0 KB.
  std::snprintf(line, sizeof line, "%d. %s %s -- %s (%u KB)", index + 1, quality.c_str(), kind.c_str(), channels.c_str(),
                entry.size / 1024);
  return line;
}

int PreselectedDownloadEntry(const std::vector<DownloadEntry>& entries) {
  int chosen = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].sampleRate <= kCdRate) chosen = static_cast<int>(i);
  return chosen;
}

}  // namespace app
