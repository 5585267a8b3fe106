#include "net/qv_client_socket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "net/net_errors.h"
#include "net/net_texts.h"
#include "net/qv_requests.h"
#include "net/qv_server_messages.h"
#include "net/server_wait.h"
#include "platform/ansi_text.h"
#include "platform/clock.h"

namespace ws = platform::winsock;

namespace {

// Wake-ups and timers of the socket's own window.
constexpr unsigned kWakeReceive = 1;
constexpr unsigned kTimerFrontEnd = 1;
constexpr unsigned kTimerMediaWatch = 2;

constexpr long kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
constexpr long kAsyncEvents = FD_READ | FD_CONNECT | FD_CLOSE;
// Scratch for media that is received and dropped, taken in pieces of at most this size.
constexpr int32_t kScratchPiece = 65536;
// The most one receive pass takes before it lets the event loop run.
constexpr size_t kPassBudget = 1 << 20;

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool TooLongHost(const char* host) { return host && std::strlen(host) > kQvMaxHostName; }

// The address of a dotted text or a name, in network order; false when it does not resolve.
bool ResolveAddress(const char* host, uint32_t* address) {
  if (!host || !*host) return false;
  *address = ws::inet_addr(host);
  return *address != ws::WS_INADDR_NONE || ws::ResolveHostAddress(host, address);
}

// The frame's order of address bytes: the most significant byte is the first byte on the wire.
uint32_t HostOrder(uint32_t networkOrder) {
  const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
  return ReadU32(b);
}

int MapConnectError(int error) {
  switch (error) {
    case ws::WSAENETDOWN:
    case ws::WSAENETUNREACH:
    case ws::WSAETIMEDOUT:
    case ws::WSAECONNREFUSED: return net::kErrServiceUnavailable;
    default: return net::kErrSocket;
  }
}

}  // namespace

CQVClientSocket::CQVClientSocket(CQVClientOwner* owner, engine::CRingBuffer* sink) : m_owner(owner), m_sink(sink) {
  m_window = std::make_unique<net::CNetMessageWindow>([this](unsigned id) { OnPosted(id); },
                                                      [this](unsigned id) { OnTimer(id); });
  BeginStep(kStateFrameHeader, kQvFrameHeaderSize);
  Create(0, ws::WS_SOCK_STREAM, kAllEvents, nullptr);
}

CQVClientSocket::~CQVClientSocket() {
  m_window.reset();
  Close();
}

int CQVClientSocket::MapServerError(uint32_t status) {
  switch (status) {
    case 1:
    case 2: return net::kErrServerCannotTalk;
    case 3: return net::kErrInvalidMediaId;
    case 4: return net::kErrMediaNotFound;
    case 5: return net::kErrServiceUnavailable;
    case 6: return net::kErrInvalidVoucher;
    case 7: return net::kErrInternalServer;
    case 8: return net::kErrInvalidRequest;
    case 9: return net::kErrAccessDenied;
    case 10: return net::kErrAlreadyConnected;
    case 11: return net::kErrBadMediaFile;
    case 12: return net::kErrBadMediaName;
    case 13: return net::kErrCannotHandle;
    case 14: return net::kErrRateExceeded;
    case 15: return net::kErrInvalidImageId;
    case 16: return net::kErrObsoletePlayer;
    case 18: return net::kErrAbortedByClient;
    case 19: return net::kErrNetwork;
    case 29: return net::kErrDownloadRunning;
    default: return net::kErrUnknownServerStatus;
  }
}

// ---- Opening

