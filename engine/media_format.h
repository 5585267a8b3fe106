#pragma once
// The format of one song file or stream as the engine sees it: the PCM shape the output must
// have, the rate the audio was encoded at, the codec, the bit rate and what kind of song file
// it is. A plain value record.
#include <cstdint>

class CPlayerPrefs;

namespace engine {

// Codec types of song files and streams.
inline constexpr uint32_t kCodecLinearPcm = 1;
inline constexpr uint32_t kCodecAc3 = 2;
inline constexpr uint32_t kCodecAac = 4;
inline constexpr uint32_t kCodecMp3 = 6;

// Song kinds.
inline constexpr uint32_t kSongKindClip = 1;
inline constexpr uint32_t kSongKindEntire = 2;

class CMediaFormat {
 public:
  CMediaFormat() = default;

  // The settings whose "Performance Tradeoff" SetSampleRate follows. The application registers
  // its settings object at start-up and keeps it alive; until then the rule applies as with the
  // default setting 1. May be called from any thread.
  static void UseSettings(const CPlayerPrefs* settings);

  // Stores rate as the requested rate and derives the effective rate from it: with
  // "Performance Tradeoff" 1, 44100 above 22050 Hz and 22050 otherwise; else rate unchanged.
  void SetSampleRate(uint32_t rate);
  // The effective rate becomes the requested rate (linear PCM is never resampled).
  void UseRequestedRate() { m_sampleRate = m_requestedRate; }
  // Zeroes the audio format part: effective rate, channels, bytes per sample, requested rate.
  void Clear();

  uint32_t GetSampleRate() const { return m_sampleRate; }
  void SetEffectiveRate(uint32_t rate) { m_sampleRate = rate; }
  uint32_t GetChannels() const { return m_channels; }
  void SetChannels(uint32_t channels) { m_channels = channels; }
  uint32_t GetBytesPerSample() const { return m_bytesPerSample; }
  void SetBytesPerSample(uint32_t bytes) { m_bytesPerSample = bytes; }
  uint32_t GetRequestedRate() const { return m_requestedRate; }
  void SetEncodedSampleRate(uint32_t rate) { m_requestedRate = rate; }
  uint32_t GetCodecType() const { return m_codecType; }
  void SetCodecType(uint32_t type) { m_codecType = type; }
  uint32_t GetEntryFlag() const { return m_entryFlag; }
  void SetEntryFlag(uint32_t flag) { m_entryFlag = flag; }
  uint32_t GetBitrate() const { return m_bitrate; }
  void SetBitrate(uint32_t kbits) { m_bitrate = kbits; }
  uint32_t GetSongFileValue() const { return m_songFileValue; }
  void SetSongFileValue(uint32_t value) { m_songFileValue = value; }
  uint32_t GetSongKind() const { return m_songKind; }
  void SetSongKind(uint32_t kind) { m_songKind = kind; }
  uint32_t GetAuxValue() const { return m_auxValue; }
  void SetAuxValue(uint32_t value) { m_auxValue = value; }
  uint32_t GetExportFlag() const { return m_exportFlag; }
  void SetExportFlag(uint32_t flag) { m_exportFlag = flag; }

  bool operator==(const CMediaFormat&) const = default;

 private:
  // The audio format part.
  uint32_t m_sampleRate = 0;
  uint32_t m_channels = 0;
  uint32_t m_bytesPerSample = 0;
  uint32_t m_requestedRate = 0;
  // What kind of song file.
  uint32_t m_codecType = 0;
  uint32_t m_entryFlag = 0;
  uint32_t m_bitrate = 0;
  uint32_t m_songFileValue = 0;
  uint32_t m_songKind = 0;
  uint32_t m_auxValue = 0;
  uint32_t m_exportFlag = 0;
};

// a × b / 1000, cut down, exact for any 32-bit a and b; a result above 32 bits gives UINT32_MAX.
uint32_t MulDiv1000(uint32_t a, uint32_t b);
// ms of audio in bytes: ms × rate × channels × bytes per sample / 1000, cut down to whole sample
// frames; exact without overflow, UINT32_MAX cut down to whole frames when it does not fit.
uint32_t MillisecondsToBytes(uint32_t ms, uint32_t bytesPerSample, uint32_t rate, uint32_t channels);
// The same without the 32-bit cut: a decoded track of hours holds more than 4 GiB of samples.
uint64_t MillisecondsToWideBytes(uint32_t ms, uint32_t bytesPerSample, uint32_t rate, uint32_t channels);

}  // namespace engine
