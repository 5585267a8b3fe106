// The download requests of the delivery client: a song file of a stream, the download
// session's start and stop, the blocking stop, and the session's server messages.
#include "net/qv_client_socket.h"

#include "net/qv_requests.h"
#include "platform/winsock.h"

namespace ws = platform::winsock;

int CQVClientSocket::SendWhole(const std::vector<uint8_t>& frame) {
  if (!IsCreated() || frame.size() > INT32_MAX) return 0;
  const int length = static_cast<int>(frame.size());
  return Send(frame.data(), length) == length ? 1 : 0;
}

int CQVClientSocket::SendDownloadStart(uint32_t serverOffset) { return SendWhole(EncodeDownloadStart(serverOffset)); }

int CQVClientSocket::SendDownloadStop(uint32_t serverOffset) {
  int sent = 0;
  if (SetBlocking(true)) sent = SendWhole(EncodeDownloadStop(serverOffset));
  SetBlocking(false);
  return sent;
}

int CQVClientSocket::SendSessionStart(uint32_t value1, uint32_t value2) {
  return SendWhole(EncodeSessionStart(value1, value2));
}

int CQVClientSocket::SendSessionStop() { return SendWhole(EncodeSessionStop()); }

bool CQVClientSocket::SetBlocking(bool on) {
  if (!IsCreated()) return false;
  uint32_t nonBlocking = on ? 0 : 1;
  if (on) {
    // No events while blocking: a notification would find the socket in the wrong mode.
    if (!AsyncSelect(0)) return false;
    return IoCtl(ws::WS_FIONBIO, &nonBlocking) != 0;
  }
  const bool selected = AsyncSelect(ws::FD_READ | ws::FD_CONNECT | ws::FD_CLOSE) != 0;
  return IoCtl(ws::WS_FIONBIO, &nonBlocking) != 0 && selected;
}

bool CQVClientSocket::HandleSessionMessage(uint16_t type, std::span<const uint8_t> payload) {
  switch (type) {
    case QVS_SESSION_INFO: {
      QvsSessionInfo info;
      if (DecodeSessionInfo(payload, info)) m_owner->OnSessionInfo(info);
      return true;
    }
    case QVS_SESSION_CHUNK: {
      QvsSessionChunk piece;
      if (DecodeSessionChunk(payload, piece)) m_owner->OnSessionChunk(piece);
      return true;
    }
    case QVS_SESSION_END: {
      QvsSessionEnd end;
      if (DecodeSessionEnd(payload, end)) m_owner->OnSessionEnd(end);
      return true;
    }
    default:
      return false;
  }
}