int CQVClientSocket::ConnectToServer(const char* relayHost, unsigned relayPort, const char* host, unsigned port,
                                     unsigned rtcpPort, unsigned udpPort, uint32_t mediaNumber, const char* mediaName,
                                     size_t nameLength, uint32_t rate, bool reconnect, const char* clientId,
                                     const char* httpAddress, const char* deliveryHost, unsigned deliveryPort) {
  // A name or number that does not fit its field would be cut to another server's.
  if (TooLongHost(relayHost) || TooLongHost(host) || TooLongHost(deliveryHost) || port > 0xFFFF ||
      (relayHost && relayPort > 0xFFFF) || (httpAddress && deliveryPort > 0xFFFF) || rtcpPort > 0xFFFF ||
      udpPort > 0xFFFF || nameLength > 255)
    return engine::kErrInvalidFile;
  QvConnectRequest request;
  const size_t idLength = clientId ? std::strlen(clientId) : 0;
  request.flags = udpPort == 0 ? kQvConnectTcpDelivery : 0;
  if (reconnect) request.flags |= kQvConnectReconnect;
  if (idLength > 0) request.flags |= kQvConnectClientId;
  uint32_t address = 0;
  if (httpAddress) {
    if (!ResolveAddress(deliveryHost, &address)) return net::kErrSocket;
    request.serverPort = static_cast<uint16_t>(deliveryPort);
    request.flags |= kQvConnectTcpDelivery;
  } else {
    if (!ResolveAddress(host, &address)) return net::kErrSocket;
    request.serverPort = static_cast<uint16_t>(port);
    request.rtcpPort = static_cast<uint16_t>(rtcpPort);
    request.udpPort = static_cast<uint16_t>(udpPort);
  }
  request.serverAddress = HostOrder(address);
  request.rate = rate;
  request.mediaNumber = mediaNumber;
  request.mediaName = std::string_view(mediaName ? mediaName : "", mediaName ? nameLength : 0);
  request.clientId = std::string_view(clientId ? clientId : "", idLength);
  std::vector<uint8_t> frame;
  if (!EncodeConnectRequest(request, frame)) return engine::kErrInvalidFile;
  return Connect(relayHost, relayPort, host, port, std::move(frame), httpAddress, kQvTextConnecting);
}

int CQVClientSocket::ConnectForDownload(const char* relayHost, unsigned relayPort, const char* host, unsigned port,
                                        uint32_t mediaNumber, uint32_t rate, const char* clientId,
                                        const char* httpAddress, const char* deliveryHost, unsigned deliveryPort) {
  if (TooLongHost(relayHost) || TooLongHost(host) || TooLongHost(deliveryHost) || port > 0xFFFF ||
      (relayHost && relayPort > 0xFFFF) || (httpAddress && deliveryPort > 0xFFFF))
    return engine::kErrInvalidFile;
  QvConnectRequest request;
  const size_t idLength = clientId ? std::strlen(clientId) : 0;
  request.flags = kQvConnectTcpDelivery | kQvConnectDownload;
  if (idLength > 0) request.flags |= kQvConnectClientId;
  uint32_t address = 0;
  const char* server = httpAddress ? deliveryHost : host;
  if (!ResolveAddress(server, &address)) return net::kErrSocket;
  request.serverAddress = HostOrder(address);
  request.serverPort = static_cast<uint16_t>(httpAddress ? deliveryPort : port);
  request.rate = rate;
  request.mediaNumber = mediaNumber;
  request.clientId = std::string_view(clientId ? clientId : "", idLength);
  std::vector<uint8_t> frame;
  if (!EncodeConnectRequest(request, frame)) return engine::kErrInvalidFile;
  SetReceiveBufferSize(kQvDownloadReceiveBuffer);
  return Connect(relayHost, relayPort, host, port, std::move(frame), httpAddress, kQvTextConnectingDownload);
}

int CQVClientSocket::Connect(const char* relayHost, unsigned relayPort, const char* host, unsigned port,
                             std::vector<uint8_t> frame, const char* httpAddress, const char* status) {
  if (!IsCreated()) return net::kErrSocket;
  m_connectFrame = std::move(frame);
  m_httpAddress = httpAddress ? httpAddress : "";
  m_owner->ReportStatusText(status, engine::StatusKind::kBusy);
  const bool viaRelay = relayHost != nullptr && *relayHost != 0;
  if (CQVSocket::Connect(viaRelay ? relayHost : host, viaRelay ? relayPort : port)) return 0;
  const int error = QVSocketLastError();
  if (error == ws::WSAEWOULDBLOCK) return 0;
  // No connection: the caller tells the error; the status no longer says it connects.
  m_owner->ReportStatusText(kQvTextReady, engine::StatusKind::kSettled);
  return MapConnectError(error);
}

