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
  Close();
  if (!m_source) m_source = new (std::nothrow) media::CWavReader(this);
  if (!m_output) m_output = new (std::nothrow) media::CWavWriter(this);
  if (!m_source || !m_output) return engine::kErrDeviceCreateFailed;
  return static_cast<media::CWavReader*>(m_source)->Open(path, 0);
}

int CWavCopyChain::Prepare() {
  if (m_prepared) return engine::kEngineOk;
  if (!m_source || !m_output || !m_outputOpen) return engine::kErrMissing;
  if (!m_sourceBuffer) {
    m_sourceBuffer.reset(new (std::nothrow) engine::CRingBuffer(kRingBytes, m_source, m_output));
    if (!m_sourceBuffer || m_sourceBuffer->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_source->ConnectOutput(m_sourceBuffer.get());
    m_output->ConnectInput(m_sourceBuffer.get());
  }
  // The writer first: a short input drains into it inside the reader's Prepare.
  int result = m_output->Prepare();
  if (result == engine::kEngineOk) result = m_source->Prepare();
  if (result == engine::kEngineOk) m_prepared = true;
  return result;
}

int CWavCopyChain::Stop() { return StopStages(); }

}  // namespace mediaconv
