#pragma once
// A UDP port on this host with the one above it free too, a moment ago: the RTP receiver binds
// its data port and the control port after it. Another process may take them before the caller
// binds, so callers that can retry do; 0 when no pair was found.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

inline unsigned FreeUdpPortPair() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int first = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int second = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::bind(first, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(first, reinterpret_cast<sockaddr*>(&address), &length);
    const unsigned port = ntohs(address.sin_port);
    address.sin_port = htons(static_cast<uint16_t>(port + 1));
    const bool pair =
        port != 0 && port < 65535 && ::bind(second, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(first);
    ::close(second);
    if (pair) return port;
  }
  return 0;
}

}  // namespace testsupport
