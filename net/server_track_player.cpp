#include "net/server_track_player.h"

#include <algorithm>
#include <new>

#include "engine/block_queue.h"
#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "engine/service_base.h"
#include "engine/stage/decoder_stage.h"
#include "engine/wave_renderer.h"
#include "foundation/player_settings.h"
#include "foundation/url_scheme.h"
#include "media/stream_locator.h"
#include "net/message_window.h"
#include "net/net_audio_source.h"
#include "net/net_errors.h"
#include "platform/thread.h"

namespace {

// Posted to the player's own thread by reports of other threads: the kind in the low bits,
// the run above them.
constexpr unsigned kStopSource = 1;
constexpr unsigned kDecoderOutput = 2;
constexpr unsigned kDecoderCued = 3;
constexpr unsigned kOutputDrained = 4;
constexpr unsigned kPostKindBits = 4;
constexpr unsigned kPostKindMask = (1u << kPostKindBits) - 1;

constexpr uint32_t kRingThreshold = kServerTrackRingBytes / 2;

}  // namespace

CServerTrackPlayer::CServerTrackPlayer(engine::CServiceBase* owner)
    : CLocalPlayer(owner), m_userThread(platform::CurrentThreadId()) {
  m_window = std::make_unique<net::CNetMessageWindow>([this](unsigned id) { OnPosted(id); }, nullptr);
}

CServerTrackPlayer::~CServerTrackPlayer() {
  Close();
  Destroy();
  m_window.reset();
}

bool CServerTrackPlayer::OnUserThread() const { return platform::CurrentThreadId() == m_userThread; }

void CServerTrackPlayer::Destroy() {
  m_source = nullptr;
  m_output = nullptr;
  // Elements before the buffers they are connected to.
  m_renderer.reset();
  m_decoder.reset();
  m_net.reset();
  m_ring.reset();
  m_queue.reset();
}

// ---- Settings and locators

uint32_t CServerTrackPlayer::QueueBytes(uint32_t rateKbps, uint32_t bufferMs) {
  return std::min<uint32_t>(rateKbps, 256) * bufferMs / 8;
}

ServerConnectionSettings CServerTrackPlayer::ReadSettings() {
  ServerConnectionSettings settings;
  const CPlayerSettings* profile = m_owner ? m_owner->GetSettings() : nullptr;
  if (!profile) return settings;
  settings.haveSettings = true;
  settings.rate = static_cast<uint32_t>(std::max(0, profile->GetStreamingBandwidth()));
  settings.bufferMs = static_cast<uint32_t>(std::max(0, profile->GetBufferMs()));
  settings.udp = profile->GetProtocol() == 1;
  settings.udpPort = settings.udp ? static_cast<unsigned>(profile->GetUdpPort()) : 0;
  if (profile->GetUseProxy() == 2) {
    // The whole name: one too long for a host is refused when the connection is asked for, where
    // a name left out would go around the relay the user chose, straight to the server.
    settings.relayHost = profile->ProxyNameText().value_or("");
    settings.relayPort = static_cast<unsigned>(profile->GetProxyPort());
  }
  return settings;
}

int CServerTrackPlayer::ParseTrackUrl(const std::string& locator) {
  size_t prefix = 0;
  const int type = foundation::GetUrlScheme(locator, &prefix);
  if (type == foundation::kSchemeNone) return engine::kErrInvalidFile;
  if (!m_net) {
    m_net.reset(new (std::nothrow) CNetAudioSource(this));
    if (!m_net) return engine::kErrOutOfMemory;
    m_source = m_net.get();
  }
  m_net->SetReference(locator);
  media::StreamLocator parsed{};
  const bool download = foundation::IsDownloadScheme(type);
  const int ok = type == kLocatorStream || type == kLocatorDownload
                     ? media::ParseStreamLocator(std::string_view(locator).substr(prefix), download, parsed)
                     : media::ParseProxiedStreamLocator(locator, download, parsed);
  if (!ok) return engine::kErrInvalidFile;
  m_host = parsed.host;
  m_port = parsed.port;
  m_mediaNumber = parsed.media_number;
  m_mediaName.assign(parsed.media_name, std::min<size_t>(parsed.media_name_length, sizeof parsed.media_name));
  if (type == kLocatorHttpStream || type == kLocatorHttpDownload) {
    m_httpAddress = parsed.proxy_url;
    m_deliveryHost = parsed.server_host;
    m_deliveryPort = parsed.server_port;
  } else {
    m_httpAddress.clear();
    m_deliveryHost.clear();
    m_deliveryPort = 0;
  }
  return type;
}

