/*
 * Builds and prepares the chain that converts a track file to a CD-audio image. Open makes the
 * track reader and WAV writer once and reuses them on later opens, opens the file, selects its
 * last song file and makes a decoder only when that song file is not already 44100 Hz, 2-channel,
 * 2-byte PCM. Prepare then sizes the source ring from the song file's format and builds either the
 * copy stages (no decoder) or the decoding stages. Every failure in Open goes through Fail, which
 * closes, destroys the elements and tells the owner.
 */
#include "media/track_cd_image_chain.h"

#include <algorithm>
#include <new>

#include "engine/media_kinds.h"
#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"

namespace media {

size_t TrackSourceRingSize(const engine::CMediaFormat& songFile) {
  uint64_t size = 0;
  // PCM gets two seconds of its own format: 44100 Hz × 2 s × 2 channels × 2 bytes = 352800 bytes.
  // Coded audio gets two seconds at its bit rate in kbit/s, so 333 gives 333000 / 8 × 2 = 83250
  // bytes.
  if (songFile.GetCodecType() == engine::kCodecLinearPcm)
    size = uint64_t{songFile.GetSampleRate()} * 2 * songFile.GetChannels() * songFile.GetBytesPerSample();
  else
    size = uint64_t{songFile.GetBitrate()} * 1000 / 8 * 2;
  // Clamped to between 32768 bytes and 64 MiB, so 128 kbit/s (32000 bytes) becomes 32768.
  size = std::min<uint64_t>(std::max<uint64_t>(size, 32768), 64u << 20);
  // Clearing the low two bits rounds down to a multiple of 4, so 83250 becomes 83248.
  return static_cast<size_t>(size & ~uint64_t{3});
}

// Closes before the elements are destroyed, in the same order as Fail.
CTrackCdImageChain::~CTrackCdImageChain() {
  Close();
  DestroyElements();
}

int CTrackCdImageChain::Fail(int code) {
  Close();
  DestroyElements();
  if (m_owner) m_owner->OnError(this, code);
  return code;
}

// Close and ResetRun run first so that a reopened chain keeps nothing from the last run.
int CTrackCdImageChain::Open(const std::string& path) {
  Close();
  ResetRun();
  if (!m_source) m_source = new (std::nothrow) CTrackFileSource(this);
  if (!m_output) m_output = new (std::nothrow) CWavWriter(this);
  if (!m_source || !m_output) return Fail(engine::kErrDeviceCreateFailed);
  int result = Reader()->Open(path, 0);
  if (result == engine::kEngineOk) result = ChooseSongFile();
  // A file with no song file still opens, without a decoder; Prepare then reports kErrTrackMaster
  // or kErrTrackNoAudio.
  if (result == engine::kEngineOk && Reader()->GetSongFileCount() > 0) result = MakeDecoder();
  if (result != engine::kEngineOk) return Fail(result);
  SetPositionOffset(0);
  return engine::kEngineOk;
}

int CTrackCdImageChain::ChooseSongFile() {
  const int count = Reader()->GetSongFileCount();
  // Selects the last index, for example 2 of 3 song files; a file with none is left unselected and
  // counts as success.
  return count > 0 ? Reader()->SelectSongFile(count - 1, 0) : engine::kEngineOk;
}

engine::CMediaFormat CTrackCdImageChain::DecodedFormat(const engine::CMediaFormat& songFile) {
  engine::CMediaFormat format = songFile;
  format.SetEffectiveRate(44100);
  format.SetChannels(2);
  format.SetBytesPerSample(2);
  return format;
}

int CTrackCdImageChain::MakeDecoder() {
  m_decoder.reset();
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  engine::CMediaFormat decoded = DecodedFormat(format);
  // If a PCM song file is already 44100/2/2, m_decoder stays empty and Prepare copies the data. If
  // it is 48000 Hz, the decoder is configured with the song file's own format.
  if (format.GetCodecType() == engine::kCodecLinearPcm) {
    if (format.GetSampleRate() == decoded.GetSampleRate() && format.GetChannels() == decoded.GetChannels() &&
        format.GetBytesPerSample() == decoded.GetBytesPerSample())
      return engine::kEngineOk;  // copied as it is
    // The linear PCM graph reads the song file's own format and always writes CD audio.
    decoded = format;
  }
  m_decoder.reset(new (std::nothrow) engine::CDecoderStage(this));
  if (!m_decoder) return engine::kErrDeviceCreateFailed;
  const uint8_t* config = nullptr;
  size_t length = 0;
  Reader()->GetCodecConfig(&config, &length);
  return m_decoder->Configure(config, static_cast<uint32_t>(length), decoded);
}

int CTrackCdImageChain::GetOutputFileFormat(engine::CMediaFormat* format) {
  GetCurrentSongFileInfo(format);
  if (m_decoder) return m_decoder->GetOutputFormat(format);
  return engine::kEngineOk;
}

int CTrackCdImageChain::Prepare() {
  if (IsPrepared()) return engine::kEngineOk;
  // The output must already be open before the stages can be built.
  if (!m_source || !m_output || !m_outputOpen) return engine::kErrMissing;
  if (Reader()->GetSongFileCount() <= 0) return Reader()->GetSourceKind() == engine::kSourceUnusable ? kErrTrackMaster : kErrTrackNoAudio;
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  const size_t sourceRing = TrackSourceRingSize(format);
  if (!m_decoder) return PrepareCopyStages(sourceRing);
  const int duration = Reader()->GetDuration();
  const uint32_t start = Reader()->GetStartTime();
  // The decoder stops at the duration less the start time, so 200000 and 5000 give 195000. A
  // duration of zero, or one not past the start, gives 0.
  m_decoder->SetEndTime(duration > 0 && static_cast<uint32_t>(duration) > start ? duration - start : 0);
  engine::CMediaFormat pcm;
  m_decoder->GetOutputFormat(&pcm);
  return PrepareDecodingStages(sourceRing, pcm);
}

}  // namespace media
