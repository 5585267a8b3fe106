/*
 * Runs the stream side of a server track. OpenStream makes a client socket, plus an RTP receiver
 * for UDP delivery; the element operations become socket requests; and the socket's callbacks
 * record what the server reports. m_ready, m_startPending and m_connectionLost tie these together:
 * a start asked for before OnReady waits and is sent there, and after a lost connection the next
 * Start or Resume reconnects through the owner. A dropped socket is retired rather than destroyed
 * in place, and a posted call frees it later.
 */
#include "net/net_audio_source.h"

#include <algorithm>
#include <cstring>

#include "engine/block_queue.h"
#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/media_node.h"
#include "engine/service_base.h"
#include "media/track_text.h"
#include "net/message_window.h"
#include "net/net_download_state.h"
#include "net/net_errors.h"
#include "net/net_texts.h"
#include "net/qv_client_socket.h"
#include "net/rtp_receiver.h"

namespace {

// Ids posted to the message window: the first frees the retired sockets, the second passes a
// consumer's wake-up to whichever socket is current.
constexpr unsigned kReleaseRetired = 1;
constexpr unsigned kWakeSocket = 2;

// Codec ids of the stream (and RTP payload types) as content types.
int ContentTypeOfCodec(uint32_t codec) {
  switch (codec) {
    case 100: return 4;
    case 101: return 5;
    case 103: return 11;
    case 104: return 16;
    case 105: return 17;
    default: return 10;
  }
}

}  // namespace

CNetAudioSource::CNetAudioSource(engine::CMediaNode* owner) : CSourceElement(owner), m_node(owner) {
  m_songFileCount = 1;
  // The client identification string is kept only when the owner's owner returns 0; any other
  // result leaves it null.
  if (m_node && m_node->GetOwner() && m_node->GetOwner()->GetClientVersionString(&m_clientId) != 0)
    m_clientId = nullptr;
  m_window = std::make_unique<net::CNetMessageWindow>([this](unsigned id) { OnPosted(id); }, nullptr);
}

CNetAudioSource::~CNetAudioSource() {
  Close();
  m_retiredSockets.clear();
  m_window.reset();
}

// ---- Output binding

int CNetAudioSource::ConnectOutput(engine::CBlockQueue* queue) {
  if (!queue) return engine::kErrNoBuffer;
  // A block queue serves as both the general output and the block output, so OpenStream can tell
  // which kind of output to give a new RTP receiver.
  m_output = queue;
  m_blockOutput = queue;
  if (m_socket) m_socket->SetDataSink(queue);
  if (m_rtp) m_rtp->SetBlockOutput(queue);
  return engine::kEngineOk;
}

int CNetAudioSource::SetOutput(engine::CRingBuffer* ring) {
  const int result = CSourceElement::SetOutput(ring);
  if (result != engine::kEngineOk) return result;
  // Clearing m_blockOutput marks the output as a ring buffer, and OpenStream then gives that ring
  // buffer to a new RTP receiver.
  m_blockOutput = nullptr;
  if (m_socket) m_socket->SetDataSink(ring);
  if (m_rtp) m_rtp->SetRingOutput(ring);
  return result;
}

int CNetAudioSource::ClearOutput() {
  m_output = nullptr;
  m_blockOutput = nullptr;
  if (m_socket) m_socket->SetDataSink(nullptr);
  return engine::kEngineOk;
}

// ---- Opening