// ---- Opening and connecting

int CServerTrackPlayer::Open(const std::string& locator) {
  Close();
  const int type = ParseTrackUrl(locator);
  if (type < 0) {
    if (m_owner) m_owner->OnError(this, type);
    return type;
  }
  m_type = type;
  // Both download forms (direct and through a front end) continue a registered partial file.
  if (foundation::IsDownloadScheme(type)) FindPartialDownload(locator);
  return Connect(false);
}

int CServerTrackPlayer::Connect(bool reconnect) {
  m_sourceCued = false;
  m_decoderCued = false;
  if (!m_net) {
    m_net.reset(new (std::nothrow) CNetAudioSource(this));
    if (!m_net) return engine::kErrOutOfMemory;
    m_source = m_net.get();
  }
  const ServerConnectionSettings settings = ReadSettings();
  m_bufferMs = settings.bufferMs;
  // TCP and the front end carry the stream as one byte stream; RTP packets are scheduled.
  m_setDeliveryFlag = settings.haveSettings;
  m_continuousStream = !settings.udp || !m_httpAddress.empty();
  const char* relay = settings.relayHost.empty() ? nullptr : settings.relayHost.c_str();
  const char* http = m_httpAddress.empty() ? nullptr : m_httpAddress.c_str();
  const char* delivery = m_deliveryHost.empty() ? nullptr : m_deliveryHost.c_str();
  int result = 0;
  if (foundation::IsDownloadScheme(m_type)) {
    result = m_net->OpenDownload(relay, settings.relayPort, m_host.c_str(), m_port, m_mediaNumber, m_mediaName.c_str(),
                                 m_mediaName.size(), settings.rate, m_resume[0], m_resume[1], m_resume[2], http,
                                 delivery, m_deliveryPort);
  } else {
    if (!MakeRenderer()) result = engine::kErrOutOfMemory;
    if (result == 0) m_output = m_renderer.get();
    if (result == 0 && !m_queue) {
      m_queue.reset(new (std::nothrow) engine::CBlockQueue(QueueBytes(settings.rate, settings.bufferMs), m_net.get(), nullptr));
      if (!m_queue) result = engine::kErrOutOfMemory;
    }
    if (result == 0) {
      m_net->ConnectOutput(m_queue.get());
      result = m_net->OpenStream(relay, settings.relayPort, m_host.c_str(), m_port, settings.udpPort, m_mediaNumber,
                                 m_mediaName.c_str(), m_mediaName.size(), settings.rate, reconnect, http, delivery,
                                 m_deliveryPort);
    }
  }
  if (result != 0) {
    if (m_type != kLocatorDownload) Close();
    if (m_owner) m_owner->OnError(this, result);
  }
  return result;
}

// ---- Reports of the elements

void CServerTrackPlayer::OnSourceReady(engine::CMediaElement* element) {
  if (!m_net || element != m_net.get()) return;
  int content = 0;
  if (GetContentType(&content) != 0 || content != kContentDownload) {
    engine::CFadeTimes fades;
    m_net->GetFadeTimes(&fades);
    if (m_renderer) m_renderer->SetFadeTimes(fades);
    CStreamStats stats;
    m_net->GetStreamStats(&stats);
    // Half the buffer time of the stream's own rate, in bytes; half the queue without a rate.
    uint32_t prebuffer = 0;
    if (stats.rateKbps > 0)
      prebuffer = m_bufferMs * stats.rateKbps / 16;
    else if (m_queue)
      prebuffer = static_cast<uint32_t>(m_queue->GetCapacity() / 2);
    m_net->SetPrebufferBytes(prebuffer);
  }
  if (m_owner) m_owner->OnMediaStarted(this);
}

