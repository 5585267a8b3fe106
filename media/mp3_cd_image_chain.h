#pragma once
// CMp3CdImageChain: the conversion chain that turns an MP3 file into a CD-audio image (44100 Hz,
// 16-bit, stereo): MP3 file source, a ring of two seconds of MP3 data, decoder stage, a ring of
// two seconds of PCM, WAV writer.
//
// Threads: as the conversion chain.
#include <string>

#include "media/conversion_chain.h"
#include "media/mp3_file_source.h"

namespace media {

class CMp3CdImageChain : public CConversionChain {
 public:
  explicit CMp3CdImageChain(engine::CServiceBase* owner) : CConversionChain(owner) {}
  ~CMp3CdImageChain() override;

  // The source's codes (kErrFileOpenFailed, kErrNotMp3) or kErrDeviceCreateFailed, also told to
  // the owner, which then finds the chain empty.
  int Open(const std::string& path) override;
  // The chain's prepare step: makes and configures the decoder and the rings and prepares the
  // stages; kErrMissing before Open and OpenOutput.
  int Prepare() override;
  void OnElementDrained(engine::CMediaElement* element) override { FinishConversion(element); }

  CMp3FileSource* Source() const { return static_cast<CMp3FileSource*>(m_source); }

 protected:
  // The image ends with the run: a stop closes the output too.
  int StopChain() override { return StopStagesAndOutput(); }
  // The PCM the chain writes for a stream of this format: CD audio.
  virtual engine::CMediaFormat DecodedFormat(const engine::CMediaFormat& stream);
  int GetOutputFileFormat(engine::CMediaFormat* format) override;

 private:
  int Fail(int code);
};

}  // namespace media
