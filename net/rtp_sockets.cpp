#include "net/rtp_sockets.h"

#include "net/rtp_header.h"
#include "net/rtp_session.h"
#include "net/rtp_source_table.h"

namespace ws = platform::winsock;

CRtpDataSocket::~CRtpDataSocket() {
  if (m_hasSource) CRtpSourceTable::Instance().Remove(m_ssrc);
}

int CRtpDataSocket::Create(unsigned port) {
  if (!CQVSocket::Create(port, ws::WS_SOCK_DGRAM, ws::FD_ALL_EVENTS)) return 0;
  // Room for well over a second of a fast stream, so that a busy user-interface thread does
  // not lose packets; a smaller buffer than asked for is no failure.
  SetReceiveBufferSize(kRtpReceiveBufferBytes);
  return 1;
}

void CRtpDataSocket::OnReceive(int) {
  // The datagrams already waiting are read in one call (a few at most): a notification costs a
  // message, one read and the socket's arming again, however many are waiting.
  ws::DatagramSlot slots[kRtpDatagramsPerNotification];
  for (int i = 0; i < kRtpDatagramsPerNotification; ++i) {
    slots[i].buffer = m_buffers[i];
    slots[i].capacity = kRtpMaxDatagram;
  }
  const int count = ReceiveDatagrams(slots, kRtpDatagramsPerNotification);
  for (int i = 0; i < count; ++i) {
    // A datagram longer than the buffer is dropped, never read as a shorter packet.
    if (slots[i].cut) continue;
    ReceiveFromHost(m_buffers[i], static_cast<size_t>(slots[i].length), slots[i].from.address);
  }
}

void CRtpDataSocket::ReceiveMedia(const uint8_t* packet, size_t size, std::string_view sender) {
  char dotted[16] = {};
  if (sender.size() >= sizeof dotted) return;  // no dotted IPv4 address
  sender.copy(dotted, sender.size());
  ReceiveFromHost(packet, size, ws::inet_addr(dotted));
}

void CRtpDataSocket::ReceiveFromHost(const uint8_t* packet, size_t size, uint32_t sender) {
  // Audio is taken only from the delivery server: anyone else could inject packets.
  if (!m_session->IsServerHost(sender)) return;
  RtpHeader header;
  if (ParseRtpHeader(packet, size, header) != RtpParse::Ok) return;

  CRtpSourceTable& table = CRtpSourceTable::Instance();
  if (!m_hasSource || header.ssrc != m_ssrc) {
    if (m_hasSource) table.Remove(m_ssrc);
    m_ssrc = header.ssrc;
    m_hasSource = true;
  }
  RtpSourceRecord* source = table.FindOrCreate(m_ssrc);
  if (source == nullptr) return;
  if (!UpdateRtpSequence(*source, header.sequence)) return;

  m_session->OnMediaPacket(packet + header.payloadOffset, size - header.payloadOffset, header.timestamp,
                           header.sequence, header.payloadType, header.marker);
}

int CRtpControlSocket::Create(unsigned port) { return CQVSocket::Create(port, ws::WS_SOCK_DGRAM, ws::FD_ALL_EVENTS); }

void CRtpControlSocket::OnReceive(int) { ReceiveFrom(m_buffer, sizeof m_buffer, nullptr, nullptr); }
