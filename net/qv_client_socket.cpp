#include "net/qv_client_socket.h"

#include "engine/media_format.h"
#include "net/net_errors.h"

CQVClientSocket::CQVClientSocket(CQVClientOwner* owner, engine::CRingBuffer* sink) : m_owner(owner), m_sink(sink) {}
CQVClientSocket::~CQVClientSocket() = default;
int CQVClientSocket::ConnectToServer(const char*, unsigned, const char*, unsigned, unsigned, unsigned, uint32_t,
                                     const char*, size_t, uint32_t, bool, const char*, const char*, const char*,
                                     unsigned) {
  return net::kErrSocket;
}
int CQVClientSocket::ConnectForDownload(const char*, unsigned, const char*, unsigned, uint32_t, uint32_t, const char*,
                                        const char*, const char*, unsigned) {
  return net::kErrSocket;
}
int CQVClientSocket::SendStop(bool) { return 0; }
int CQVClientSocket::SendResume() { return 0; }
int CQVClientSocket::SendStart(uint32_t) { return 0; }
int CQVClientSocket::SendPosition(uint32_t) { return 0; }
int CQVClientSocket::SendReadyAck() { return 0; }
int CQVClientSocket::SendDownloadStart(uint32_t) { return 0; }
int CQVClientSocket::SendDownloadStop(uint32_t) { return 0; }
void CQVClientSocket::GetStreamStats(CStreamStats* stats) const { *stats = {}; }
int CQVClientSocket::GetSongFileInfo(engine::CMediaFormat*) const { return 0; }
void CQVClientSocket::ResumeReceive() {}
bool CQVClientSocket::SetBlocking(bool) { return false; }
int CQVClientSocket::MapServerError(uint32_t) { return net::kErrUnknownServerStatus; }
void CQVClientSocket::OnReceive(int) {}
void CQVClientSocket::OnConnect(int) {}
void CQVClientSocket::OnClose(int) {}
