// qvwire against the test delivery server, a separate process on loopback: what the player's
// socket class receives through the direct port, the relay and the HTTP front end, under the
// server's fault scripts; the frames qvwire encodes and decodes.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/qv_requests.h"
#include "support/file_bytes.h"
#include "tests/net/delivery_server_process.h"
#include "tests/net/qvwire_run.h"

namespace {

using namespace nettest;

using qvwiretest::Qvwire;
// Joins the frames in the given order into one buffer, so they are sent back to back.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> frames) {
  std::vector<uint8_t> out;
  for (auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  return out;
}

// A udpPort of 0 asks for delivery over the TCP connection with no RTCP port. Any other port asks
// for UDP, with the RTCP port one above it, for example 18888 and 18889.
std::vector<uint8_t> ConnectFrame(uint16_t udpPort = 0) {
  QvConnectRequest request;
  request.serverAddress = 0x7F000001;
  request.serverPort = 7000;
  request.udpPort = udpPort;
  request.rtcpPort = udpPort ? static_cast<uint16_t>(udpPort + 1) : 0;
  request.flags = udpPort ? kQvConnectClientId : kQvConnectTcpDelivery | kQvConnectClientId;
  request.rate = 20;
  request.mediaNumber = 5;
  request.mediaName = "song";
  request.clientId = "Tavoro/1";
  std::vector<uint8_t> frame;
  // The return value is not checked here; both texts are far below the 255-byte limit of their
  // count bytes.
  EncodeConnectRequest(request, frame);
  return frame;
}

// Writes the bytes to a file under the test's temporary directory and returns its path, for
// qvwire's --send option or its standard input.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::path path = TempDir() / name;
  testsupport::WriteFileBytes(path, bytes);
  return path.string();
}

// The client's opening of a stream from the start: session request, ready ack, start, play.
std::string StreamRequests() {
  return WriteFile("stream.bin", Concat({ConnectFrame(), EncodeReadyAck(), EncodeStartRequest(0), EncodePlayRequest(0)}));
}

