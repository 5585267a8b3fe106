#pragma once
// What the network benchmarks share: a listener on 127.0.0.1 whose one connection is served by
// a thread of its own with blocking sends, a plain blocking client connection to it, and the
// main function that runs the benchmarks into a reporter.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace benchsupport {

// Sends every byte with blocking sends; false when the connection ended first.
inline bool SendAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t sent = 0; sent < size;) {
    const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

inline sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// A blocking TCP connection to 127.0.0.1:port, or -1.
inline int ConnectBlocking(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address = LoopbackAddress(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Listens on 127.0.0.1 (any free port) for the one connection of a run; Serve accepts it and
// hands it to the sending function on a thread of its own. The thread is joined, and the
// connection closed, when the peer goes.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~LoopbackPeer() {
    Join();
    if (m_connection >= 0) ::close(m_connection);
    ::close(m_listener);
  }
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  void Serve(std::function<void(int connection)> send) {
    m_thread = std::thread([this, send = std::move(send)] {
      // Bounded: a client that never came must not keep the run from ending.
      pollfd ready{m_listener, POLLIN, 0};
      if (::poll(&ready, 1, kAcceptBoundMs) <= 0) return;
      m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (m_connection >= 0) send(m_connection);
    });
  }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }

  uint16_t port = 0;

 private:
  static constexpr int kAcceptBoundMs = 20000;
  int m_listener = -1;
  int m_connection = -1;
  std::thread m_thread;
};

// The body of a benchmark program's main: the benchmarks into the reporter, whose Finalize
// prints the ratios.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchsupport
