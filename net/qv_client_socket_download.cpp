// The download session's side of the delivery client: its start and stop requests and its
// server messages.
#include "net/qv_client_socket.h"

#include "net/qv_requests.h"

int CQVClientSocket::SendSessionStart(uint32_t value1, uint32_t value2) {
  return SendFrame(EncodeSessionStart(value1, value2));
}

int CQVClientSocket::SendSessionStop() {
  // The server closes on a stop: that close ends the session as asked, it does not cut it off.
  m_sessionOver = true;
  return SendFrame(EncodeSessionStop());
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
      if (!DecodeSessionEnd(payload, end)) return true;
      // The server closes after the end: the close is no cut-off.
      m_sessionOver = true;
      m_owner->OnSessionEnd(end);
      return true;
    }
    default:
      return false;
  }
}