// Formats the SHA-1 digest as lowercase hex, two characters per byte, the form qvwire prints for
// each frame's payload. pair holds the two digits plus the terminator that snprintf writes.
std::string Sha1Hex(const std::vector<uint8_t>& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha1(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned i = 0; i < size; ++i) {
    snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

// rfind with a start of 0 can only match at position 0, so this keeps the lines that begin with
// the prefix.
Lines WithPrefix(const Lines& lines, const std::string& prefix) {
  Lines out;
  for (auto& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

using qvwiretest::Field;

// Each case runs qvwire encode through /bin/sh with its output redirected to a file, then compares
// those bytes with the C++ encoder's. Every argument is single-quoted for the shell, and the
// connect flags argument 9 must equal the flags that ConnectFrame sets for TCP delivery.
TEST(Qvwire, EncodesWhatTheCodecEncodes) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {{"connect", "127.0.0.1", "7000", "0", "0", "9", "20", "5", "song", "Tavoro/1"}, ConnectFrame()},
      {{"play", "stop"}, EncodePlayRequest(kQvPlayStop)},
      {{"play", "resume"}, EncodePlayRequest(kQvPlayResume)},
      {{"play", "61000"}, EncodePlayRequest(61000)},
      {{"start", "0"}, EncodeStartRequest(0)},
      {{"ready-ack"}, EncodeReadyAck()},
      {{"download-start", "4096"}, EncodeDownloadStart(4096)},
      {{"download-stop", "4096"}, EncodeDownloadStop(4096)},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string out = (TempDir() / ("encoded_" + std::to_string(index++))).string();
    std::string command = "'" + Qvwire() + "' encode";
    for (auto& a : c.arguments) command += " '" + a + "'";
    RunResult run = RunProgram("/bin/sh", {"-c", command + " > '" + out + "'"});
    ASSERT_EQ(run.status, 0) << command;
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, c.expected) << command;
  }
  // Exit status 64 marks refused arguments: a negative play position and a connect address given
  // as a host name are both rejected.
  EXPECT_EQ(RunProgram(Qvwire(), {"encode", "play", "-1"}).status, 64);
  EXPECT_EQ(RunProgram(Qvwire(), {"encode", "connect", "host.name", "1", "0", "0", "1", "20", "5", "x"}).status, 64);
}

// Decode reads frames from standard input and prints one line per frame: the type in hex, the
// payload length and the payload's SHA-1. Then come the fields it could read, or bad when the
// payload is too short for them, or nothing for an unknown type. A last line says how the input
// ended.
TEST(Qvwire, DecodesAStreamAndSaysHowItEnded) {
  std::vector<uint8_t> welcome{1, 0, 0x10, 0x01, 0, 0, 0, 4, 0, 1, 0, 2};
  std::vector<uint8_t> shortItem{1, 0, 0x10, 0x05, 0, 0, 0, 2, 0, 1};
  std::vector<uint8_t> unknown{1, 0, 0x20, 0x00, 0, 0, 0, 1, 9};
  struct Case {
    const char* name;
    std::vector<uint8_t> tail;
    std::string last;
    int status;
  };
  // The input ends with end and status 0 on a frame boundary, and with cut and status 2 when a
  // header or payload is left unfinished. It ends with stop, the reason and status 2 for a refusal
  // frame, a first byte other than the marker 1, or a length such as 0x00010001.
  const Case cases[] = {
      {"end", {}, "end", 0},
      {"cut header", {1, 0, 0x10}, "cut", 2},
      {"cut payload", {1, 0, 0x10, 0x01, 0, 0, 0, 4, 0}, "cut", 2},
      {"refused", {0, 0x82, 0, 0, 0, 0, 0, 16}, "stop refused 16", 2},
      {"marker", {5, 0, 0, 0, 0, 0, 0, 0}, "stop marker", 2},
      {"length", {1, 0, 0x10, 0x0A, 0, 1, 0, 1}, "stop length", 2},
  };
  for (const Case& c : cases) {
    std::string in = WriteFile("decode.bin", Concat({welcome, shortItem, unknown, c.tail}));
    RunResult run = RunProgram("/bin/sh", {"-c", "'" + Qvwire() + "' decode < '" + in + "'"});
    // Every case yields exactly four lines, so the three good frames are always printed before the
    // tail is judged.
    ASSERT_EQ(run.lines.size(), 4u) << c.name;
    EXPECT_EQ(run.lines[0], "1001 4 " + Sha1Hex({0, 1, 0, 2}) + " a=1 b=2");
    EXPECT_EQ(run.lines[1], "1005 2 " + Sha1Hex({0, 1}) + " bad");
    EXPECT_EQ(run.lines[2], "2000 1 " + Sha1Hex({9}));
    EXPECT_EQ(run.lines[3], c.last) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

// A whole stream of the made-up track over the direct port: its frames, in order, and media
// bytes that match the server's own pattern.
TEST(Qvwire, StreamsTheServersTrackOverTheDirectPort) {
  // 20000 media bytes in 4096-byte frames make five media frames: four full ones and one of 3616
  // bytes.
  DeliveryServer server({"--close-at-end", "--media-bytes", "20000", "--frame-bytes", "4096"});
  RunResult run = RunProgram(Qvwire(), {"connect", "127.0.0.1", server.Delivery(), "--send", StreamRequests()});
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "end");
  EXPECT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 6u);
  EXPECT_TRUE(run.lines[0].starts_with("1001 4 ")) << run.lines[0];
  EXPECT_TRUE(run.lines[1].starts_with("1005 18 ")) << run.lines[1];
  EXPECT_EQ(Field(run.lines[2], "total"), 20000);
  EXPECT_EQ(Field(run.lines[2], "sample_rate"), 44100);
  EXPECT_EQ(Field(run.lines[3], "entries"), 1);
  EXPECT_NE(run.lines[3].find(" e0=4096,0,2,44100,20088,4,2"), std::string::npos) << run.lines[3];
  EXPECT_EQ(Field(run.lines[4], "position"), 1);
  EXPECT_EQ(Field(run.lines[4], "bytes"), 20000);

  // The media frames carry the server's pattern (byte i = (7i + 3) mod 251) in order.
  Lines media = WithPrefix(run.lines, "100a ");
  ASSERT_EQ(media.size(), 5u);
  size_t at = 0;
  for (const std::string& line : media) {
    long long length = Field(line, "data_length");
    // Each media payload starts with these 8 bytes before its data, and the pattern continues
    // across frames from the running offset at, not from 0 in each frame.
    std::vector<uint8_t> payload{0, 100, 0, 0, 0, 0, 0, 0};
    for (long long i = 0; i < length; ++i) payload.push_back(static_cast<uint8_t>(((at + i) * 7 + 3) % 251));
    at += static_cast<size_t>(length);
    // The line is compared only up to " codec", since the decoded fields after it are not rebuilt
    // here.
    EXPECT_EQ(line.substr(0, line.find(" codec")), "100a " + std::to_string(payload.size()) + " " + Sha1Hex(payload));
  }
  EXPECT_EQ(at, 20000u);

  // The server saw the client's frames as they were sent.
  Lines log = server.Log();
  // There is one log entry for each of the four client frames sent.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[0].find("\"type\": 1, \"second\": 2"), std::string::npos) << log[0];
  std::vector<uint8_t> connect = ConnectFrame();
  std::string hex;
  // The session request's payload, everything after its 8-byte header, is hex-encoded to be found
  // in the server's log of the first frame.
  for (size_t i = 8; i < connect.size(); ++i) {
    char pair[3];
    snprintf(pair, sizeof pair, "%02x", connect[i]);
    hex += pair;
  }
  EXPECT_NE(log[0].find(hex), std::string::npos);
  // The start request was encoded from position 0, yet the server sees 00000001, because the
  // encoder raises 0 to 1.
  EXPECT_NE(log[2].find("\"type\": 3, \"second\": 2, \"payload\": \"00000001\""), std::string::npos) << log[2];
}

// The direct-port run is the reference. One-byte server sends, the relay and the HTTP front end
// must all yield the same decoded lines; the HTTP run has one extra leading http 200 line.
TEST(Qvwire, TheSameFramesArriveHoweverTheyCome) {
  const std::vector<std::string> track = {"--close-at-end", "--track",
                                          (fs::path(TAVORO_TEST_DATA) / ".." / ".." / "resources" / "Welcome.qv1").string()};
  DeliveryServer direct(track);
  RunResult reference = RunProgram(Qvwire(), {"connect", "127.0.0.1", direct.Delivery(), "--send", StreamRequests()});
  ASSERT_EQ(reference.status, 0);
  ASSERT_GT(WithPrefix(reference.lines, "100a ").size(), 2u);
  ASSERT_EQ(WithPrefix(reference.lines, "1005 ").size(), 4u) << "the sample track's four texts";

  std::vector<std::string> bytewise = track;
  bytewise.insert(bytewise.end(), {"--segment", "1"});
  DeliveryServer oneByte(bytewise);
  RunResult segmented = RunProgram(Qvwire(), {"connect", "127.0.0.1", oneByte.Delivery(), "--send", StreamRequests()});
  EXPECT_EQ(segmented.lines, reference.lines) << "one byte per send";

  DeliveryServer relayed(track);
  RunResult relay = RunProgram(Qvwire(), {"connect", "127.0.0.1", relayed.Relay(), "--send", StreamRequests()});
  EXPECT_EQ(relay.lines, reference.lines) << "through the relay";

  DeliveryServer frontEnd(track);
  RunResult http = RunProgram(Qvwire(), {"connect", "127.0.0.1", frontEnd.Http(), "--http", "/cgi-bin/track?id=5", "--send",
                                   StreamRequests()});
  ASSERT_FALSE(http.lines.empty());
  EXPECT_EQ(http.lines.front(), "http 200");
  EXPECT_EQ(Lines(http.lines.begin() + 1, http.lines.end()), reference.lines) << "behind the HTTP front end";
  Lines log = frontEnd.Log();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("GET /cgi-bin/track?id=5 HTTP/1.0\\r\\nPragma: no-cache"), std::string::npos) << log[0];
}