int CNetAudioSource::OpenStream(const char* relayHost, unsigned relayPort, const char* host, unsigned port,
                                unsigned udpPort, uint32_t mediaNumber, const char* mediaName, size_t nameLength,
                                uint32_t rate, bool reconnect, const char* httpAddress, const char* deliveryHost,
                                unsigned deliveryPort) {
  // A reconnect only retires the old socket and keeps the text items, images and download state; a
  // fresh open clears all of them through Close.
  m_startPosition = 0;
  if (reconnect)
    ReleaseSocket();
  else
    Close();
  m_socket = std::make_unique<CQVClientSocket>(this, m_output);
  if (!m_socket->IsCreated()) {
    ReleaseSocket();
    m_startPending = false;
    return net::kErrSocket;
  }
  ReleaseRtp();
  unsigned rtcpPort = 0;
  // RTP is used only for UDP delivery without an HTTP address. Its control port then goes to the
  // server; otherwise 0 is sent.
  if (udpPort != 0 && httpAddress == nullptr) {
    m_rtp = CreateRtpReceiver(this);
    if (!m_rtp || !m_rtp->Open(udpPort)) {
      m_rtp.reset();
      Close();
      m_startPending = false;
      return net::kErrRtpPorts;
    }
    if (m_blockOutput)
      m_rtp->SetBlockOutput(m_blockOutput);
    else
      m_rtp->SetRingOutput(m_output);
    rtcpPort = m_rtp->GetControlPort();
  }
  m_ready = false;
  // The flag given to the socket is true only for a reconnect while some text item or image is
  // still held.
  const bool holdsItems = !m_textItems.empty() || !m_images[0].data.empty() || !m_images[1].data.empty();
  const int result = m_socket->ConnectToServer(relayHost, relayPort, host, port, rtcpPort, udpPort, mediaNumber,
                                               mediaName, nameLength, rate, reconnect && holdsItems, m_clientId,
                                               httpAddress, deliveryHost, deliveryPort);
  if (result != 0) {
    Close();
    m_startPending = false;
    return result;
  }
  // A reconnect keeps the items held: what the server sends again does not fit.
  m_textCapacity = m_textItems.empty() ? kNetTextItemCapacity : m_textItems.size();
  // The wait flag stays up until the server answers, and the lost flag is cleared so that Start
  // does not reconnect a second time.
  SetWaitingForServer(1);
  m_connectionLost = false;
  m_startPending = false;
  return 0;
}

// ---- Element operations

int CNetAudioSource::Prepare() {
  m_prepared = true;
  return engine::kEngineOk;
}

int CNetAudioSource::Unprepare() {
  m_prepared = false;
  return engine::kEngineOk;
}

int CNetAudioSource::RestartThroughOwner() { return m_node ? m_node->Restart() : engine::kErrMissing; }

// Start takes one of three paths. With a lost connection it reconnects through the owner, and if
// the server is not yet ready it leaves the start pending for OnReady. Without readiness it also
// defers. Otherwise it stops RTP and sends the start at m_startPosition, raising the wait flag
// only when that send succeeded.
int CNetAudioSource::Start() {
  if (!m_socket) {
    // A connection dropped for a lost service is made again by the owner.
    if (!m_connectionLost) return engine::kErrMissing;
  }
  if (m_output) m_output->SetEndOfData(false);
  if (m_connectionLost) {
    m_connectionLost = false;
    const int result = RestartThroughOwner();
    if (result != 0) return result;
    // The new connection starts once the server is ready.
    if (!m_ready) {
      m_startPending = true;
      return engine::kEngineOk;
    }
  }
  if (!m_socket) return engine::kErrMissing;
  if (m_rtp) m_rtp->Stop();
  if (!m_ready) {
    m_startPending = true;
    return engine::kEngineOk;
  }
  if (m_socket->SendStart(m_startPosition)) {
    m_streaming = true;
    SetWaitingForServer(1);
  }
  return engine::kEngineOk;
}

// The wait flag and any pending start are cleared even when there is nothing to stop. kErrSocket
// answers a source that has a socket but is not streaming.
int CNetAudioSource::Stop() {
  SetWaitingForServer(0);
  m_startPending = false;
  if (!m_socket) return engine::kErrMissing;
  if (!m_streaming) return net::kErrSocket;
  m_prepared = false;
  m_streaming = false;
  m_socket->SendStop(false);
  if (m_rtp) m_rtp->Stop();
  return engine::kEngineOk;
}

int CNetAudioSource::Pause() {
  SetWaitingForServer(0);
  if (!m_socket) return engine::kErrMissing;
  if (!m_streaming) return net::kErrSocket;
  m_streaming = false;
  m_socket->SendStop(true);
  return engine::kEngineOk;
}

