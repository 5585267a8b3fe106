// The client's request frames, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/qv_requests.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each frame starts with the bytes 1 and 2, a 16-bit big-endian request type and a 32-bit
// big-endian payload length, then the payload. For example, 1234 ms is sent as 0x000004D2 and 5000
// as 0x00001388.
TEST(QvRequests, ControlRequestsByteForByte) {
  struct Case {
    const char* name;
    Bytes frame;
    Bytes expected;
  };
  // The play request sends position 0 as it is, but the start request raises 0 to 1, so the start
  // rows for 0 and 1 produce the same frame.
  const Case cases[] = {
      {"play stop", EncodePlayRequest(kQvPlayStop), {1, 2, 0, 2, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"play resume", EncodePlayRequest(kQvPlayResume), {1, 2, 0, 2, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFE}},
      {"play 1234 ms", EncodePlayRequest(1234), {1, 2, 0, 2, 0, 0, 0, 4, 0, 0, 0x04, 0xD2}},
      {"play from the beginning", EncodePlayRequest(0), {1, 2, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0}},
      {"start at 0 carries 1", EncodeStartRequest(0), {1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1}},
      {"start at 1", EncodeStartRequest(1), {1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1}},
      {"start at 5000", EncodeStartRequest(5000), {1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0x13, 0x88}},
      {"ready ack", EncodeReadyAck(), {1, 2, 0, 5, 0, 0, 0, 0}},
      {"download start", EncodeDownloadStart(0x01020304),
       {1, 2, 0, 6, 0, 0, 0, 8, 1, 2, 3, 4, 0x00, 0x01, 0x00, 0x03}},
      {"download stop", EncodeDownloadStop(0xA0B0C0D0), {1, 2, 0, 7, 0, 0, 0, 4, 0xA0, 0xB0, 0xC0, 0xD0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.frame, c.expected) << c.name;
}

// Every multi-byte field is big-endian: 7070 becomes 0x1B9E and 18889 becomes 0x49C9. Each text is
// written as one count byte followed by its characters, with no terminator.
TEST(QvRequests, SessionRequestByteForByte) {
  QvConnectRequest request;
  request.serverAddress = 0xC0A80102;  // 192.168.1.2
  request.serverPort = 7070;
  request.rtcpPort = 18889;
  request.udpPort = 18888;
  request.flags = kQvConnectReconnect | kQvConnectClientId;
  request.rate = 20;
  request.mediaNumber = 0x01020304;
  request.mediaName = "ab";
  request.clientId = "V1";
  Bytes frame;
  ASSERT_TRUE(EncodeConnectRequest(request, frame));
  const Bytes expected = {1,    2,    0,    1,    0, 0, 0, 30,   // header, L = 26 + 2 + 2
                          0xC0, 0xA8, 0x01, 0x02,                // server address
                          0x1B, 0x9E,                            // 7070
                          0x49, 0xC9,                            // 18889
                          0x49, 0xC8,                            // 18888
                          0,    10,                              // flags 2 + 8
                          0,    0,    0,    7,                   // protocol version
                          0,    0,    0,    20,                  // rate
                          1,    2,    3,    4,                   // media number
                          2,    'a',  'b',                       // n, name
                          2,    'V',  '1'};                      // m, identification
  EXPECT_EQ(frame, expected);
}

// With both texts empty the frame is 34 bytes: an 8-byte header plus 26 payload bytes, which are
// 24 bytes of fixed fields and the two count bytes. Each text adds its own length, so a 5-byte
// name and a 40-byte id give 79.
TEST(QvRequests, SessionRequestLengthsFollowTheTexts) {
  struct Case {
    std::string name;
    std::string id;
    size_t frameSize;
  };
  const Case cases[] = {
      {"", "", 34},
      {"track", "", 34 + 5},
      {"track", std::string(40, 'v'), 74 + 5},
      {std::string(255, 'n'), std::string(255, 'i'), 34 + 255 + 255},
  };
  for (const Case& c : cases) {
    QvConnectRequest request;
    request.mediaName = c.name;
    request.clientId = c.id;
    Bytes frame;
    ASSERT_TRUE(EncodeConnectRequest(request, frame));
    ASSERT_EQ(frame.size(), c.frameSize) << c.name.size() << "/" << c.id.size();
    // frame[4] is widened to 32 bits before the shift by 24, so a byte of 0x80 or more does not
    // shift into the sign bit of an int.
    uint32_t length = (uint32_t{frame[4]} << 24) | (frame[5] << 16) | (frame[6] << 8) | frame[7];
    EXPECT_EQ(length, 26 + c.name.size() + c.id.size());
    // The id count byte sits right after the name. The 8 header bytes and 24 fixed bytes put the
    // name count at index 32 and the name from 33 onward, so m is at 33 plus the name length.
    EXPECT_EQ(frame[33 + c.name.size()], c.id.size()) << "the count byte m is always written";
  }
}

// 255 is the largest length a count byte can hold, so a 256-character text in either field makes
// the encoder return false. The frame's contents after the refusal are not checked.
TEST(QvRequests, TextsLongerThanTheirCountByteAreRefused) {
  std::string tooLong(256, 'x');
  for (int which = 0; which < 2; ++which) {
    QvConnectRequest request;
    (which == 0 ? request.mediaName : request.clientId) = tooLong;
    Bytes frame{9};
    EXPECT_FALSE(EncodeConnectRequest(request, frame));
  }
}

}  // namespace
