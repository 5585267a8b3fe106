/*
 * Plays a WAV file through a reader, a ring sized to two seconds of the file's byte rate, and a
 * wave renderer at the file's rate. Open builds and connects the three. Prepare opens the renderer
 * and prepares the reader, then the renderer. Play either restarts a paused renderer or prepares
 * and starts the reader before the renderer. A stop keeps the renderer's time as the position
 * offset for the next Prepare, and Close unlinks the ring before retiring it.
 */
#include "media/wav_media.h"

#include <algorithm>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"
#include "media/track_file_source.h"

namespace media {

CWavMedia::~CWavMedia() {
  Close();
  Destroy();
}

void CWavMedia::Destroy() {
  // These base pointers refer to the reader and renderer, so they are cleared before those objects
  // are freed below.
  m_source = nullptr;
  m_output = nullptr;
  // Elements before the buffer they are connected to.
  m_renderer.reset();
  m_reader.reset();
  m_ring.reset();
}

int CWavMedia::Open(const std::string& path) {
  Close();
  m_openRefusal.clear();
  if (!m_reader) m_reader.reset(new (std::nothrow) CWavReader(this));
  if (!m_reader || !MakeRenderer()) return Fail(engine::kErrDeviceCreateFailed);
  m_source = m_reader.get();
  m_output = m_renderer.get();
  m_reader->SetRegularFilesOnly(true);
  const int result = m_reader->Open(path, 0);
  if (result != engine::kEngineOk) {
    m_openRefusal = m_reader->GetHeaderProblem();
    return Fail(result);
  }
  // A header over no samples would play nothing and end without a word.
  if (m_reader->GetDataLength() == 0) return Fail(kErrTrackNoAudio);
  // Two seconds of audio: 16-bit stereo at 44100 Hz has avgBytesPerSec 176400, which gives a ring
  // of 352800 bytes.
  const size_t size = 2 * size_t{m_reader->GetFormatBlock().avgBytesPerSec};
  m_ring.reset(new (std::nothrow) engine::CRingBuffer(size, m_reader.get(), m_renderer.get()));
  if (!m_ring || m_ring->GetCapacity() == 0) return Fail(engine::kErrDeviceCreateFailed);
  m_reader->ConnectOutput(m_ring.get());
  m_renderer->ConnectInput(m_ring.get());
  SetPositionOffset(0);
  return engine::kEngineOk;
}

int CWavMedia::Prepare() {
  if (IsPrepared()) return engine::kEngineOk;
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  engine::CMediaFormat format;
  m_reader->GetSongFileInfo(0, &format);
  format.UseRequestedRate();
  m_renderer->Close();
  int result = m_renderer->Open(format, engine::CWaveRenderer::kHeaderCountOfPlayers);
  if (result != engine::kEngineOk) return result;
  m_renderer->SetStartTime(GetPositionOffset());
  result = m_reader->Prepare();
  if (result != engine::kEngineOk) return result;
  result = m_renderer->Prepare();
  if (result == engine::kEngineOk) SetPrepared(true);
  return result;
}

int CWavMedia::Unprepare() {
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  m_reader->Pause();
  const int result = m_renderer->Pause();
  SetPrepared(false);
  return result;
}

int CWavMedia::Play() {
  // A paused run needs only its renderer restarted; the reader and the ring keep their state.
  if (TakePaused()) {
    return m_renderer ? m_renderer->Start() : engine::kErrMissing;
  }
  int result = Prepare();
  if (result != engine::kEngineOk) return result;
  result = m_reader->Start();
  if (result != engine::kEngineOk) return result;
  MarkPlaying();
  return m_renderer->Start();
}

int CWavMedia::Stop() { return StopChainOnce(true, true); }

int CWavMedia::StopChain(bool closeDevice) {
  if (!m_reader) return engine::kErrMissing;
  m_reader->Stop();
  if (m_renderer) {
    // A negative renderer time is taken as 0; this offset is where the next Prepare starts the
    // renderer.
    SetPositionOffset(static_cast<uint32_t>(std::max(0, m_renderer->GetTimePosition())));
    m_renderer->Stop();
  }
  if (closeDevice) CloseOutput();
  if (m_ring) m_ring->Reset();
  MarkStopped();
  return engine::kEngineOk;
}

void CWavMedia::CloseOutput() {
  if (m_renderer) m_renderer->Close();
}

int CWavMedia::Close() {
  if (m_reader) {
    Stop();
    m_reader->Close();
  }
  CloseOutput();
  if (m_ring) {
    m_ring->DetachListeners();
    // Both ends drop their links to the ring before it is retired, so neither reaches it after
    // FreeRetired.
    if (m_reader) m_reader->ClearOutput();
    if (m_renderer) m_renderer->ClearInput();
    Retire(std::move(m_ring));
  }
  FreeRetired();
  SetPositionOffset(0);
  return engine::kEngineOk;
}

}  // namespace media
