/*
 * Builds the decoding chain for raw codec streams in steps: the caller adopts a source, Open makes
 * the WAV writer and a decoder configured from that source, and Prepare joins the stages through a
 * ring of kSourceRing bytes at the decoder's PCM format.
 */
#include "tools/mediaconv/decoded_conversion_chain.h"

#include <algorithm>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"

namespace mediaconv {

namespace {
constexpr size_t kSourceRing = 0x8000;
}

void CDecodedConversionChain::AdoptSource(engine::CSourceElement* source) {
  // Deleting any earlier source lets AdoptSource be called more than once.
  delete m_source;
  m_source = source;
}

CDecodedConversionChain::~CDecodedConversionChain() {
  Close();
  DestroyElements();
}

int CDecodedConversionChain::Open(const std::string&) {
  if (!m_source) return engine::kErrMissing;
  // The path goes unused because the adopted source already holds the data; the writer is made
  // once and kept on later calls.
  if (!m_output) m_output = new (std::nothrow) media::CWavWriter(this);
  if (!m_output) return engine::kErrDeviceCreateFailed;
  return MakeDecoder();
}

int CDecodedConversionChain::MakeDecoder() {
  if (!m_decoder) m_decoder.reset(new (std::nothrow) engine::CDecoderStage(this));
  if (!m_decoder) return engine::kErrDeviceCreateFailed;
  engine::CMediaFormat format;
  // The decoder is set up from the current song file's format and the source's codec
  // configuration, which may be a null pointer of length zero.
  GetCurrentSongFileInfo(&format);
  const uint8_t* config = nullptr;
  size_t length = 0;
  m_source->GetCodecConfig(&config, &length);
  return m_decoder->Configure(config, static_cast<uint32_t>(length), format);
}

int CDecodedConversionChain::GetOutputFileFormat(engine::CMediaFormat* format) {
  if (!m_decoder) return engine::kErrMissing;
  *format = engine::CMediaFormat();
  return m_decoder->GetOutputFormat(format);
}

int CDecodedConversionChain::Prepare() {
  if (IsPrepared()) return engine::kEngineOk;
  // The output file must already be open, so Prepare fails with kErrMissing before then.
  if (!m_source || !m_output || !m_decoder || !m_outputOpen) return engine::kErrMissing;
  engine::CMediaFormat pcm;
  m_decoder->GetOutputFormat(&pcm);
  return PrepareDecodingStages(kSourceRing, pcm);
}

}  // namespace mediaconv
