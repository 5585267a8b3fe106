// A download session through qvwire against the test delivery server: the session's messages as
// qvwire prints them, for each way of starting it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "net/qv_requests.h"
#include "support/file_bytes.h"
#include "tests/net/delivery_server_process.h"
#include "tests/net/qvwire_run.h"

namespace {

using namespace nettest;

using qvwiretest::Qvwire;

using qvwiretest::Field;

// Encodes a connect request and then a session start carrying value1 and value2 into one byte
// stream, writes it to a file under TempDir, and returns that path for qvwire's --send option.
std::string SessionRequests(uint32_t value1, uint32_t value2, const std::string& name) {
  QvConnectRequest request;
  request.serverAddress = 0x7F000001;
  request.serverPort = 7000;
  request.flags = kQvConnectTcpDelivery | kQvConnectDownload;
  request.rate = 20;
  request.mediaNumber = 5;
  std::vector<uint8_t> bytes;
  EncodeConnectRequest(request, bytes);
  std::vector<uint8_t> start = EncodeSessionStart(value1, value2);
  // The session start is appended after the connect request, so both go to the server in that
  // order.
  bytes.insert(bytes.end(), start.begin(), start.end());
  fs::path path = TempDir() / name;
  testsupport::WriteFileBytes(path, bytes);
  return path.string();
}

TEST(QvwireSession, ServerSendsTheChunksInPiecesThenTheEnd) {
  DeliveryServer server({"--media-bytes", "3000", "--session-piece", "1000", "--trailer-word", "77"});
  RunResult run = RunProgram(Qvwire(), {"connect", "127.0.0.1", server.Delivery(), "--send", SessionRequests(0, 0, "all.bin")});
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines.back(), "end");
  EXPECT_TRUE(run.lines[0].starts_with("1001 ")) << run.lines[0];
  // Title text, stream information, song file (88-byte record and 3000 bytes).
  EXPECT_EQ(Field(run.lines[1], "capacity"), 3);
  // The total is the sum of the three chunk sizes: 14 + 24 + 3088 = 3126, the same figure the
  // closing line reports.
  EXPECT_EQ(Field(run.lines[1], "total"), 14 + 24 + 3088);
  EXPECT_EQ(Field(run.lines[1], "trailer"), 77);
  EXPECT_EQ(Field(run.lines[1], "encoding"), 3);
  EXPECT_EQ(Field(run.lines[1], "name_length"), 10);
  std::vector<std::string> chunks;
  for (const std::string& line : run.lines)
    if (line.starts_with("100c "))
      chunks.push_back(std::to_string(Field(line, "type")) + "/" + std::to_string(Field(line, "size")) + "@" +
                       std::to_string(Field(line, "offset")) + "+" + std::to_string(Field(line, "data_length")));
  // With a session piece of 1000, the 3088-byte type-4 chunk arrives at offsets 0, 1000, 2000 and
  // 3000; the last piece holds the remaining 88 bytes.
  const std::vector<std::string> expected = {"1/14@0+14", "2/24@0+24", "4/3088@0+1000", "4/3088@1000+1000",
                                             "4/3088@2000+1000", "4/3088@3000+88"};
  EXPECT_EQ(chunks, expected);
  // The line just before "end" is expected to be the 100d summary.
  const std::string last = run.lines[run.lines.size() - 2];
  EXPECT_TRUE(last.starts_with("100d 8 ")) << last;
  EXPECT_EQ(Field(last, "chunks"), 3);
  EXPECT_EQ(Field(last, "total"), 3126);
}

TEST(QvwireSession, StartValuesChooseWhatFollows) {
  struct Case {
    uint32_t value1, value2;
    std::vector<std::string> prefixes;  // the lines after the session information
  };
  const std::vector<Case> cases = {
      {1, 2500, {"100c ", "100d "}},
      {3, 0, {"100d "}},
      {2, 0, {"1003 "}},
      {1, 5000, {"1003 "}},
  };
  for (const Case& c : cases) {
    // Each case starts its own server, so no session state carries over between cases.
    DeliveryServer server({"--media-bytes", "3000", "--session-piece", "1000"});
    RunResult run = RunProgram(Qvwire(), {"connect", "127.0.0.1", server.Delivery(), "--send",
                                          SessionRequests(c.value1, c.value2, "start.bin"), "--wait", "1000"});
    ASSERT_GE(run.lines.size(), 2u + c.prefixes.size()) << c.value1;
    for (size_t i = 0; i < c.prefixes.size(); ++i)
      EXPECT_TRUE(run.lines[2 + i].starts_with(c.prefixes[i])) << c.value1 << "," << c.value2 << ": " << run.lines[2 + i];
    if (c.value1 == 1 && c.prefixes[0] == "100c ") {
      // In the case of value1 1 and value2 2500, the first chunk starts at offset 2500 instead of
      // 0.
      EXPECT_EQ(Field(run.lines[2], "offset"), 2500);
    }
    if (c.prefixes[0] == "1003 ") {
      EXPECT_EQ(Field(run.lines[2], "code"), 8);
    }
  }
}

}  // namespace
