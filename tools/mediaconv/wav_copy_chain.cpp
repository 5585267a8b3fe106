/*
 * Copies a WAV file through a WAV reader, one ring of kRingBytes and a WAV writer.
 */
#include "tools/mediaconv/wav_copy_chain.h"

#include <new>

#include "engine/engine_errors.h"
#include "media/wav_reader.h"

namespace mediaconv {

namespace {
constexpr size_t kRingBytes = 0x10000;
}

CWavCopyChain::~CWavCopyChain() {
  Close();
  DestroyElements();
}

int CWavCopyChain::Open(const std::string& path) {
  // Closing first lets Open run again on the same chain; existing elements are reused.
  Close();
  if (!m_source) m_source = new (std::nothrow) media::CWavReader(this);
  if (!m_output) m_output = new (std::nothrow) media::CWavWriter(this);
  if (!m_source || !m_output) return engine::kErrDeviceCreateFailed;
  return static_cast<media::CWavReader*>(m_source)->Open(path, 0);
}

int CWavCopyChain::Prepare() {
  if (IsPrepared()) return engine::kEngineOk;
  // The writer's file must be open before the stages can be joined.
  if (!m_source || !m_output || !m_outputOpen) return engine::kErrMissing;
  return PrepareCopyStages(kRingBytes);
}

}  // namespace mediaconv