// A lost connection is reconnected through the owner rather than resumed; if that succeeds before
// the server is ready, OnReady sends the start at the stored position.
int CNetAudioSource::Resume() {
  if (m_connectionLost) {
    m_connectionLost = false;
    const int result = RestartThroughOwner();
    if (result == 0 && !m_ready) m_startPending = true;
    return result;
  }
  if (!m_socket) return engine::kErrMissing;
  if (!m_socket->SendResume()) return net::kErrSocket;
  m_prepared = true;
  m_streaming = true;
  SetWaitingForServer(1);
  ShowRateStatus(IDS_PLAYING_AT, IDS_PLAYING_AUDIO, engine::StatusKind::kSettled);
  return engine::kEngineOk;
}

// A source that is not streaming only stores the position. A streaming one is stopped and started
// again at ms. The return value is ms as given, e.g. SeekTo(90000) returns 90000.
int CNetAudioSource::SeekTo(uint32_t ms) {
  const bool wasStreaming = m_streaming;
  if (wasStreaming) Stop();
  m_startPosition = ms;
  if (wasStreaming) Start();
  return static_cast<int>(ms);
}

uint32_t CNetAudioSource::GetPosition() {
  if (m_rtp) return m_rtp->GetBytesReceived();
  return m_socket ? m_socket->GetMediaBytes() : 0;
}

// Stop runs first, while the socket still exists; then RTP goes, the socket is retired, and every
// item the server sent is forgotten. A capacity of 0 makes AddTextItem drop items until the next
// open sets it again.
int CNetAudioSource::Close() {
  Stop();
  m_downloadSession = false;
  SetWaitingForServer(0);
  ReleaseRtp();
  ReleaseSocket();
  m_textItems.clear();
  m_textCapacity = 0;
  for (Image& image : m_images) image = {};
  FreeDownloadState();
  m_blob.clear();
  m_ready = false;
  m_startPending = false;
  m_streaming = false;
  m_connectionLost = false;
  m_pendingEntry = -1;
  return engine::kEngineOk;
}

// m_wakePosted allows one outstanding wake-up. The exchange sets it, and it is reset when the post
// fails so a later call can try again.
void CNetAudioSource::OnSpaceAvailable() {
  // On the decode thread, where the socket may be replaced at any moment: only a wake-up is
  // posted, and the user-interface thread hands it to whichever socket is current then.
  if (!m_wakePosted.exchange(true) && !(m_window && m_window->Post(kWakeSocket))) m_wakePosted.store(false);
}

void CNetAudioSource::ReleaseSocket() {
  if (!m_socket) return;
  // The socket may be inside one of its handlers (it reported what made us drop it): its handle
  // goes now, the object once the handler has returned. Without a window to post to, it stays
  // until the source goes.
  m_socket->Close();
  m_retiredSockets.push_back(std::move(m_socket));
  if (m_window) m_window->Post(kReleaseRetired);
}

void CNetAudioSource::OnPosted(unsigned id) {
  if (id == kReleaseRetired) {
    // Runs from the window's message handling, after the handler that asked for the release has
    // returned.
    m_retiredSockets.clear();
  } else if (id == kWakeSocket) {
    // The flag is reset before the socket is called, so room freed while the socket receives posts
    // a new wake-up instead of being lost.
    m_wakePosted.store(false);
    if (m_socket) m_socket->ReceiveAfterRoom();
  }
}

void CNetAudioSource::ReleaseRtp() {
  if (!m_rtp) return;
  m_rtp->Stop();
  m_rtp.reset();
}

// ---- Questions about the track

int CNetAudioSource::GetSongFileInfo(int index, engine::CMediaFormat* format) {
  if (!m_socket) return engine::kErrMissing;
  if (index < 0 || index >= 1) return engine::kErrNoSongFile;
  m_socket->GetSongFileInfo(format);
  if (m_rtp) {
    const uint32_t type = m_rtp->GetPayloadType();
    // RTP payload types 100 to 105 replace the socket's codec with codec types 2 to 7; for
    // example, type 104 gives 6.
    if (type >= 100 && type <= 105) format->SetCodecType(type - 98);
  }
  return engine::kEngineOk;
}

