/*
 * Opens an MP3 file into a conversion chain and prepares it to write CD audio. Open makes the MP3
 * source and the WAV writer once, then opens the file. Prepare runs after Open and after the
 * output is open: it makes a decoder stage configured for 44100 Hz, 16-bit stereo and passes the
 * decoder's output format, with a ring size taken from the stream's format, to the shared stage
 * preparation. GetOutputFileFormat reports the same converted format, so the written file and the
 * decoder agree.
 */
#include "media/mp3_cd_image_chain.h"

#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"
#include "media/track_cd_image_chain.h"

namespace media {

CMp3CdImageChain::~CMp3CdImageChain() {
  Close();
  DestroyElements();
}

// The owner hears the code only after Close and DestroyElements, so when it looks it finds the
// chain empty.
int CMp3CdImageChain::Fail(int code) {
  Close();
  DestroyElements();
  if (m_owner) m_owner->OnError(this, code);
  return code;
}

int CMp3CdImageChain::Open(const std::string& path) {
  Close();
  ResetRun();
  if (!m_source) m_source = new (std::nothrow) CMp3FileSource(this);
  if (!m_output) m_output = new (std::nothrow) CWavWriter(this);
  if (!m_source || !m_output) return Fail(engine::kErrDeviceCreateFailed);
  const int result = Source()->Open(path, 0);
  if (result != engine::kEngineOk) return Fail(result);
  SetPositionOffset(0);
  return engine::kEngineOk;
}

engine::CMediaFormat CMp3CdImageChain::DecodedFormat(const engine::CMediaFormat& stream) {
  engine::CMediaFormat format = stream;
  // The stream's own rate stays the requested one: the decoder converts from it.
  format.SetEffectiveRate(44100);
  format.SetChannels(2);
  format.SetBytesPerSample(2);
  return format;
}

int CMp3CdImageChain::GetOutputFileFormat(engine::CMediaFormat* format) {
  engine::CMediaFormat stream;
  GetCurrentSongFileInfo(&stream);
  *format = DecodedFormat(stream);
  return engine::kEngineOk;
}

int CMp3CdImageChain::Prepare() {
  if (IsPrepared()) return engine::kEngineOk;
  if (!m_source || !m_output || !m_outputOpen) return engine::kErrMissing;
  engine::CMediaFormat stream;
  GetCurrentSongFileInfo(&stream);
  const engine::CMediaFormat decoded = DecodedFormat(stream);
  // Only the first Prepare makes and configures the decoder; later calls go on with the one kept.
  if (!m_decoder) {
    m_decoder.reset(new (std::nothrow) engine::CDecoderStage(this));
    if (!m_decoder) return engine::kErrDeviceCreateFailed;
    const int result = m_decoder->Configure(nullptr, 0, decoded);
    if (result != engine::kEngineOk) return result;
  }
  engine::CMediaFormat pcm;
  m_decoder->GetOutputFormat(&pcm);
  return PrepareDecodingStages(TrackSourceRingSize(stream), pcm);
}

}  // namespace media