// The status follows the ending: 0 for end, 2 for stop or cut, and 3 for timeout. A drop after 12
// bytes falls between frames because the first server frame is 12 bytes (8 of header, 4 of
// payload), while a drop after 100 lands inside a frame. The 300 ms wait turns a stall or silence
// into a timeout.
TEST(Qvwire, ServerFaultsEndTheSessionAsTheClientWould) {
  struct Case {
    const char* name;
    std::vector<std::string> scripts;
    std::vector<std::string> options;
    std::string last;
    int status;
  };
  const Case cases[] = {
      {"refusal 16", {"--refuse", "16"}, {}, "stop refused 16", 2},
      {"refusal 3", {"--refuse", "3"}, {}, "stop refused 3", 2},
      {"bad marker", {"--bad-marker"}, {}, "stop marker", 2},
      {"bad length", {"--bad-length"}, {}, "stop length", 2},
      {"dropped inside a frame", {"--drop-after", "100"}, {}, "cut", 2},
      {"dropped between frames", {"--drop-after", "12"}, {}, "end", 0},
      {"stalled", {"--stall-after", "100"}, {"--wait", "300"}, "timeout", 3},
      {"silent", {"--silence"}, {"--wait", "300"}, "timeout", 3},
      {"delayed frames", {"--delay", "20", "--close-at-end", "--media-bytes", "8192"}, {}, "end", 0},
  };
  for (const Case& c : cases) {
    DeliveryServer server(c.scripts);
    std::vector<std::string> arguments{"connect", "127.0.0.1", server.Delivery(), "--send", StreamRequests()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    RunResult run = RunProgram(Qvwire(), arguments);
    ASSERT_FALSE(run.lines.empty()) << c.name;
    EXPECT_EQ(run.lines.back(), c.last) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

// The server's status 4 arrives as one 1003 frame with code 4 and a 20-byte text, the length of
// "media not found here".
TEST(Qvwire, ServerStatusArrivesAsAnErrorMessage) {
  DeliveryServer server({"--status", "4", "--status-text", "media not found here"});
  RunResult run = RunProgram(Qvwire(), {"connect", "127.0.0.1", server.Delivery(), "--send", StreamRequests(), "--wait", "5000"});
  Lines errors = WithPrefix(run.lines, "1003 ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(Field(errors[0], "code"), 4);
  EXPECT_EQ(Field(errors[0], "text_length"), 20);
}

// An HTTP status other than 200, or no answer at all, ends with error -69 and status 1. A 16-byte
// status line ending in a bare line feed is accepted. Only the first lines are compared, clipped
// to those printed, so a short run does not read past its end.
TEST(Qvwire, FrontEndAnswersDecideTheSession) {
  struct Case {
    const char* name;
    std::vector<std::string> scripts;
    Lines first;
    std::string last;
    int status;
  };
  const Case cases[] = {
      {"not found", {"--http-status", "404"}, {"http 404"}, "error -69", 1},
      {"server error", {"--http-status", "500"}, {"http 500"}, "error -69", 1},
      {"no answer", {"--http-silence"}, {}, "error -69", 1},
      {"line of 16 bytes", {"--http-line", "HTTP/1.0 200 OK\\n", "--close-at-end"}, {"http 200"}, "end", 0},
  };
  for (const Case& c : cases) {
    DeliveryServer server(c.scripts);
    RunResult run = RunProgram(Qvwire(), {"connect", "127.0.0.1", server.Http(), "--http", "/track", "--send",
                                    StreamRequests(), "--wait", "5000"});
    ASSERT_FALSE(run.lines.empty()) << c.name;
    EXPECT_EQ(Lines(run.lines.begin(), run.lines.begin() + static_cast<long>(std::min(c.first.size(), run.lines.size()))),
              c.first)
        << c.name;
    EXPECT_EQ(run.lines.back(), c.last) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

// "HTTP/1.0 200" followed by a line feed is exactly 13 bytes, so the line feed is the last byte of
// the first read.
TEST(Qvwire, AStatusLineOf13BytesLosesTheLineFeed) {
  // The client reads 13 bytes and then looks for a line feed: one inside the 13 is missed and the
  // frames after it are read as the rest of the line, up to a line feed among their bytes.
  DeliveryServer shortLine({"--http-line", "HTTP/1.0 200\\n", "--close-at-end"});
  RunResult run = RunProgram(Qvwire(), {"connect", "127.0.0.1", shortLine.Http(), "--http", "/track", "--send",
                                  StreamRequests(), "--wait", "5000"});
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.front(), "http 200");
  EXPECT_TRUE(WithPrefix(run.lines, "1001 ").empty()) << "the welcome frame went into the status line";
}

// Once the server object is destroyed its port is closed, so the connection is refused and gives
// error -38. An unresolvable host gives error -14, and both runs exit with status 1.
TEST(Qvwire, ConnectionFailuresGiveTheEngineCodes) {
  int closedPort;
  {
    DeliveryServer gone({"--lifetime", "0"});
    closedPort = gone.delivery;
  }
  RunResult refused = RunProgram(Qvwire(), {"connect", "127.0.0.1", std::to_string(closedPort), "--wait", "2000"});
  EXPECT_EQ(refused.lines, Lines{"error -38"});
  EXPECT_EQ(refused.status, 1);
  RunResult unresolved = RunProgram(Qvwire(), {"connect", "no-such-host.invalid", "80"});
  EXPECT_EQ(unresolved.lines, Lines{"error -14"});
  EXPECT_EQ(unresolved.status, 1);
}

// Without --close-at-end the run ends through the 5000 ms wait. The pieces must be contiguous,
// with each offset equal to the sum of the data lengths before it.
TEST(Qvwire, DownloadsTheSongFileInPieces) {
  DeliveryServer server({"--media-bytes", "30000"});
  std::string requests = WriteFile("download.bin", Concat({ConnectFrame(), EncodeReadyAck(), EncodeDownloadStart(4096)}));
  RunResult run = RunProgram(Qvwire(), {"connect", "127.0.0.1", server.Delivery(), "--send", requests, "--wait", "5000"});
  Lines pieces = WithPrefix(run.lines, "1008 ");
  ASSERT_FALSE(pieces.empty());
  long long expected = 0, total = 0;
  for (const std::string& piece : pieces) {
    EXPECT_EQ(Field(piece, "offset"), expected);
    expected += Field(piece, "data_length");
    total += Field(piece, "data_length");
  }
  EXPECT_EQ(total, 88 + 30000) << "the whole song-file chunk";
  Lines blocks = WithPrefix(run.lines, "1009 ");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(Field(blocks[0], "type"), 1);
  EXPECT_EQ(Field(blocks[0], "sub"), 5);
}

}  // namespace
