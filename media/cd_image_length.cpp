#include "media/cd_image_length.h"

#include <algorithm>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "media/mp3_file_source.h"
#include "media/track_file_source.h"
#include "media/wav_reader.h"
#include "platform/ascii_case.h"

namespace media {

namespace {

constexpr uint64_t kCdRate = 44100;

std::optional<uint64_t> Mp3Frames(const std::string& path) {
  CMp3FileSource source(nullptr);
  if (source.Open(path, 0) != engine::kEngineOk) return std::nullopt;
  uint32_t frames = 0;
  const CMpegHeader& header = source.GetFileInfo().firstHeader;
  if (!source.CountPlayableFrames(&frames) || header.sampleRate <= 0) return std::nullopt;
  // A last frame cut short may still be decoded, padded out.
  const uint64_t samples = (uint64_t{frames} + 1) * static_cast<uint64_t>(header.SamplesPerFrame());
  return CdFramesAt44100(samples, static_cast<uint32_t>(header.sampleRate));
}

std::optional<uint64_t> WavFrames(const std::string& path) {
  CWavReader reader(nullptr);
  if (reader.Open(path, 0) != engine::kEngineOk) return std::nullopt;
  const WaveFormatRecord& format = reader.GetFormatBlock();
  if (format.blockAlign == 0) return std::nullopt;
  // The length is a 32-bit count handed on as an int: a WAV of over 2 GiB reads negative.
  const uint32_t dataBytes = static_cast<uint32_t>(reader.GetDataLength());
  return CdFramesAt44100(dataBytes / format.blockAlign, format.samplesPerSec);
}

std::optional<uint64_t> TrackFileFrames(const std::string& path) {
  CTrackFileSource reader(nullptr);
  if (reader.Open(path, 0) != engine::kEngineOk) return std::nullopt;
  // The chain converts the last song file.
  const int count = reader.GetSongFileCount();
  if (count <= 0) return 0;
  engine::CMediaFormat format;
  if (reader.GetSongFileInfo(count - 1, &format) != engine::kEngineOk) return std::nullopt;
  const uint64_t frameBytes = uint64_t{format.GetChannels()} * format.GetBytesPerSample();
  if (format.GetCodecType() == engine::kCodecLinearPcm && frameBytes > 0)
    return CdFramesAt44100(format.GetSongFileValue() / frameBytes, format.GetSampleRate());
  // A coded song file's frames are not counted: its length, whose table of times ends at its
  // last seek point, is given a second more.
  if (reader.SelectSongFile(count - 1, 0) != engine::kEngineOk) return std::nullopt;
  const uint64_t ms = static_cast<uint64_t>(std::max(reader.GetDuration(), 0));
  return ((ms + 999) / 1000 + 1) * kCdRate;
}

}  // namespace

CdImageSource CdImageSourceOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
  if (platform::EqualsIgnoringAsciiCase(extension, ".MP3")) return CdImageSource::kMp3;
  if (platform::EqualsIgnoringAsciiCase(extension, ".WAV")) return CdImageSource::kWav;
  return CdImageSource::kTrackFile;
}

uint64_t CdFramesAt44100(uint64_t frames, uint32_t rate) {
  if (rate == 0) return 0;
  return (frames * kCdRate + rate - 1) / rate;
}

std::optional<uint64_t> MostCdImageFrames(const std::string& path) {
  switch (CdImageSourceOf(path)) {
    case CdImageSource::kMp3: return Mp3Frames(path);
    case CdImageSource::kWav: return WavFrames(path);
    case CdImageSource::kTrackFile: return TrackFileFrames(path);
  }
  return std::nullopt;
}

}  // namespace media
