#pragma once
// CWavCdImageChain: the conversion chain that turns a WAV file into a 44100 Hz, 16-bit, stereo
// CD-audio image: WAV reader, compressed-side ring, decoder stage (linear PCM graph: resampling
// and channel mapping), PCM ring, WAV writer.
//
// Threads: as the conversion chain.
#include <cstdint>
#include <string>

#include "media/conversion_chain.h"
#include "media/wav_reader.h"

namespace media {

class CWavCdImageChain : public CConversionChain {
 public:
  // The compressed-side ring of a source that reports no bit rate.
  static constexpr size_t kDefaultSourceRing = 0x8000;

  explicit CWavCdImageChain(engine::CServiceBase* owner) : CConversionChain(owner) {}
  ~CWavCdImageChain() override;

  // Opens the WAV file; kErrInvalidFile or kErrFileOpenFailed (also told to the owner).
  int Open(const std::string& path) override;
  int Prepare() override;
  void OnElementDrained(engine::CMediaElement* element) override;

  CWavReader* Reader() const { return static_cast<CWavReader*>(m_source); }

 protected:
  // The image ends with the run: a stop closes the output too.
  int StopChain() override { return StopStagesAndOutput(); }
  // Always CD audio: the linear PCM graph decodes to it whatever the file holds.
  int GetOutputFileFormat(engine::CMediaFormat* format) override;

 private:
  int Fail(int code);
};

// The CD-audio format: 44100 Hz, 2 channels, 2 bytes per sample, linear PCM.
inline constexpr uint32_t kCdAudioChannels = 2;
engine::CMediaFormat CdAudioFormat();

// The compressed-side ring size for a bit rate in kbit/s: two seconds of it, at least 0x8000
// bytes when a second is below 0x4000, a multiple of 4.
size_t CompressedRingSize(uint32_t kbits);

}  // namespace media