void CServerTrackPlayer::OnElementStarted(engine::CMediaElement* element) {
  if (!element) return;
  if (m_net && element == m_net.get()) {
    if (!m_decoderBuilt) BuildDecoderChain();
    // An output that could not open has told its error and stopped the chain: nothing more.
    if (StartDecoding() && m_owner) m_owner->OnMediaPlaying(this);
    return;
  }
  if (m_decoder && element == m_decoder.get()) {
    // On the decode thread, at its first output: the run-state threshold is the decoder's own
    // setting, made before it goes on writing; the output opens on the user-interface thread.
    engine::CMediaFormat format;
    m_decoder->GetOutputFormat(&format);
    const uint32_t bytesPerSecond = format.GetSampleRate() * format.GetChannels() * format.GetBytesPerSample();
    if (bytesPerSecond > 0) m_decoder->SetStartThreshold(bytesPerSecond);
    PostForRun(kDecoderOutput);
  }
}

void CServerTrackPlayer::BuildDecoderChain() {
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  if (!m_decoder && format.GetCodecType() != engine::kCodecLinearPcm) {
    m_decoder.reset(new (std::nothrow) engine::CDecoderStage(this));
    if (m_decoder) {
      if (m_setDeliveryFlag) m_decoder->SetContinuousStream(m_continuousStream);
      const uint8_t* config = nullptr;
      size_t length = 0;
      m_net->GetCodecConfig(&config, &length);
      m_decoder->Configure(config, static_cast<uint32_t>(length), format);
    }
  }
  m_decoderBuilt = true;
  if (!m_queue || !m_renderer) return;
  if (m_decoder) {
    m_queue->SetConsumer(m_decoder.get());
    m_decoder->ConnectInput(m_queue.get());
    if (!m_ring) m_ring.reset(new (std::nothrow) engine::CRingBuffer(kServerTrackRingBytes, m_decoder.get(), m_renderer.get()));
    if (!m_ring) return;
    m_decoder->SetStartThreshold(kRingThreshold);
    m_decoder->ConnectOutput(m_ring.get());
    m_renderer->ConnectInput(m_ring.get());
  } else {
    m_queue->SetConsumer(m_renderer.get());
    m_renderer->ConnectInput(m_queue.get());
  }
}

bool CServerTrackPlayer::StartDecoding() {
  if (!m_net) return false;
  const uint32_t start = m_net->GetStartPosition();
  const uint32_t duration = static_cast<uint32_t>(std::max(0, m_net->GetDuration()));
  // What the decode thread needs of the stream is taken here, before the decoder starts: the
  // source's own state belongs to this thread.
  GetCurrentSongFileInfo(&m_streamFormat);
  m_streamStart = start;
  m_streamDuration = duration;
  if (m_decoder) {
    m_decoder->SetStartTime(0);
    m_decoder->SetEndTime(duration > start ? duration - start : 0);
    m_decoder->Start();
    return true;
  }
  // Linear PCM: the output reads the queue as the stream's own format.
  if (!m_renderer) return false;
  if (m_outputOpen) return true;
  engine::CMediaFormat format;
  GetCurrentSongFileInfo(&format);
  format.UseRequestedRate();
  SetPositionOffset(start);
  m_renderer->SetStartTime(start);
  const int result = m_renderer->Open(format, 2 * 8 + 8);
  if (result != engine::kEngineOk) {
    // The renderer has told the owner why; the rest of the chain stops without a word.
    StopChain(true);
    return false;
  }
  m_outputOpen = true;
  CueElement(false);
  return true;
}