int CNetAudioSource::SetStreamFormat(int, const engine::CMediaFormat* format) {
  if (m_rtp && m_socket && format) {
    // remaining is 0 when the position is past the duration. For example, a duration of 180000 and
    // a position of 120000 leave 60000 ms, which MulDiv1000 scales by the sample rate.
    const uint32_t duration = m_socket->GetDuration();
    const uint32_t position = m_socket->GetPosition();
    const uint32_t remaining = duration > position ? duration - position : 0;
    m_rtp->SetExpectedSamples(engine::MulDiv1000(remaining, format->GetSampleRate()));
    m_rtp->SetSampleRate(format->GetSampleRate());
  }
  return engine::kEngineOk;
}

int CNetAudioSource::GetContentType(int* code) {
  // A download session gives its own content type before any codec is looked at, and RTP's payload
  // type is used ahead of the socket's codec id.
  if (m_downloadSession) {
    *code = kContentDownload;
    return engine::kEngineOk;
  }
  if (m_rtp) {
    *code = ContentTypeOfCodec(m_rtp->GetPayloadType());
    return engine::kEngineOk;
  }
  if (!m_socket) return engine::kErrMissing;
  *code = ContentTypeOfCodec(m_socket->GetCodecId());
  return engine::kEngineOk;
}

int CNetAudioSource::GetDuration() { return m_socket ? static_cast<int>(m_socket->GetDuration()) : 0; }

int CNetAudioSource::GetFadeTimes(engine::CFadeTimes* fades) {
  fades->fadeInMs = m_socket ? m_socket->GetFadeIn() : 0;
  fades->fadeOutMs = m_socket ? m_socket->GetFadeOut() : 0;
  return engine::kEngineOk;
}

int CNetAudioSource::GetDataLength() { return m_socket ? static_cast<int>(m_socket->GetTotalBytes()) : 0; }

int CNetAudioSource::GetCodecConfig(const uint8_t** config, size_t* length) {
  *config = m_blob.empty() ? nullptr : m_blob.data();
  *length = m_blob.size();
  return engine::kEngineOk;
}

int CNetAudioSource::GetBlob(int kind, uint8_t* buffer, size_t length) { return GetImage(kind, buffer, length); }

uint32_t CNetAudioSource::GetStreamRate() const { return m_socket ? m_socket->GetStreamRate() : 0; }

void CNetAudioSource::GetStreamStats(CStreamStats* stats) {
  *stats = {};
  if (m_rtp) {
    m_rtp->GetStreamStats(stats);
    stats->rateKbps = GetStreamRate();
  } else if (m_socket) {
    m_socket->GetStreamStats(stats);
  }
}

// A null buffer gets the full text length. Otherwise at most length - 1 bytes are copied and
// zero-terminated, then passed to ConvertMetadataText with the item's encoding; a 10-byte text in
// a 6-byte buffer copies 5. A length of 0 copies nothing.
int CNetAudioSource::GetTextItem(int key, char* buffer, size_t length) {
  const auto found = std::find_if(m_textItems.begin(), m_textItems.end(),
                                  [key](const TextItem& item) { return item.key == key; });
  if (found == m_textItems.end()) return engine::kErrAbsent;
  if (!buffer) return static_cast<int>(found->text.size());
  if (length == 0) return 0;
  const size_t n = std::min(found->text.size(), length - 1);
  std::memcpy(buffer, found->text.data(), n);
  buffer[n] = 0;
  media::ConvertMetadataText(found->encoding, buffer, n);
  return static_cast<int>(n);
}

// Image numbers 1 and 2 are stored at indexes 0 and 1. A null or too small buffer gets back the
// size needed; a completed copy returns 0.
int CNetAudioSource::GetImage(int number, uint8_t* buffer, size_t length) {
  if (number != 1 && number != 2) return engine::kErrAbsent;
  const Image& image = m_images[number - 1];
  if (image.data.empty()) return engine::kErrAbsent;
  if (!buffer || length < image.data.size()) return static_cast<int>(image.data.size());
  std::memcpy(buffer, image.data.data(), image.data.size());
  return 0;
}

// ---- Reports of the connection

