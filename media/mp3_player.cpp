/*
 * Plays an MP3 file through a chain of three elements: the file source moves the raw bytes of the
 * audio range into a compressed ring, the decoder stage turns them into PCM in a second ring, and
 * the wave renderer plays that. Open creates the source and renderer and opens the file; Prepare
 * creates the decoder and both rings as needed and primes the elements; Play starts them. The
 * renderer starts only once the decoder reports its run state, through a flag that Play and
 * OnElementRunState share.
 */
#include "media/mp3_player.h"

#include <algorithm>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"
#include "media/track_cd_image_chain.h"

namespace media {

// Two seconds of PCM in the decoder's output format: 44100 Hz stereo at 2 bytes per sample gives
// 44100·2·2·2 = 352800 bytes. A smaller result is raised to 4096, and the size is then rounded
// down to a multiple of 4.
size_t Mp3PcmRingSize(const engine::CMediaFormat& format) {
  const size_t size = size_t{format.GetSampleRate()} * 2 * format.GetChannels() * format.GetBytesPerSample();
  return std::max<size_t>(size, 4096) & ~size_t{3};
}

CMp3Player::~CMp3Player() {
  Close();
  Destroy();
}

void CMp3Player::Destroy() {
  // These are plain pointers to the reader and renderer, so they are cleared before those elements
  // go.
  m_source = nullptr;
  m_output = nullptr;
  // Elements before the buffers they are connected to.
  m_renderer.reset();
  m_decoder.reset();
  m_reader.reset();
  m_pcm.reset();
  m_compressed.reset();
}

int CMp3Player::Fail(int code) {
  Destroy();
  // A failed Open ends here, so it leaves no elements behind, and the owner hears of the code
  // before the caller does.
  if (m_owner) m_owner->OnError(this, code);
  return code;
}

int CMp3Player::Open(const std::string& path) {
  Close();
  // The source and renderer outlive Close and are reused by the next Open; only Destroy drops
  // them.
  if (!m_reader) m_reader.reset(new (std::nothrow) CMp3FileSource(this));
  if (!m_renderer) m_renderer.reset(new (std::nothrow) engine::CWaveRenderer(this));
  if (!m_reader || !m_renderer) return Fail(engine::kErrDeviceCreateFailed);
  m_source = m_reader.get();
  m_output = m_renderer.get();
  const int result = m_reader->Open(path, 0);
  if (result != engine::kEngineOk) return Fail(result);
  m_decoderStarted = false;
  m_startPending = false;
  m_positionOffset = 0;
  return engine::kEngineOk;
}

void CMp3Player::DropDecoder() {
  // The ring's listeners are detached and both of its ends released before the ring goes, so
  // neither the source nor the decoder keeps a pointer to it.
  if (m_compressed) {
    m_compressed->DetachListeners();
    if (m_decoder) m_decoder->ClearInput();
    if (m_reader) m_reader->ClearOutput();
  }
  if (m_decoder) m_decoder->Close();
  m_decoder.reset();
  m_compressed.reset();
}

int CMp3Player::Close() {
  if (m_reader) StopChain(true);
  CloseOutput();
  if (m_reader) m_reader->Close();
  if (m_renderer) m_renderer->Close();
  DropDecoder();
  m_positionOffset = 0;
  return engine::kEngineOk;
}

int CMp3Player::OpenOutput() {
  if (m_outputOpen) return engine::kEngineOk;
  if (!m_reader || !m_renderer || !m_decoder) return engine::kErrMissing;
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  m_decoder->GetOutputFormat(&format);
  const size_t size = Mp3PcmRingSize(format);
  m_pcm.reset(new (std::nothrow) engine::CRingBuffer(size, m_decoder.get(), m_renderer.get()));
  if (!m_pcm || m_pcm->GetCapacity() == 0) {
    m_pcm.reset();
    return engine::kErrDeviceCreateFailed;
  }
  // The decoder holds back until half the ring is filled: 176400 bytes in the 44100 Hz stereo
  // example.
  m_decoder->SetStartThreshold(static_cast<uint32_t>(size / 2));
  m_decoder->ConnectOutput(m_pcm.get());
  m_renderer->ConnectInput(m_pcm.get());
  m_renderer->Close();
  const int result = m_renderer->Open(format, engine::CWaveRenderer::kHeaderCountOfPlayers);
  if (result == engine::kEngineOk)
    m_outputOpen = true;
  else
    CloseOutput();
  return result;
}

int CMp3Player::CloseOutput() {
  int result = engine::kEngineOk;
  if (m_outputOpen && m_renderer) result = m_renderer->Close();
  m_outputOpen = false;
  if (m_pcm) {
    m_pcm->DetachListeners();
    if (m_decoder) m_decoder->ClearOutput();
    if (m_renderer) m_renderer->ClearInput();
    m_pcm.reset();
  }
  return result;
}

int CMp3Player::Prepare() {
  if (m_prepared) return engine::kEngineOk;
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  // The decoder and compressed ring are made once per selection. DropDecoder discards them on
  // Close and SelectSongFile, so that the next Prepare builds them from the new format.
  if (!m_decoder) {
    m_decoder.reset(new (std::nothrow) engine::CDecoderStage(this));
    if (!m_decoder) return engine::kErrDeviceCreateFailed;
    const int result = m_decoder->Configure(nullptr, 0, format);
    if (result != engine::kEngineOk) return result;
  }
  if (!m_compressed) {
    m_compressed.reset(new (std::nothrow) engine::CRingBuffer(TrackSourceRingSize(format), m_reader.get(), m_decoder.get()));
    if (!m_compressed || m_compressed->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_decoder->ConnectInput(m_compressed.get());
    m_reader->ConnectOutput(m_compressed.get());
  }
  // Every start takes the skip of the last seek: a seek while the ring exists moves the source
  // to another point, with another rest to skip.
  m_decoder->SetStartTime(m_reader->GetSkipTime());
  int result = OpenOutput();
  if (result != engine::kEngineOk) return result;
  // The renderer's clock resumes at the position StopChain saved; it is 0 after Open or Close.
  m_renderer->SetStartTime(m_positionOffset);
  // The renderer first: it must be primed before data can arrive from the decode thread.
  result = m_renderer->Prepare();
  if (result == engine::kEngineOk) result = m_decoder->Prepare();
  if (result == engine::kEngineOk) result = m_reader->Prepare();
  if (result == engine::kEngineOk) m_prepared = true;
  return result;
}

int CMp3Player::Play() {
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  if (m_reader->GetSongFileCount() < 1) {
    OnElementError(m_reader.get(), kErrTrackNoAudio);
    return kErrTrackNoAudio;
  }
  if (m_paused) {
    m_paused = false;
    return m_renderer->Start();
  }
  int result = Prepare();
  if (result != engine::kEngineOk) return result;
  result = m_reader->Start();
  if (result != engine::kEngineOk) return result;
  m_playing = true;
  m_paused = false;
  // Pending before the decoder starts: it may report its run state at once.
  m_startPending = !m_decoderStarted;
  result = m_decoder->Start();
  // Whichever of Play and OnElementRunState takes the pending flag first starts the renderer, so
  // it is started once even when the run state arrives during Start.
  if (m_decoderStarted && m_startPending.exchange(false)) return m_renderer->Start();
  return result;
}

void CMp3Player::OnElementRunState(engine::CMediaElement* element) {
  // Only the decoder's run state counts.
  if (element == nullptr || element != m_decoder.get()) return;
  m_decoderStarted = true;
  if (m_startPending.exchange(false) && m_renderer) m_renderer->Start();
}

int CMp3Player::StopChain(bool closeDevice) {
  m_prepared = false;
  m_playing = false;
  m_paused = false;
  m_decoderStarted = false;
  m_startPending = false;
  if (!m_reader) return engine::kErrMissing;
  int result = m_reader->Stop();
  if (m_decoder) result = m_decoder->Stop();
  if (m_renderer) {
    // The position is clamped at 0 and kept for the next Prepare. The result returned is that of
    // the last element stopped.
    m_positionOffset = static_cast<uint32_t>(std::max(0, m_renderer->GetTimePosition()));
    result = m_renderer->Stop();
  }
  // Both rings are emptied, so a restart does not play bytes from before the stop.
  if (m_compressed) m_compressed->Reset();
  if (m_pcm) m_pcm->Reset();
  if (closeDevice) CloseOutput();
  return result;
}

int CMp3Player::Stop() {
  if (!m_playing && !m_prepared) return engine::kErrMissing;
  return StopChain(true);
}

int CMp3Player::Unprepare() {
  if (!m_reader || !m_renderer) return engine::kErrMissing;
  m_reader->Pause();
  if (m_decoder) m_decoder->Pause();
  const int result = m_renderer->Pause();
  CloseOutput();
  m_prepared = false;
  return result;
}

void CMp3Player::OnElementDrained(engine::CMediaElement* element) {
  if (element != m_output || !m_output) {
    CMediaNode::OnElementDrained(element);
    return;
  }
  const int wasPlaying = m_playing ? 1 : 0;
  // When the renderer runs dry, the chain stops but its device stays open, and the owner learns
  // whether it was playing.
  if (wasPlaying) StopChain(false);
  if (m_owner) m_owner->OnMediaStopped(this, wasPlaying);
}

int CMp3Player::SelectSongFile(int index, int mode) {
  if (!m_reader) return engine::kErrMissing;
  if (m_playing || m_prepared) StopChain(true);
  // The decoder goes before the new song file is chosen, since it was configured for the old one's
  // format.
  DropDecoder();
  const int result = m_reader->SelectSongFile(index, mode);
  engine::CFadeTimes fades;
  if (m_renderer && m_reader->GetFadeTimes(&fades) == engine::kEngineOk) m_renderer->SetFadeTimes(fades);
  return result;
}

}  // namespace media