void CQVClientSocket::OnConnect(int error) {
  m_mediaBytes = 0;
  if (error != 0) {
    EndAttempt(MapConnectError(error));
    return;
  }
  if (!m_httpAddress.empty()) {
    const int sent = SendHttpGet();
    if (sent < 0) EndAttempt(net::kErrSocket);
    // The session request follows the front end's status line.
    if (sent != 0) return;
  }
  SendConnectRequest();
}

void CQVClientSocket::EndAttempt(int code) {
  // Told before the error, whose handling may release this socket.
  m_owner->ReportStatusText(kQvTextReady, engine::StatusKind::kSettled);
  m_owner->OnError(code);
}

void CQVClientSocket::SendConnectRequest() {
  if (!SendFrame(m_connectFrame)) {
    EndAttempt(net::kErrSocket);
    return;
  }
  m_connectFrameSent = true;
  ShowWaitingStatus();
}

int CQVClientSocket::SendHttpGet() {
  // The path is everything from the first "/" after the "//" of the address.
  const size_t slashes = m_httpAddress.find("//");
  if (slashes == std::string::npos || slashes + 2 >= m_httpAddress.size()) return 0;
  const size_t path = m_httpAddress.find('/', slashes + 2);
  if (path == std::string::npos) return 0;
  // The front end is asked for the path.
  std::string request = "GET " + m_httpAddress.substr(path) + " HTTP/1.0\r\nPragma: no-cache\r\n\r\n";
  BeginStep(kStateHttpStatus, kHttpStatusLineBytes);
  m_httpStatus = 0;
  // The terminating zero byte goes too.
  const int length = static_cast<int>(request.size() + 1);
  if (Send(request.c_str(), length) != length) return net::kErrSocket;
  m_window->StartTimer(kTimerFrontEnd, net::ServerWaitMs());
  return 1;
}

// ---- Requests

int CQVClientSocket::SendFrame(const std::vector<uint8_t>& frame) {
  const int length = static_cast<int>(frame.size());
  return Send(frame.data(), length) == length ? 1 : 0;
}

void CQVClientSocket::ShowWaitingStatus() { m_owner->ReportStatusText(net::LoadText(IDS_CONTACTING_SERVER), engine::StatusKind::kBusy); }

void CQVClientSocket::ResetCounters() {
  m_mediaBytes = 0;
  m_mediaFrames = 0;
}

void CQVClientSocket::StopWaitingForRoom() {
  // Media that follows is no longer written into the sink, so the room it waited for is not
  // needed, and the owner may empty the sink without telling anyone: read on.
  if (m_pausedForRoom) ResumeReceive();
}

int CQVClientSocket::SendStop(bool keepAccepting) {
  if (!keepAccepting) {
    m_prebufferPending = false;
    m_accept = false;
    StopWaitingForRoom();
  }
  m_userStopped = true;
  m_stopNotPause = !keepAccepting;
  return SendFrame(EncodePlayRequest(kQvPlayStop));
}

int CQVClientSocket::SendResume() {
  m_accept = true;
  m_userStopped = false;
  if (!SendFrame(EncodePlayRequest(kQvPlayResume))) return 0;
  ShowWaitingStatus();
  return 1;
}

int CQVClientSocket::SendStart(uint32_t positionMs) {
  m_firstFrame = true;
  m_prebufferPending = true;
  ResetCounters();
  m_accept = false;
  m_userStopped = false;
  StopWaitingForRoom();
  if (!SendFrame(EncodeStartRequest(positionMs))) return 0;
  ShowWaitingStatus();
  return 1;
}

int CQVClientSocket::SendPosition(uint32_t positionMs) {
  m_firstFrame = true;
  m_prebufferPending = true;
  m_accept = true;
  m_userStopped = false;
  ResetCounters();
  if (!SendFrame(EncodePlayRequest(positionMs))) return 0;
  ShowWaitingStatus();
  return 1;
}

int CQVClientSocket::SendReadyAck() { return SendFrame(EncodeReadyAck()); }

int CQVClientSocket::SendDownloadStart(uint32_t serverOffset) {
  m_userStopped = false;
  return SendFrame(EncodeDownloadStart(serverOffset));
}

int CQVClientSocket::SendDownloadStop(uint32_t serverOffset) {
  int sent = 0;
  if (SetBlocking(true)) sent = SendFrame(EncodeDownloadStop(serverOffset));
  SetBlocking(false);
  return sent;
}

bool CQVClientSocket::SetBlocking(bool on) {
  uint32_t nonBlocking = on ? 0 : 1;
  if (on) {
    if (!AsyncSelect(0)) return false;
    return IoCtl(ws::WS_FIONBIO, &nonBlocking) != 0;
  }
  const bool selected = AsyncSelect(kAsyncEvents) != 0;
  return IoCtl(ws::WS_FIONBIO, &nonBlocking) != 0 && selected;
}

// ---- Queries

void CQVClientSocket::GetStreamStats(CStreamStats* stats) const {
  *stats = {};
  stats->packetsReceived = m_mediaFrames;
  stats->bytesReceived = m_mediaBytes;
  stats->latestSequence = m_mediaFrames;
  stats->rateKbps = m_streamRate;
}

int CQVClientSocket::GetSongFileInfo(engine::CMediaFormat* format) const {
  format->SetBitrate(m_streamRate);
  format->SetSampleRate(m_sampleRate);
  format->SetChannels(m_channels);
  format->SetBytesPerSample(m_bytesPerSample);
  format->SetEntryFlag(2);
  format->SetCodecType(m_codecId >= 100 && m_codecId <= 105 ? m_codecId - 98 : 0);
  return 0;
}

// ---- Wake-ups and timers

void CQVClientSocket::ResumeReceive() {
  if (!m_wakePosted.exchange(true) && !m_window->Post(kWakeReceive)) m_wakePosted.store(false);
}

void CQVClientSocket::OnPosted(unsigned id) {
  if (id != kWakeReceive) return;
  m_wakePosted.store(false);
  ReceiveAfterRoom();
}

void CQVClientSocket::ReceiveAfterRoom() {
  if (!m_pausedForRoom) return;
  m_pausedForRoom = false;
  OnReceive(0);
}

void CQVClientSocket::OnTimer(unsigned id) {
  if (id == kTimerFrontEnd) {
    m_window->StopTimer(kTimerFrontEnd);
    if (m_state == kStateHttpStatus || m_state == kStateHttpLine) {
      m_state = kStateStopped;
      EndAttempt(net::kErrFrontEnd);
    }
    return;
  }
  if (id == kTimerMediaWatch) {
    const uint32_t now = platform::TickCountMs();
    if (!StreamWanted() || m_pausedForRoom) {
      if (!StreamWanted()) StopMediaWatch();
      m_lastMediaTick = now;
      return;
    }
    if (now - m_lastMediaTick >= net::ServerWaitMs()) CutOff();
  }
}

bool CQVClientSocket::StreamWanted() const {
  return m_accept && !m_userStopped && !m_sessionOver && m_state != kStateStopped;
}

void CQVClientSocket::ArmMediaWatch() {
  m_lastMediaTick = platform::TickCountMs();
  if (m_mediaWatch) return;
  m_mediaWatch = true;
  m_window->StartTimer(kTimerMediaWatch, std::max<uint32_t>(net::ServerWaitMs() / 10, 10));
}

void CQVClientSocket::StopMediaWatch() {
  if (!m_mediaWatch) return;
  m_mediaWatch = false;
  m_window->StopTimer(kTimerMediaWatch);
}

void CQVClientSocket::CutOff() {
  // The stream was cut off with bytes due: the connection counts as lost, and the track stops
  // where it is, as after a server status, so that Play connects again.
  StopMediaWatch();
  m_state = kStateStopped;
  m_sessionOver = true;
  m_owner->OnServerIdle(true);
  m_owner->OnError(net::kErrNetwork);
  m_owner->ReportStatusText(kQvTextReady, engine::StatusKind::kSettled);
  m_owner->OnServerStatus();
}

void CQVClientSocket::OnClose(int) {
  StopMediaWatch();
  m_window->StopTimer(kTimerFrontEnd);
  if (m_state == kStateHttpStatus || m_state == kStateHttpLine) {
    m_state = kStateStopped;
    EndAttempt(net::kErrFrontEnd);
    return;
  }
  OnSessionLost();
  // After a frame that made no sense the engine's wait still has to end the track.
  if (m_badFrame) m_owner->SetWaitingForServer(1);
}

void CQVClientSocket::OnSessionLost() {
  const bool underWay = m_state != kStateStopped && !m_sessionOver && !m_userStopped && m_connectFrameSent;
  if (underWay) {
    CutOff();
    return;
  }
  m_sessionOver = true;
  StopMediaWatch();
  m_owner->OnServerIdle(false);
}

// ---- The receiver

void CQVClientSocket::BeginStep(ReceiveState state, int32_t bytes) {
  m_state = state;
  m_readOffset = 0;
  m_toRead = bytes;
}

int CQVClientSocket::ReceiveStep(uint8_t* buffer) {
  const int n = Receive(buffer + m_readOffset, m_toRead);
  if (n > 0) {
    m_readOffset += n;
    m_toRead -= n;
    m_roundBytes += static_cast<size_t>(n);
  }
  return n;
}

void CQVClientSocket::OnReceive(int) {
  // A call that comes while a pass runs adds one pass to it.
  if (m_reentry.fetch_add(1) != 0) return;
  do {
    ReceivePass();
  } while (m_reentry.fetch_sub(1) != 1);
}

void CQVClientSocket::ReceivePass() {
  // Rounds of the steps go on while bytes come, up to a budget: every notification costs a trip
  // through the event loop, and the user-interface thread must not be held for long.
  size_t budget = kPassBudget;
  do {
    m_roundBytes = 0;
    ReceiveRound();
    budget -= std::min(budget, m_roundBytes);
  } while (m_roundBytes > 0 && budget > 0 && m_state != kStateStopped && !m_pausedForRoom);
}

void CQVClientSocket::ReceiveRound() {
  if (m_state == kStateStopped) return;
  if (m_state == kStateHttpStatus) {
    ReceiveHttpStatus();
    return;
  }
  if (m_state == kStateHttpLine) {
    ReceiveHttpLine();
    return;
  }
  if (m_state == kStateFrameHeader && !ReceiveFrameHeader()) return;
  if (m_state == kStateMediaHeader) ReceiveMediaHeader();
  bool mediaRan = false;
  if (m_state == kStateMediaData) {
    ReceiveMediaData();
    mediaRan = true;
  }
  if (m_state == kStateBody && !mediaRan) ReceiveBody();
}

void CQVClientSocket::ReceiveHttpStatus() {
  const int n = ReceiveStep(m_statusLine);
  if (n < 0) {
    if (QVSocketLastError() != ws::WSAEWOULDBLOCK) m_state = kStateStopped;
    return;
  }
  if (m_toRead > 0) return;
  m_httpStatus = ParseHttpStatusCode(std::span<const uint8_t, kHttpStatusLineBytes>(m_statusLine, kHttpStatusLineBytes));
  if (m_httpStatus != 0 && (m_httpStatus < 200 || m_httpStatus > 299)) {
    // The front end said no: the session cannot begin.
    m_window->StopTimer(kTimerFrontEnd);
    m_state = kStateStopped;
    EndAttempt(net::kErrFrontEnd);
    return;
  }
  m_httpLineBytes = 0;
  BeginStep(kStateHttpLine, 1);
}

