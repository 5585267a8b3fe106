// UDP delivery: the test server streams the audio as RTP packets to the port the session request
// names, and a datagram CQVSocket receives them on the message loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "net/qv_requests.h"
#include "tests/net/delivery_server_process.h"
#include "tests/net/socket_test_support.h"

namespace {

using namespace nettest;

// Collects each datagram's payload, sequence number and payload type, and notes whether any packet
// carried the marker bit; a packet shorter than the 12-byte fixed header or not of version 2 only
// sets malformed and is otherwise dropped.
class RtpReceiver : public CQVSocket {
 public:
  std::vector<uint8_t> audio;
  std::vector<uint16_t> sequence;
  std::vector<int> payloadTypes;
  bool marker = false;
  bool malformed = false;

  // Drains every queued datagram for one read notification, stopping once ReceiveFrom returns zero
  // or less.
  void OnReceive(int) override {
    uint8_t packet[8096];
    for (;;) {
      int size = ReceiveFrom(packet, sizeof packet, nullptr, nullptr);
      if (size <= 0) return;
      if (size < 12 || (packet[0] >> 6) != 2) {
        malformed = true;
        continue;
      }
      // The payload follows the fixed header plus 4 bytes per contributing source, counted by the
      // low four bits of the first byte: with two sources it starts at 12 + 8 = 20.
      size_t payloadAt = 12 + 4 * (size_t{packet[0]} & 0x0F);
      // The sequence number is big-endian in bytes 2 and 3.
      sequence.push_back(static_cast<uint16_t>((packet[2] << 8) | packet[3]));
      payloadTypes.push_back(packet[1] & 0x7F);
      // Once any packet has the marker, it stays set; the test stops pumping on it.
      marker = marker || (packet[1] & 0x80);
      audio.insert(audio.end(), packet + payloadAt, packet + size);
    }
  }
};

TEST(DeliveryOverUdp, TheAudioArrivesAsRtpPacketsEndedByTheMarker) {
  DeliveryServer server({"--media-bytes", "20000", "--frame-bytes", "1000"});
  RtpReceiver receiver;
  // Binding port 0 lets the system pick one, which getsockname reads back to put into the request.
  ASSERT_TRUE(receiver.Create(0, ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1"));
  ws::InetAddress local;
  ASSERT_EQ(ws::getsockname(receiver.Handle(), &local), 0);

  QvConnectRequest request;
  request.serverAddress = 0x7F000001;
  request.serverPort = static_cast<uint16_t>(server.delivery);
  request.udpPort = local.port;
  request.rtcpPort = static_cast<uint16_t>(local.port + 1);
  request.mediaName = "song";
  std::vector<uint8_t> requests;
  ASSERT_TRUE(EncodeConnectRequest(request, requests));
  // The connect, ready, start and play frames go out together in a single send on the control
  // connection.
  for (const auto& frame : {EncodeReadyAck(), EncodeStartRequest(0), EncodePlayRequest(0)})
    requests.insert(requests.end(), frame.begin(), frame.end());

  int control = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server.delivery));
  ASSERT_EQ(::connect(control, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::send(control, requests.data(), requests.size(), 0), static_cast<ssize_t>(requests.size()));

  ASSERT_TRUE(PumpUntil([&] { return receiver.marker; }, 10000));
  ::close(control);
  EXPECT_FALSE(receiver.malformed);
  ASSERT_EQ(receiver.audio.size(), 20000u) << "loopback keeps every datagram of this small stream";
  for (size_t i = 0; i < receiver.audio.size(); ++i)
    ASSERT_EQ(receiver.audio[i], static_cast<uint8_t>((i * 7 + 3) % 251)) << "byte " << i;
  for (size_t i = 1; i < receiver.sequence.size(); ++i)
    EXPECT_EQ(receiver.sequence[i], static_cast<uint16_t>(receiver.sequence[i - 1] + 1));
  for (int type : receiver.payloadTypes) EXPECT_EQ(type, 100) << "the codec's payload type";
}

}  // namespace