void CNetAudioSource::ShowRateStatus(uint32_t atId, uint32_t plainId, engine::StatusKind kind) {
  ReportText(net::FormatRateStatus(atId, plainId, GetStreamRate()), kind);
}

void CNetAudioSource::OnStreamTotal(uint32_t bytes) {
  if (!m_rtp) return;
  m_rtp->SetExpectedBytes(bytes);
  if (m_socket) {
    engine::CMediaFormat format;
    m_socket->GetSongFileInfo(&format);
    m_rtp->SetSampleRate(format.GetSampleRate());
  }
}

void CNetAudioSource::OnCollecting() {
  m_streaming = true;
  SetWaitingForServer(0);
  if (m_owner) m_owner->OnElementStarted(this);
  ShowRateStatus(IDS_COLLECTING_AT, IDS_COLLECTING, engine::StatusKind::kBusy);
}

void CNetAudioSource::OnPlaying() {
  if (m_owner) m_owner->OnElementRunState(this);
  ShowRateStatus(IDS_PLAYING_AT, IDS_PLAYING_AUDIO, engine::StatusKind::kSettled);
}

void CNetAudioSource::OnStreamEnd() {
  if (m_owner) m_owner->OnElementDrained(this);
}

// Marks the connection lost and not ready, so the next Start, Resume or StartDownload reconnects
// through the owner; a download that is still being written then ends.
void CNetAudioSource::OnServerIdle(bool errorFollows) {
  m_connectionLost = true;
  m_ready = false;
  SetWaitingForServer(0);
  OnDownloadConnectionEnded(errorFollows);
}

void CNetAudioSource::OnServerStatus() {
  SetWaitingForServer(0);
  if (m_owner) m_owner->OnElementFinished(this);
}

// OnReady releases whatever waited for the server: a pending download entry comes first, otherwise
// a pending start outside a download session. m_startPending is cleared on every path that has a
// socket.
void CNetAudioSource::OnReady() {
  m_ready = true;
  SetWaitingForServer(0);
  if (m_owner) m_owner->OnSourceReady(this);
  ReportText(kQvTextReady, engine::StatusKind::kSettled);
  if (!m_socket) return;
  if (m_pendingEntry >= 0) {
    m_socket->SendDownloadStart(static_cast<uint32_t>(m_pendingEntry));
    m_pendingEntry = -1;
    SetWaitingForServer(1);
  } else if (m_startPending && !m_downloadSession) {
    if (m_socket->SendStart(m_startPosition)) {
      m_streaming = true;
      SetWaitingForServer(1);
    }
  }
  m_startPending = false;
}

void CNetAudioSource::StartRtp() {
  if (m_rtp) m_rtp->Start();
}

void CNetAudioSource::AddTextItem(const uint8_t* data, size_t length, int key, int encoding) {
  // The flag stays: a server that goes silent in the middle of its description must end in the
  // player's wait.
  if (m_textItems.size() >= m_textCapacity) return;
  // The capacity comes from OpenStream or OpenDownload. After Close it is 0, so items that arrive
  // then are dropped.
  m_textItems.push_back({std::string(reinterpret_cast<const char*>(data), length), key, encoding});
}

void CNetAudioSource::SetImage(const uint8_t* data, size_t length, int number, int value) {
  if (number != 1 && number != 2) return;
  Image& image = m_images[number - 1];
  image.value = static_cast<uint16_t>(value);
  image.data.assign(data, data + length);
}

void CNetAudioSource::SetBlob(const uint8_t* data, size_t length) { m_blob.assign(data, data + length); }

void CNetAudioSource::OnError(int code) {
  if (code == net::kErrServiceUnavailable) {
    // Nothing will answer on a connection that is gone: the player's wait for the server would
    // end in a time-out that blames a firewall, after this error was told.
    ReleaseSocket();
    m_connectionLost = true;
    SetWaitingForServer(0);
  }
  ReportError(code);
}

void CNetAudioSource::ShowServerMessage(const std::string& text) {
  if (m_node && m_node->GetOwner()) m_node->GetOwner()->OnServerMessage(m_node, text);
}