void CQVClientSocket::ReceiveHttpLine() {
  uint8_t byte = 0;
  const int n = Receive(&byte, 1);
  if (n < 0) {
    if (QVSocketLastError() != ws::WSAEWOULDBLOCK) m_state = kStateStopped;
    return;
  }
  if (n > 0) ++m_roundBytes;
  if (n == 0) return;
  const bool tooLong = byte != '\n' && ++m_httpLineBytes > kLongestHttpStatusLineRest;
  if (byte != '\n' && !tooLong) return;
  m_window->StopTimer(kTimerFrontEnd);
  BeginStep(kStateFrameHeader, kQvFrameHeaderSize);
  if (tooLong || m_httpStatus < 200 || m_httpStatus > 299) {
    // No status code in the line, or a line without an end: the front end is not one.
    m_state = kStateStopped;
    EndAttempt(net::kErrFrontEnd);
    return;
  }
  SendConnectRequest();
}

void CQVClientSocket::StopReceiver() {
  // The engine's wait for a reply is what ends a connection that says nothing sensible.
  m_state = kStateStopped;
  m_badFrame = true;
  StopMediaWatch();
  m_owner->SetWaitingForServer(1);
}

bool CQVClientSocket::ReceiveFrameHeader() {
  uint8_t bytes[kQvFrameHeaderSize];
  const int n = Receive(bytes, static_cast<int>(m_frames.HeaderDue()));
  if (n <= 0) return true;
  m_roundBytes += static_cast<size_t>(n);
  std::span<const uint8_t> piece(bytes, static_cast<size_t>(n));
  const QvFrameReader::HeaderResult result = m_frames.NextHeader(piece);
  m_toRead = static_cast<int32_t>(m_frames.HeaderDue());
  m_readOffset = static_cast<int32_t>(kQvFrameHeaderSize) - m_toRead;
  if (result == QvFrameReader::HeaderResult::NeedMore) return true;
  if (result == QvFrameReader::HeaderResult::Stopped) {
    if (m_frames.StopReason() != QvFrameReader::Stop::Refused) {
      StopReceiver();
      return false;
    }
    m_state = kStateStopped;
    StopMediaWatch();
    m_sessionOver = true;
    EndAttempt(m_frames.RefusalCode() == kQvRefusalObsoletePlayer ? net::kErrObsoletePlayer : net::kErrServerCannotTalk);
    return false;
  }
  m_frameType = m_frames.FrameType();
  m_payloadLength = m_frames.PayloadLength();
  if (m_frameType == QVS_MEDIA_DATA && m_payloadLength >= kQvMediaHeaderBytes) {
    BeginStep(kStateMediaHeader, kQvMediaHeaderBytes);
    return true;
  }
  // A media frame too short for its header is read as a message and dropped.
  if (m_body.size() < m_payloadLength) m_body.resize(m_payloadLength);
  BeginStep(kStateBody, static_cast<int32_t>(m_payloadLength));
  if (m_payloadLength == 0) {
    TakeBody({});
    return false;
  }
  return true;
}

void CQVClientSocket::ReceiveMediaHeader() {
  const int n = ReceiveStep(m_mediaHeader);
  if (n <= 0) return;
  m_frames.TakePayload(static_cast<size_t>(n));
  if (m_toRead > 0) return;
  m_codecId = m_mediaHeader[1];
  BeginStep(kStateMediaData, static_cast<int32_t>(m_payloadLength - kQvMediaHeaderBytes));
  if (m_toRead == 0) FinishMediaFrame();
}

void CQVClientSocket::ReceiveMediaData() {
  if (m_toRead > 0) {
    uint8_t* span = nullptr;
    int32_t want = m_toRead;
    const bool intoSink = m_accept && m_sink != nullptr && !m_streamEnded;
    if (intoSink) {
      // A frame larger than the room in the buffer is taken in pieces as room appears.
      want = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(m_toRead), m_sink->GetWritable()));
      span = want > 0 ? m_sink->ReserveWrite(static_cast<size_t>(want)) : nullptr;
    } else {
      want = std::min(m_toRead, kScratchPiece);
      if (m_scratch.size() < static_cast<size_t>(want)) m_scratch.resize(static_cast<size_t>(want));
      span = m_scratch.data();
    }
    if (span == nullptr) {
      m_pausedForRoom = true;
      // A full buffer holds all the prebuffer it can.
      if (m_prebufferPending && m_accept) {
        m_prebufferPending = false;
        m_owner->OnPlaying();
      }
      return;
    }
    const int n = Receive(span, want);
    if (n <= 0) {
      if (intoSink) m_sink->CommitWrite(0);
      return;
    }
    m_toRead -= n;
    m_readOffset += n;
    m_roundBytes += static_cast<size_t>(n);
    m_frames.TakePayload(static_cast<size_t>(n));
    if (intoSink) {
      m_mediaBytes += static_cast<uint32_t>(n);
      // The watch for media that stops begins with the media itself.
      ArmMediaWatch();
      m_sink->CommitWrite(static_cast<size_t>(n));
      BeginCollecting();
      CountStreamBytes(static_cast<uint32_t>(n));
    }
  }
  if (m_toRead == 0) FinishMediaFrame();
  CheckPrebuffer();
}

