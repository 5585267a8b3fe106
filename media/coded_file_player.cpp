#include "media/coded_file_player.h"

#include <algorithm>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"
#include "media/track_cd_image_chain.h"
#include "media/track_file_source.h"

namespace media {

namespace {

// Two seconds of the decoder's PCM.
size_t PcmRingSize(const engine::CMediaFormat& pcm) {
  return std::max<size_t>(size_t{pcm.GetSampleRate()} * 2 * pcm.GetChannels() * pcm.GetBytesPerSample(), 4096) & ~size_t{3};
}

}  // namespace

CCodedFilePlayer::~CCodedFilePlayer() {
  Close();
  Destroy();
}

void CCodedFilePlayer::Destroy() {
  m_source = nullptr;
  m_output = nullptr;
  // Elements before the buffers they are connected to.
  m_renderer.reset();
  m_decoder.reset();
  m_reader.reset();
  m_pcm.reset();
  m_compressed.reset();
}

int CCodedFilePlayer::Open(const std::string& path) {
  Close();
  if (!m_reader) m_reader.reset(CreateSource());
  if (!m_reader || !MakeRenderer()) return Fail(engine::kErrDeviceCreateFailed);
  m_source = m_reader.get();
  m_output = m_renderer.get();
  // The player opens what the user names: a FIFO is refused rather than waited for.
  m_reader->SetRegularFilesOnly(true);
  const int result = m_reader->Open(path, SourceOpenFlag());
  if (result != engine::kEngineOk) return Fail(result, ReportsOpenError(result));
  engine::CFadeTimes fades;
  if (m_reader->GetFadeTimes(&fades) == engine::kEngineOk) m_renderer->SetFadeTimes(fades);
  m_startGate.Reset();
  SetPositionOffset(0);
  return engine::kEngineOk;
}

void CCodedFilePlayer::DropDecoder() {
  if (m_compressed) {
    m_compressed->DetachListeners();
    if (m_decoder) m_decoder->ClearInput();
    if (m_renderer) m_renderer->ClearInput();
    if (m_reader) m_reader->ClearOutput();
  }
  if (m_decoder) m_decoder->Close();
  // Closed from inside the end report, the reporting thread may still be inside these.
  Retire(std::move(m_decoder));
  Retire(std::move(m_compressed));
}

int CCodedFilePlayer::Close() {
  if (m_reader) Stop();
  CloseOutput();
  if (m_reader) m_reader->Close();
  if (m_renderer) m_renderer->Close();
  DropDecoder();
  FreeRetired();
  SetPositionOffset(0);
  return engine::kEngineOk;
}

int CCodedFilePlayer::OpenOutputStage() {
  if (m_outputOpen) return engine::kEngineOk;
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  if (m_decoder) {
    engine::CMediaFormat pcm = format;
    m_decoder->GetOutputFormat(&pcm);
    format = pcm;
    const size_t size = PcmRingSize(pcm);
    m_pcm.reset(new (std::nothrow) engine::CRingBuffer(size, m_decoder.get(), m_renderer.get()));
    if (!m_pcm || m_pcm->GetCapacity() == 0) {
      m_pcm.reset();
      return engine::kErrDeviceCreateFailed;
    }
    m_decoder->SetStartThreshold(static_cast<uint32_t>(size / 2));
    m_decoder->ConnectOutput(m_pcm.get());
    m_renderer->ConnectInput(m_pcm.get());
  }
  m_renderer->Close();
  const int result = m_renderer->Open(format, engine::CWaveRenderer::kHeaderCountOfPlayers);
  if (result == engine::kEngineOk) {
    m_outputOpen = true;
  } else if (m_pcm) {
    CloseOutput();
  }
  return result;
}

void CCodedFilePlayer::CloseOutput() {
  if (m_outputOpen && m_renderer) m_renderer->Close();
  m_outputOpen = false;
  if (m_pcm) {
    m_pcm->DetachListeners();
    if (m_decoder) m_decoder->ClearOutput();
    if (m_renderer) m_renderer->ClearInput();
    Retire(std::move(m_pcm));
  }
}

int CCodedFilePlayer::Prepare() {
  if (IsPrepared()) return engine::kEngineOk;
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  const bool pcm = format.GetCodecType() == engine::kCodecLinearPcm;
  if (!m_decoder && !pcm) {
    m_decoder.reset(new (std::nothrow) engine::CDecoderStage(this));
    if (!m_decoder) return engine::kErrDeviceCreateFailed;
    const uint8_t* config = nullptr;
    size_t length = 0;
    m_reader->GetCodecConfig(&config, &length);
    const int result = m_decoder->Configure(config, static_cast<uint32_t>(length), format);
    if (result != engine::kEngineOk) return result;
  }
  if (!m_compressed) {
    engine::CMediaElement* consumer = m_decoder ? static_cast<engine::CMediaElement*>(m_decoder.get()) : m_renderer.get();
    m_compressed.reset(new (std::nothrow) engine::CRingBuffer(TrackSourceRingSize(format), m_reader.get(), consumer));
    if (!m_compressed || m_compressed->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    consumer->ConnectInput(m_compressed.get());
    m_reader->ConnectOutput(m_compressed.get());
  }
  int result = OpenOutputStage();
  if (result != engine::kEngineOk) return result;
  // Every start takes the skip of the last seek: a seek while the ring exists moves the source
  // to another point, with another rest to skip.
  if (m_decoder) {
    m_decoder->SetStartTime(m_reader->GetSkipTime());
    m_decoder->SetEndTime(DecoderEndTime());
  }
  m_renderer->SetStartTime(GetPositionOffset());
  // The renderer first: it must be primed before data can arrive from the decode thread.
  result = m_renderer->Prepare();
  if (result == engine::kEngineOk && m_decoder) result = m_decoder->Prepare();
  if (result == engine::kEngineOk) result = m_reader->Prepare();
  if (result == engine::kEngineOk) SetPrepared(true);
  return result;
}

int CCodedFilePlayer::Play() {
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  if (m_reader->GetSongFileCount() < 1) {
    const int code = NoSongFileError();
    OnElementError(m_reader.get(), code);
    return code;
  }
  if (TakePaused()) {
    return m_renderer->Start();
  }
  int result = Prepare();
  if (result != engine::kEngineOk) return result;
  result = m_reader->Start();
  if (result != engine::kEngineOk) return result;
  MarkPlaying();
  if (!m_decoder) return m_renderer->Start();
  // The decoder may report its run state at once, or have reported it while it was prepared
  // (the source fills the ring before this call): the gate starts the renderer on the second of
  // the two, here or on the decode thread.
  result = m_decoder->Start();
  int started = engine::kEngineOk;
  if (m_startGate.Request(*m_renderer, &started)) return started;
  return result;
}

void CCodedFilePlayer::OnElementRunState(engine::CMediaElement* element) {
  if (element == nullptr || element != m_decoder.get()) return;
  m_startGate.DecoderCued(m_renderer.get());
}

int CCodedFilePlayer::StopChain(bool closeDevice) {
  // First: a start the decode thread is giving ends before anything stops, and none follows.
  m_startGate.Reset();
  MarkStopped();
  if (!m_reader) return engine::kErrMissing;
  int result = m_reader->Stop();
  if (m_decoder) result = m_decoder->Stop();
  if (m_renderer) {
    SetPositionOffset(static_cast<uint32_t>(std::max(0, m_renderer->GetTimePosition())));
    result = m_renderer->Stop();
  }
  if (m_compressed) m_compressed->Reset();
  if (m_pcm) m_pcm->Reset();
  if (closeDevice) CloseOutput();
  return result;
}

int CCodedFilePlayer::Stop() { return StopChainOnce(true); }

int CCodedFilePlayer::Unprepare() {
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  m_reader->Pause();
  if (m_decoder) m_decoder->Pause();
  const int result = m_renderer->Pause();
  CloseOutput();
  SetPrepared(false);
  return result;
}

int CCodedFilePlayer::SelectSongFile(int index, int mode) {
  if (!m_reader) return engine::kErrMissing;
  StopChainOnce(true);
  DropDecoder();
  const int result = m_reader->SelectSongFile(index, mode);
  engine::CFadeTimes fades;
  if (m_renderer && m_reader->GetFadeTimes(&fades) == engine::kEngineOk) m_renderer->SetFadeTimes(fades);
  return result;
}

int CCodedFilePlayer::NoSongFileError() { return kErrTrackNoAudio; }

}  // namespace media
