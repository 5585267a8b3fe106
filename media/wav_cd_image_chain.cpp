#include "media/wav_cd_image_chain.h"

#include <new>
#include <string>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"

namespace media {

engine::CMediaFormat CdAudioFormat() {
  engine::CMediaFormat format;
  format.SetEffectiveRate(44100);
  format.SetEncodedSampleRate(44100);
  format.SetChannels(kCdAudioChannels);
  format.SetBytesPerSample(2);
  format.SetCodecType(engine::kCodecLinearPcm);
  return format;
}

size_t CompressedRingSize(uint32_t kbits) {
  const uint64_t perSecond = uint64_t{kbits} * 1000 / 8;
  const uint64_t size = perSecond < 0x4000 ? CWavCdImageChain::kDefaultSourceRing : 2 * perSecond;
  return static_cast<size_t>(size & ~uint64_t{3});
}

CWavCdImageChain::~CWavCdImageChain() {
  Close();
  DestroyElements();
}

int CWavCdImageChain::Fail(int code) {
  Close();
  DestroyElements();
  if (m_owner) m_owner->OnError(this, code);
  return code;
}

int CWavCdImageChain::Open(const std::string& path) {
  Close();
  ResetRun();
  if (!m_source) m_source = new (std::nothrow) CWavReader(this);
  if (!m_output) m_output = new (std::nothrow) CWavWriter(this);
  if (!m_source || !m_output) return Fail(engine::kErrDeviceCreateFailed);
  const int result = Reader()->Open(path, 0);
  if (result != engine::kEngineOk) return Fail(result);
  // The conversion's only down-mix halves the channels by averaging neighbours, which suits two
  // channels alone: four would put the front pair on the left and the rear pair on the right,
  // and three, five or six have none. Such a file is refused before anything of it is written.
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  if (format.GetChannels() > kCdAudioChannels) {
    OnElementText(m_source, std::to_string(format.GetChannels()) + " channels: CD images are made of WAV files of 1 or 2 channels",
                  engine::StatusKind::kBusy);
    return Fail(engine::kErrInvalidFile);
  }
  SetPositionOffset(0);
  return engine::kEngineOk;
}

int CWavCdImageChain::GetOutputFileFormat(engine::CMediaFormat* format) {
  *format = CdAudioFormat();
  return engine::kEngineOk;
}

int CWavCdImageChain::Prepare() {
  if (IsPrepared()) return engine::kEngineOk;
  if (!m_source || !m_output || !m_outputOpen) return engine::kErrMissing;
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  if (!m_decoder) m_decoder.reset(new (std::nothrow) engine::CDecoderStage(this));
  if (!m_decoder) return engine::kErrDeviceCreateFailed;
  m_decoder->Configure(nullptr, 0, format);
  return PrepareDecodingStages(CompressedRingSize(format.GetBitrate()), CdAudioFormat());
}

void CWavCdImageChain::OnElementDrained(engine::CMediaElement* element) { FinishConversion(element); }

}  // namespace media