void CQVClientSocket::CountStreamBytes(uint32_t bytes) {
  if (!m_countingToEnd) return;
  // A server that sends more than it announced uses the count up; it never wraps below zero.
  m_bytesToGo -= std::min(m_bytesToGo, bytes);
  // The stream ends when at most two bytes are still to go, but only with the frame that
  // carries them complete: ending inside it would cut the last frame's final bytes off.
  if (m_bytesToGo > 2 || m_toRead != 0) return;
  m_streamEnded = true;
  m_sessionOver = true;
  StopMediaWatch();
  m_sink->SetEndOfData(true);
  m_owner->OnStreamEnd();
}

void CQVClientSocket::FinishMediaFrame() {
  ++m_mediaFrames;
  BeginStep(kStateFrameHeader, kQvFrameHeaderSize);
}

void CQVClientSocket::BeginCollecting() {
  // At the first bytes, not at the end of the first frame: a frame larger than the buffer can
  // only be taken whole once the owner has linked the buffer's consumer.
  if (!m_firstFrame || !m_accept) return;
  m_prebufferPending = true;
  m_firstFrame = false;
  m_owner->OnCollecting();
}

void CQVClientSocket::CheckPrebuffer() {
  if (!m_prebufferPending || !m_accept) return;
  const bool ended = m_sink != nullptr && m_sink->IsEndOfData();
  if (m_mediaBytes >= m_owner->GetPrebufferBytes() || ended) {
    m_prebufferPending = false;
    m_owner->OnPlaying();
  }
}

void CQVClientSocket::ReceiveBody() {
  // Received from the start of the buffer each time: a payload that comes in pieces is gathered
  // by the frame reader, one that comes whole is handled where it lies.
  const int n = Receive(m_body.data(), m_toRead);
  if (n <= 0) return;
  m_toRead -= n;
  m_readOffset += n;
  m_roundBytes += static_cast<size_t>(n);
  TakeBody(std::span<const uint8_t>(m_body.data(), static_cast<size_t>(n)));
}

void CQVClientSocket::TakeBody(std::span<const uint8_t> piece) {
  QvFrame frame;
  if (m_frames.Next(piece, frame) != QvFrameReader::Result::Frame) return;
  BeginStep(kStateFrameHeader, kQvFrameHeaderSize);
  HandleMessage(frame.type, frame.payload);
}

// ---- Messages

void CQVClientSocket::HandleMessage(uint16_t type, std::span<const uint8_t> payload) {
  switch (type) {
    case QVS_READY: HandleReady(payload); break;
    case QVS_ERROR: HandleError(payload); break;
    case QVS_ITEM: HandleItem(payload); break;
    case QVS_REPOSITION: HandleReposition(payload); break;
    case QVS_DOWNLOAD_INFO:
      m_owner->OnDownloadInfo(payload.data(), payload.size());
      m_owner->OnReady();
      break;
    case QVS_DOWNLOAD_DATA: {
      QvsDownloadData data;
      if (DecodeDownloadData(payload, data)) m_owner->OnDataChunk(data.data.data(), data.data.size(), data.offset);
      break;
    }
    case QVS_DOWNLOAD_BLOCK: {
      QvsDownloadBlock block;
      if (DecodeDownloadBlock(payload, block))
        m_owner->OnPositionedChunk(block.chunkType, block.chunkSubId, block.chunkSize, block.data.data(),
                                   block.data.size());
      break;
    }
    default: HandleSessionMessage(type, payload); break;
  }
}

