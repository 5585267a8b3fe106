// qvwire: the delivery protocol's frames from the command line.
//   qvwire encode connect ADDR PORT RTCP UDP FLAGS RATE MEDIA NAME [ID]
//   qvwire encode play MS|stop|resume | start MS | ready-ack | download-start OFFSET | download-stop OFFSET
//                 | session-start VALUE1 VALUE2 | session-stop
//       writes one request frame to standard output.
//   qvwire decode
//       prints the server bytes of standard input, one line per frame, then the last line.
//   qvwire connect HOST PORT [--http PATH] [--send FILE] [--wait MS]
//       connects with the player's socket class on an event loop, sends FILE (after the HTTP
//       GET of PATH, whose status it prints as "http CODE") and prints what the server sends
//       until it closes, the reader stops or MS (default 10000) pass with nothing.
// Frame lines: "TYPE LEN SHA1" and the message's fields; last lines and exit status: "end" 0,
// "cut", "stop marker", "stop length", "stop refused CODE" 2, "timeout" 3, "error CODE" 1.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/qv_requests.h"
#include "platform/qt_message_pump.h"
#include "platform/winsock.h"
#include "tools/qvwire/wire_connection.h"
#include "tools/qvwire/wire_printer.h"

namespace {

constexpr int kExitUsage = 64;

int Usage() {
  std::fputs(
      "usage: qvwire encode connect ADDR PORT RTCP UDP FLAGS RATE MEDIA NAME [ID]\n"
      "       qvwire encode play MS|stop|resume | start MS | ready-ack | download-start OFFSET | download-stop OFFSET\n"
      "                     | session-start VALUE1 VALUE2 | session-stop\n"
      "       qvwire decode\n"
      "       qvwire connect HOST PORT [--http PATH] [--send FILE] [--wait MS]\n",
      stderr);
  return kExitUsage;
}

bool ParseNumber(const char* text, uint64_t limit, uint64_t* value) {
  if (!text || !*text || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(text, &end, 0);
  if (errno || *end || parsed > limit) return false;
  *value = parsed;
  return true;
}

int WriteFrame(const std::vector<uint8_t>& frame) {
  if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() || std::fflush(stdout) != 0) return 1;
  return 0;
}

int Encode(int argc, char** argv) {
  if (argc < 1) return Usage();
  std::string what = argv[0];
  uint64_t value = 0;
  if (what == "connect") {
    if (argc != 9 && argc != 10) return Usage();
    uint32_t address = platform::winsock::inet_addr(argv[1]);
    if (address == platform::winsock::WS_INADDR_NONE && std::strcmp(argv[1], "255.255.255.255") != 0) return Usage();
    uint64_t port, rtcp, udp, flags, rate, media;
    if (!ParseNumber(argv[2], 0xFFFF, &port) || !ParseNumber(argv[3], 0xFFFF, &rtcp) ||
        !ParseNumber(argv[4], 0xFFFF, &udp) || !ParseNumber(argv[5], 0xFFFF, &flags) ||
        !ParseNumber(argv[6], 0xFFFFFFFF, &rate) || !ParseNumber(argv[7], 0xFFFFFFFF, &media))
      return Usage();
    const uint8_t* octets = reinterpret_cast<const uint8_t*>(&address);  // network order in memory
    QvConnectRequest request;
    request.serverAddress = (uint32_t{octets[0]} << 24) | (uint32_t{octets[1]} << 16) | (uint32_t{octets[2]} << 8) | octets[3];
    request.serverPort = static_cast<uint16_t>(port);
    request.rtcpPort = static_cast<uint16_t>(rtcp);
    request.udpPort = static_cast<uint16_t>(udp);
    request.flags = static_cast<uint16_t>(flags);
    request.rate = static_cast<uint32_t>(rate);
    request.mediaNumber = static_cast<uint32_t>(media);
    request.mediaName = argv[8];
    if (argc == 10) request.clientId = argv[9];
    std::vector<uint8_t> frame;
    if (!EncodeConnectRequest(request, frame)) {
      std::fputs("qvwire: the media name and the client identification hold at most 255 bytes each\n", stderr);
      return kExitUsage;
    }
    return WriteFrame(frame);
  }
  if (what == "ready-ack" && argc == 1) return WriteFrame(EncodeReadyAck());
  if (what == "session-stop" && argc == 1) return WriteFrame(EncodeSessionStop());
  if (what == "session-start") {
    uint64_t first = 0, second = 0;
    if (argc != 3 || !ParseNumber(argv[1], 0xFFFFFFFF, &first) || !ParseNumber(argv[2], 0xFFFFFFFF, &second)) return Usage();
    return WriteFrame(EncodeSessionStart(static_cast<uint32_t>(first), static_cast<uint32_t>(second)));
  }
  if (argc != 2) return Usage();
  if (what == "play") {
    if (std::strcmp(argv[1], "stop") == 0) return WriteFrame(EncodePlayRequest(kQvPlayStop));
    if (std::strcmp(argv[1], "resume") == 0) return WriteFrame(EncodePlayRequest(kQvPlayResume));
    if (!ParseNumber(argv[1], 0xFFFFFFFF, &value)) return Usage();
    return WriteFrame(EncodePlayRequest(static_cast<uint32_t>(value)));
  }
  if (!ParseNumber(argv[1], 0xFFFFFFFF, &value)) return Usage();
  if (what == "start") return WriteFrame(EncodeStartRequest(static_cast<uint32_t>(value)));
  if (what == "download-start") return WriteFrame(EncodeDownloadStart(static_cast<uint32_t>(value)));
  if (what == "download-stop") return WriteFrame(EncodeDownloadStop(static_cast<uint32_t>(value)));
  return Usage();
}

int Decode() {
  WirePrinter printer(stdout);
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
    if (got == 0) break;
    if (!printer.Feed(std::span<const uint8_t>(buffer.data(), got))) return printer.StopStatus();
  }
  if (std::ferror(stdin)) return printer.End("error -14", kExitError);
  return printer.Finish();
}

int Connect(int argc, char** argv) {
  if (argc < 2) return Usage();
  WireConnectOptions options;
  options.host = argv[0];
  uint64_t value;
  if (!ParseNumber(argv[1], 0xFFFF, &value)) return Usage();
  options.port = static_cast<unsigned>(value);
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return Usage();
    std::string option = argv[i];
    if (option == "--http") {
      options.httpPath = argv[i + 1];
    } else if (option == "--send") {
      std::ifstream file(argv[i + 1], std::ios::binary);
      if (!file) {
        std::fprintf(stderr, "qvwire: cannot read %s\n", argv[i + 1]);
        return kExitUsage;
      }
      options.sendData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else if (option == "--wait") {
      if (!ParseNumber(argv[i + 1], INT_MAX, &value) || value == 0) return Usage();
      options.waitMs = static_cast<uint32_t>(value);
    } else {
      return Usage();
    }
  }
  WireConnection connection(options, stdout);
  if (!connection.Start()) return connection.ExitStatus();
  platform::RunMessageLoop();
  return connection.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "encode") return Encode(argc - 2, argv + 2);
  if (command == "decode" && argc == 2) return Decode();
  if (command == "connect") return Connect(argc - 2, argv + 2);
  return Usage();
}
