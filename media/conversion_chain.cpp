#include "media/conversion_chain.h"

#include <algorithm>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"
#include "engine/source_element.h"

namespace media {

CConversionChain::~CConversionChain() = default;

int CConversionChain::Close() {
  Stop();
  CloseOutput();
  if (m_source) m_source->Close();
  if (m_decoder) {
    m_decoder->Close();
    m_retired.Retire(std::move(m_decoder));
  }
  if (m_output) m_output->Close();
  if (m_sourceBuffer) {
    if (m_output) m_output->ClearInput();
    if (m_source) m_source->ClearOutput();
    m_sourceBuffer->DetachListeners();
    m_retired.Retire(std::move(m_sourceBuffer));
  }
  m_retired.FreeIdle();
  SetPositionOffset(0);
  return engine::kEngineOk;
}

int CConversionChain::Unprepare() {
  if (!m_source || !m_output) return engine::kErrMissing;
  m_source->Pause();
  if (m_decoder) m_decoder->Pause();
  const int result = m_output->Pause();
  CloseOutput();
  SetPrepared(false);
  return result;
}

int CConversionChain::PauseAll() {
  if (!m_source || !m_output) return engine::kErrMissing;
  m_source->Pause();
  if (m_decoder) m_decoder->Pause();
  const int result = m_output->Pause();
  SetPrepared(false);
  return result;
}

int CConversionChain::Play() {
  if (TakePaused()) {
    return m_output ? m_output->Start() : engine::kErrMissing;
  }
  m_completed = false;
  // Playing before anything starts: a short input may drain on the decode thread before Play
  // returns, and the drain must see it as a completed conversion.
  SetPlaying(true);
  int result = Prepare();
  if (m_completed) return engine::kEngineOk;
  if (result != engine::kEngineOk) {
    SetPlaying(false);
    return result;
  }
  result = m_source->Start();
  if (result != engine::kEngineOk) {
    SetPlaying(false);
    return result;
  }
  SetPaused(false);
  // A short input may already be converted and its output closed.
  if (m_completed) return engine::kEngineOk;
  if (m_decoder) {
    // Pending before the decoder starts: it may report its run state at once.
    m_outputStartPending = !m_decoderReported;
    result = m_decoder->Start();
    if (result != engine::kEngineOk) return result;
    if (m_decoderReported.load() && m_outputStartPending.exchange(false)) result = StartOutput();
    return result;
  }
  return StartOutput();
}

int CConversionChain::StartOutput() {
  const int result = m_output->Start();
  // The conversion may complete on the decode thread meanwhile; its closed output refuses.
  return m_completed ? engine::kEngineOk : result;
}

void CConversionChain::OnElementRunState(engine::CMediaElement* element) {
  if (element != m_decoder.get() || element == nullptr) return;
  m_decoderReported = true;
  if (m_outputStartPending.exchange(false) && m_output) m_output->Start();
}

void CConversionChain::OnElementFinished(engine::CMediaElement* element) {
  if (element == m_output) SetPlaying(false);
}

int CConversionChain::GetOutputFileFormat(engine::CMediaFormat* format) { return GetCurrentSongFileInfo(format); }

int CConversionChain::OpenOutput(const std::string& path) {
  if (m_outputOpen) return engine::kEngineOk;
  if (!m_source || !m_output) return engine::kErrMissing;
  engine::CMediaFormat format;
  GetOutputFileFormat(&format);
  Writer()->SetFormat(format);
  const int result = Writer()->Open(path);
  if (result == engine::kEngineOk) m_outputOpen = true;
  return result;
}

void CConversionChain::SetOutputSynced(bool synced) {
  if (m_output) Writer()->SetSyncOnClose(synced);
}

int CConversionChain::CloseOutputElement() {
  if (!m_outputOpen.exchange(false)) return engine::kEngineOk;
  return m_output ? m_output->Close() : engine::kEngineOk;
}

int CConversionChain::CloseOutput() {
  const int result = CloseOutputElement();
  if (m_outputBuffer) {
    if (m_decoder) m_decoder->ClearOutput();
    if (m_output) m_output->ClearInput();
    m_outputBuffer->DetachListeners();
    m_retired.Retire(std::move(m_outputBuffer));
  }
  return result;
}

void CConversionChain::FinishConversion(engine::CMediaElement* element) {
  if (element != m_output || m_output == nullptr) return;
  if (TakePlaying()) {
    CloseOutputElement();
    m_completed = true;
  }
  if (m_owner) m_owner->OnMediaStopped(this, m_completed ? 1 : 0);
}

int CConversionChain::StopStages() {
  SetPlaying(false);
  if (!m_source) return engine::kErrMissing;
  m_source->Stop();
  if (m_decoder) m_decoder->Stop();
  if (m_output) {
    SetPositionOffset(static_cast<uint32_t>(std::max(0, m_output->GetTimePosition())));
    m_output->Stop();
  }
  if (m_sourceBuffer) m_sourceBuffer->Reset();
  if (m_outputBuffer) m_outputBuffer->Reset();
  SetPrepared(false);
  SetPaused(false);
  m_decoderReported = false;
  m_outputStartPending = false;
  return engine::kEngineOk;
}

void CConversionChain::DestroyElements() {
  // Buffers forget elements on their destruction; elements go first, then the buffers.
  delete m_source;
  m_source = nullptr;
  delete m_output;
  m_output = nullptr;
  m_decoder.reset();
  m_sourceBuffer.reset();
  m_outputBuffer.reset();
}

int CConversionChain::PrepareDecodingStages(size_t sourceRingBytes, const engine::CMediaFormat& pcm) {
  if (!m_sourceBuffer) {
    m_sourceBuffer.reset(new (std::nothrow) engine::CRingBuffer(sourceRingBytes, m_source, m_decoder.get()));
    if (!m_sourceBuffer || m_sourceBuffer->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_decoder->ConnectInput(m_sourceBuffer.get());
    m_source->ConnectOutput(m_sourceBuffer.get());
    m_decoder->SetStartTime(m_source->GetSkipTime());
  }
  if (!m_outputBuffer) {
    const size_t size =
        std::max<size_t>(size_t{pcm.GetSampleRate()} * 2 * pcm.GetBytesPerSample() * pcm.GetChannels(), 4096);
    m_outputBuffer.reset(new (std::nothrow) engine::CRingBuffer(size, m_decoder.get(), m_output));
    if (!m_outputBuffer || m_outputBuffer->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_decoder->SetStartThreshold(static_cast<uint32_t>(size / 2));
    m_decoder->ConnectOutput(m_outputBuffer.get());
    m_output->ConnectInput(m_outputBuffer.get());
  }
  int result = m_output->Prepare();
  if (result == engine::kEngineOk) result = m_decoder->Prepare();
  if (result == engine::kEngineOk) result = m_source->Prepare();
  if (result == engine::kEngineOk) SetPrepared(true);
  return result;
}

int CConversionChain::PrepareCopyStages(size_t ringBytes) {
  if (!m_sourceBuffer) {
    m_sourceBuffer.reset(new (std::nothrow) engine::CRingBuffer(ringBytes, m_source, m_output));
    if (!m_sourceBuffer || m_sourceBuffer->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_source->ConnectOutput(m_sourceBuffer.get());
    m_output->ConnectInput(m_sourceBuffer.get());
  }
  // The writer first: a short input drains into it inside the source's Prepare.
  int result = m_output->Prepare();
  if (result == engine::kEngineOk) result = m_source->Prepare();
  if (result == engine::kEngineOk) SetPrepared(true);
  return result;
}

}  // namespace media