void CServerTrackPlayer::OpenOutputFromDecoder() {
  if (!m_renderer || !m_decoder || !m_net || m_outputOpen) return;
  engine::CMediaFormat format = m_streamFormat;
  m_decoder->GetOutputFormat(&format);
  const uint32_t bytesPerSecond = format.GetSampleRate() * format.GetChannels() * format.GetBytesPerSample();
  const uint32_t seconds = m_ring && bytesPerSecond > 0 ? static_cast<uint32_t>(m_ring->GetCapacity() / bytesPerSecond) : 2;
  const uint32_t start = m_streamStart;
  const uint32_t duration = m_streamDuration;
  SetPositionOffset(start);
  m_renderer->SetStartTime(start);
  m_renderer->SetPlayLength(duration > start ? duration - start : 0);
  const int result = m_renderer->Open(format, static_cast<int>(seconds * 8 + 8));
  if (result != engine::kEngineOk) {
    // The renderer has told the owner why; the rest of the chain stops without a word.
    if (IsPlaying() || IsPrepared()) StopChain(true);
    return;
  }
  m_outputOpen = true;
  // The source learns the output format; the decoder's cue, posted after its first output,
  // comes after this.
  m_net->SetStreamFormat(0, &format);
}

void CServerTrackPlayer::OnElementRunState(engine::CMediaElement* element) {
  if (!element) return;
  if (m_net && element == m_net.get()) CueElement(true);
  else if (m_decoder && element == m_decoder.get()) PostForRun(kDecoderCued);
}

void CServerTrackPlayer::CueElement(bool source) {
  (source ? m_sourceCued : m_decoderCued) = true;
  if (m_sourceCued && m_decoderCued && m_outputOpen && !IsPaused() && m_renderer && !m_outputStarted) {
    m_outputStarted = true;
    m_renderer->Start();
  }
}

void CServerTrackPlayer::OnElementFinished(engine::CMediaElement* element) {
  // A server status: the track stops where it is.
  if (!m_net || element != m_net.get()) return;
  Stop();
  if (m_owner) m_owner->OnMediaStopped(this, 0);
}

void CServerTrackPlayer::OnElementDrained(engine::CMediaElement* element) {
  if (OnUserThread() || !m_renderer || element != m_renderer.get()) {
    CLocalPlayer::OnElementDrained(element);
    return;
  }
  PostForRun(kOutputDrained);
}

void CServerTrackPlayer::PostForRun(unsigned kind) {
  if (m_window) m_window->Post(kind | (m_run.load() << kPostKindBits));
}

void CServerTrackPlayer::OnElementError(engine::CMediaElement* element, int code) {
  CMediaNode::OnElementError(element, code);
}

void CServerTrackPlayer::OnPosted(unsigned id) {
  const unsigned kind = id & kPostKindMask;
  if (kind == kStopSource) {
    if (!IsPlaying() && m_net) m_net->Stop();
    return;
  }
  // Reports of a run that a stop or a new start has ended meanwhile are dropped.
  if ((id >> kPostKindBits) != (m_run.load() & (~0u >> kPostKindBits))) return;
  if (kind == kDecoderOutput) {
    OpenOutputFromDecoder();
  } else if (kind == kDecoderCued) {
    CueElement(false);
  } else if (kind == kOutputDrained) {
    CLocalPlayer::OnElementDrained(m_renderer.get());
  }
}

// ---- Transport

int CServerTrackPlayer::Prepare() { return m_net ? m_net->Prepare() : engine::kErrMissing; }

int CServerTrackPlayer::Unprepare() { return m_net ? m_net->Unprepare() : engine::kErrMissing; }

int CServerTrackPlayer::Play() {
  if (!m_net) return engine::kErrMissing;
  if (TakePaused()) {
    m_net->Resume();
    if (!m_renderer) return engine::kErrMissing;
    m_outputStarted = true;
    return m_renderer->Start();
  }
  if (IsPlaying()) StopChain(true);
  if (m_queue) m_queue->Reset();
  if (m_ring) m_ring->Reset();
  m_outputStarted = false;
  ++m_run;
  const int result = m_net->Start();
  if (result == 0) SetPlaying(true);
  SetPaused(false);
  return result;
}

