#pragma once
// CTrackCdImageChain: the conversion chain that turns a track file into a CD-audio image
// (44100 Hz, 16-bit, stereo): track file reader, source ring, decoder stage, PCM ring, WAV
// writer. The last song file is converted, as a whole song. A linear PCM song file that already
// is CD audio is copied through a single ring without a decoder; any other is resampled and
// mapped by the decoder stage's linear PCM graph.
//
// Threads: as the conversion chain.
#include <string>

#include "media/conversion_chain.h"
#include "media/track_file_source.h"

namespace media {

class CTrackCdImageChain : public CConversionChain {
 public:
  explicit CTrackCdImageChain(engine::CServiceBase* owner) : CConversionChain(owner) {}
  ~CTrackCdImageChain() override;

  // The reader's codes (also told to the owner, -57 included); kErrDeviceCreateFailed.
  int Open(const std::string& path) override;
  int Prepare() override;
  void OnElementDrained(engine::CMediaElement* element) override { FinishConversion(element); }

  CTrackFileSource* Reader() const { return static_cast<CTrackFileSource*>(m_source); }

 protected:
  // The image ends with the run: a stop closes the output too.
  int StopChain() override { return StopStagesAndOutput(); }
  // Chooses the song file to convert after the reader opened: the last one, as a whole song.
  virtual int ChooseSongFile();
  // The PCM the chain writes for a song file of this format: CD audio.
  virtual engine::CMediaFormat DecodedFormat(const engine::CMediaFormat& songFile);
  int GetOutputFileFormat(engine::CMediaFormat* format) override;

 private:
  int Fail(int code);
  // Makes and configures the decoder unless the song file is already PCM of the decoded format.
  int MakeDecoder();
};

// Two seconds of the song file's data in bytes for the source ring: PCM of its format, or its
// bit rate; at least 32768 bytes, a multiple of 4.
size_t TrackSourceRingSize(const engine::CMediaFormat& songFile);

}  // namespace media
