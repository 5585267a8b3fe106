#pragma once
// The two UDP sockets of an RTP session: the data socket receives the audio packets on the
// session's data port, the control socket reads and ignores what comes to the port above it.
//
// Threads: the user-interface thread, like every CQVSocket.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/qv_socket.h"

class CRtpSession;

// The receive buffer of one datagram; a longer datagram is dropped.
inline constexpr int kRtpMaxDatagram = 8096;
// Datagrams read per read notification at most, and the socket's receive buffer.
inline constexpr int kRtpDatagramsPerNotification = 16;
inline constexpr int kRtpReceiveBufferBytes = 1 << 20;

class CRtpDataSocket : public CQVSocket {
 public:
  explicit CRtpDataSocket(CRtpSession* session) : m_session(session) {}
  // Removes the record of the current source from the source table.
  ~CRtpDataSocket() override;

  // Bound to port on every address with all six events; 1, or 0 with the socket error left.
  int Create(unsigned port);
  // Reads the datagrams waiting (a bounded number) and hands each to ReceiveMedia.
  void OnReceive(int error) override;
  // Validates one datagram from sender (dotted address) and passes its payload to the session.
  // Public so that it can be driven without a socket.
  void ReceiveMedia(const uint8_t* packet, size_t size, std::string_view sender);

  uint32_t CurrentSsrc() const { return m_ssrc; }

 private:
  // ReceiveMedia with the sender's address in network order.
  void ReceiveFromHost(const uint8_t* packet, size_t size, uint32_t sender);

  CRtpSession* const m_session;
  uint32_t m_ssrc = 0;
  bool m_hasSource = false;
  uint8_t m_buffers[kRtpDatagramsPerNotification][kRtpMaxDatagram];
};

class CRtpControlSocket : public CQVSocket {
 public:
  explicit CRtpControlSocket(CRtpSession* session) : m_session(session) {}
  int Create(unsigned port);
  // Reads one datagram and ignores it.
  void OnReceive(int error) override;

 private:
  [[maybe_unused]] CRtpSession* const m_session;
  uint8_t m_buffer[kRtpMaxDatagram];
};