int CServerTrackPlayer::StopChain(bool closeDevice) {
  ++m_run;
  m_sourceCued = false;
  m_decoderCued = false;
  m_outputStarted = false;
  MarkStopped();
  int result = engine::kErrMissing;
  // The source's requests go over the socket, which lives on the user-interface thread.
  if (m_net) {
    if (OnUserThread())
      result = m_net->Stop();
    else if (m_window)
      m_window->Post(kStopSource);
  }
  if (m_decoder) result = m_decoder->Stop();
  if (m_renderer) {
    SetPositionOffset(GetPosition());
    result = m_renderer->Stop();
    if (closeDevice) CloseOutput();
  }
  if (m_queue) m_queue->Reset();
  if (m_ring) m_ring->Reset();
  return result;
}

void CServerTrackPlayer::CloseOutput() {
  if (m_renderer) m_renderer->Close();
  m_outputOpen = false;
}

int CServerTrackPlayer::Stop() {
  if (!IsPlaying()) {
    // The end of playback stopped the chain with the device left open.
    CloseOutput();
    return engine::kErrMissing;
  }
  return StopChain(true);
}

int CServerTrackPlayer::Pause() {
  if (!m_renderer || !m_output) return engine::kErrMissing;
  const int paused = m_renderer->PauseOutput();
  if (paused != engine::kEngineOk) return paused;
  const int result = m_net ? m_net->Pause() : engine::kErrMissing;
  SetPaused(true);
  return result;
}

// ---- Reconnecting

void CServerTrackPlayer::ReleaseChain(bool keepDecoder) {
  // A restart keeps the decoder and the buffers as they are linked.
  if (keepDecoder) return;
  if (m_ring) {
    m_ring->DetachListeners();
    if (m_decoder) m_decoder->ClearOutput();
    if (m_renderer) m_renderer->ClearInput();
    Retire(std::move(m_ring));
  }
  if (m_queue) {
    m_queue->DetachListeners();
    if (m_decoder) m_decoder->ClearInput();
    if (m_renderer) m_renderer->ClearInput();
    if (m_net) m_net->ClearOutput();
    Retire(std::move(m_queue));
  }
  if (m_decoder) m_decoder->Close();
  Retire(std::move(m_decoder));
  m_decoderBuilt = false;
}

int CServerTrackPlayer::ConnectAgain(bool keepDecoder) {
  const bool wasPlaying = IsPlaying();
  const uint32_t position = wasPlaying ? GetPosition() : GetPositionOffset();
  Stop();
  CloseOutput();
  ReleaseChain(keepDecoder);
  const int result = Connect(true);
  if (result != 0) return result;
  Seek(position);
  if (wasPlaying) return Play();
  return 0;
}

int CServerTrackPlayer::Reconnect() {
  if (m_type == 0) return engine::kErrMissing;
  if (m_type != kLocatorStream && m_type != kLocatorHttpStream) return 0;
  return ConnectAgain(false);
}

int CServerTrackPlayer::Restart() {
  if (m_type == 0) return 0;
  return ConnectAgain(true);
}

int CServerTrackPlayer::Close() {
  if (IsPlaying()) StopChain(true);
  if (m_net) m_net->Close();
  if (m_decoder) m_decoder->Close();
  m_decoderBuilt = false;
  CloseOutput();
  ReleaseChain(false);
  FreeRetired();
  m_partialPath.clear();
  SetPositionOffset(0);
  m_type = 0;
  m_httpAddress.clear();
  return engine::kEngineOk;
}

// ---- Questions

int CServerTrackPlayer::GetContentType(int* value) {
  if (m_type == kLocatorDownload) {
    *value = kContentDownload;
    return engine::kEngineOk;
  }
  return m_net ? m_net->GetContentType(value) : engine::kErrMissing;
}

int CServerTrackPlayer::GetStreamStats(CStreamStats* stats) {
  *stats = {};
  if (m_net) m_net->GetStreamStats(stats);
  return 0;
}
