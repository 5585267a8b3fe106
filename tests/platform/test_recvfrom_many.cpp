// Several waiting datagrams read in one call, each into its own slot, with its sender; one longer
// than its slot is marked cut, as recvfrom fails it; none waiting is WSAEWOULDBLOCK.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/winsock.h"

namespace {

namespace ws = platform::winsock;

// Four slots of eight bytes each hold up to four datagrams per call.
TEST(RecvfromMany, ReadsTheWaitingDatagramsEachIntoItsSlot) {
  ws::WSADATA data{};
  ASSERT_EQ(ws::WSAStartup(0x0202, &data), 0);
  const ws::SOCKET s = ws::socket(ws::WS_AF_INET, ws::WS_SOCK_DGRAM, 0);
  ASSERT_NE(s, ws::INVALID_SOCKET);
  ASSERT_EQ(ws::bind(s, ws::InetAddress{ws::inet_addr("127.0.0.1"), 0}), 0);
  uint32_t on = 1;
  // With non-blocking mode on, an empty queue fails at once with WSAEWOULDBLOCK.
  ASSERT_EQ(ws::ioctlsocket(s, ws::WS_FIONBIO, &on), 0);
  ws::InetAddress bound{};
  // Binding port 0 lets the system choose one, and getsockname reads it back for the sender.
  ASSERT_EQ(ws::getsockname(s, &bound), 0);

  uint8_t buffers[4][8];
  ws::DatagramSlot slots[4];
  for (int i = 0; i < 4; ++i) {
    slots[i].buffer = buffers[i];
    slots[i].capacity = sizeof buffers[i];
  }
  EXPECT_EQ(ws::recvfrom_many(s, slots, 4), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEWOULDBLOCK);

  // From a sender of our own: three datagrams, the second too long for its slot.
  const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The sender is bound too, so its port is known and can be compared with each slot's sender.
  ASSERT_EQ(::bind(sender, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
  socklen_t fromLength = sizeof from;
  ASSERT_EQ(::getsockname(sender, reinterpret_cast<sockaddr*>(&from), &fromLength), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(bound.port));
  for (const std::string& text : {std::string("one"), std::string("twelve bytes"), std::string("")})
    ASSERT_EQ(::sendto(sender, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(text.size()));

  // "twelve bytes" is 12 bytes in an 8-byte slot, so it is marked cut and keeps its first 8; the
  // empty datagram still takes a slot, with length 0, making a count of 3.
  ASSERT_EQ(ws::recvfrom_many(s, slots, 4), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffers[0]), static_cast<size_t>(slots[0].length)), "one");
  EXPECT_FALSE(slots[0].cut);
  EXPECT_TRUE(slots[1].cut);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffers[1]), 8), "twelve b");
  EXPECT_EQ(slots[2].length, 0);
  EXPECT_FALSE(slots[2].cut);
  for (int i = 0; i < 3; ++i) {
    char text[16];
    EXPECT_STREQ(ws::inet_ntoa(slots[i].from.address, text), "127.0.0.1");
    EXPECT_EQ(slots[i].from.port, ntohs(from.sin_port));
  }
  // All three were taken by the previous call, so the queue is empty again.
  EXPECT_EQ(ws::recvfrom_many(s, slots, 4), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEWOULDBLOCK);
  // With the queue equally empty, a count of 65 gives WSAEFAULT instead of WSAEWOULDBLOCK.
  EXPECT_EQ(ws::recvfrom_many(s, slots, 65), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEFAULT);

  ::close(sender);
  ws::closesocket(s);
  ws::WSACleanup();
}

}  // namespace