void CQVClientSocket::HandleReady(std::span<const uint8_t> payload) {
  QvsReady ready;
  if (!DecodeReady(payload, ready)) return;
  m_duration = ready.duration;
  m_totalBytes = ready.total;
  m_bytesToGo = ready.total;
  // An announced total of 0 counts nothing: such a stream ends with its connection.
  m_countingToEnd = m_bytesToGo != 0;
  m_streamEnded = false;
  m_position = 0;
  if (m_duration < 1) {
    m_duration = 30000;
    m_totalBytes = 500000;
  }
  m_fadeIn = ready.fadeIn;
  m_fadeOut = ready.fadeOut;
  m_streamRate = ready.hasRate ? ready.rate : 0;
  if (ready.hasFormat) {
    m_sampleRate = ready.sampleRate;
    m_channels = ready.channels;
    m_bytesPerSample = ready.bytesPerSample;
  }
  SendReadyAck();
  m_owner->OnStreamTotal(m_totalBytes);
  m_owner->SetWaitingForServer(1);
  ResetCounters();
}

void CQVClientSocket::HandleError(std::span<const uint8_t> payload) {
  QvsError message;
  if (!DecodeError(payload, message)) return;
  const uint32_t code = message.code;
  if (code == 17) {
    // The server let the session go: no status text of its own, and nothing more will come, so
    // it ends as a connection that closes does (the player's wait would never end otherwise).
    OnSessionLost();
    return;
  }
  m_sessionOver = true;
  StopMediaWatch();
  const int error = MapServerError(code);
  if (error == net::kErrUnknownServerStatus) {
    // Cut on a whole letter: a letter cut in two would make the whole text read as another code page.
    const std::string_view whole(reinterpret_cast<const char*>(message.text.data()), message.text.size());
    const int shown = static_cast<int>(platform::AnsiCutLength(whole, kQvServerTextLimit));
    char text[kQvServerTextLimit + 64];
    std::snprintf(text, sizeof text, "\nServer Error %u: %.*s ", code, shown,
                  whole.data());
    m_owner->ShowServerMessage(text);
  } else {
    if (code == 14) m_owner->OnServerIdle(true);
    m_owner->OnError(error);
  }
  m_owner->ReportStatusText(kQvTextReady, engine::StatusKind::kSettled);
  m_owner->OnServerStatus();
}

void CQVClientSocket::HandleItem(std::span<const uint8_t> payload) {
  QvsItem item;
  if (!DecodeItem(payload, item)) return;
  switch (item.kind) {
    case kQvItemText:
      m_owner->AddTextItem(item.data.data(), item.data.size(), item.key, item.value);
      m_owner->ReportStatusText(kQvTextReceivingText, engine::StatusKind::kBusy);
      break;
    case kQvItemDataBlock: m_owner->SetBlob(item.data.data(), item.data.size()); break;
    case kQvItemImage:
      m_owner->SetImage(item.data.data(), item.data.size(), item.key, item.value);
      m_owner->ReportStatusText(kQvTextReceivingImage, engine::StatusKind::kBusy);
      break;
    default: break;
  }
}

void CQVClientSocket::HandleReposition(std::span<const uint8_t> payload) {
  QvsReposition message;
  if (!DecodeReposition(payload, message)) return;
  // A reply that comes after the track was stopped (the player gave up waiting for it, or the
  // user stopped) answers a start nobody wants any more: answering it would start a stream that
  // no output plays. A pause keeps its session's stream, so a paused start is still answered.
  if (m_userStopped && m_stopNotPause) return;
  SendPosition(message.position);
  m_position = message.position;
  ResetCounters();
  m_bytesToGo = message.bytes != 0 ? message.bytes : m_totalBytes;
  m_countingToEnd = m_bytesToGo != 0;
  m_streamEnded = false;
  m_accept = true;
  m_owner->OnStreamTotal(m_bytesToGo);
  m_owner->SetWaitingForServer(1);
  m_owner->StartRtp();
}
