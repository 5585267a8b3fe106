#pragma once
// Helpers of the socket tests: a CQVSocket that records its events, a pump that dispatches this
// thread's messages until a condition holds (bounded), and a plain blocking POSIX peer.
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "net/qv_socket.h"
#include "platform/window_messages.h"

namespace nettest {

namespace ws = platform::winsock;

struct SocketEvent {
  long event;
  int error;
  bool operator==(const SocketEvent&) const = default;
};

class RecordingSocket : public CQVSocket {
 public:
  std::vector<SocketEvent> events;
  // Called after each event is recorded.
  std::function<void(RecordingSocket&, long event, int error)> react;

  void OnReceive(int error) override { Record(FD_READ, error); }
  void OnSend(int error) override { Record(FD_WRITE, error); }
  void OnOutOfBandData(int error) override { Record(FD_OOB, error); }
  void OnAccept(int error) override { Record(FD_ACCEPT, error); }
  void OnConnect(int error) override { Record(FD_CONNECT, error); }
  void OnClose(int error) override { Record(FD_CLOSE, error); }

  size_t Count(long event) const {
    size_t n = 0;
    for (auto& e : events) n += e.event == event;
    return n;
  }
  uint16_t LocalPort() const {
    ws::InetAddress address;
    return ws::getsockname(m_hSocket, &address) == 0 ? address.port : 0;
  }

 private:
  void Record(long event, int error) {
    events.push_back({event, error});
    if (react) react(*this, event, error);
  }
};

// Dispatches this thread's messages until done() holds; false when timeoutMs passed first.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  platform::MSG message;
  while (!done()) {
    while (!done() && platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
    if (done()) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    // Some conditions change without a message to this thread (another thread's state, the
    // test server's log file): they are looked at again at least every 20 ms.
    platform::WaitMessage(std::min<long long>(left, 20));
  }
  return true;
}

// A blocking TCP listener on 127.0.0.1 and the connections it accepts.
class Listener {
 public:
  Listener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~Listener() { ::close(m_fd); }
  uint16_t Port() const { return m_port; }
  // The next connection, or -1 when none came within timeoutMs (messages are pumped meanwhile,
  // so that the connecting side's events are handled).
  int Accept(int timeoutMs = 5000) {
    pollfd ready{m_fd, POLLIN, 0};
    bool come = PumpUntil([&] { return ::poll(&ready, 1, 0) > 0; }, timeoutMs);
    return come ? ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  }

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

// A port on 127.0.0.1 where nothing listens (bound a moment, then released).
inline uint16_t ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A CQVSocket connected to the listener, with the peer's end; both ready once FD_CONNECT came.
struct ConnectedPair {
  RecordingSocket socket;
  int peer = -1;
  ~ConnectedPair() {
    if (peer >= 0) ::close(peer);
  }
  bool Open(Listener& listener, long events = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) {
    if (!socket.Create(0, ws::WS_SOCK_STREAM, events)) return false;
    if (!socket.Connect("127.0.0.1", listener.Port()) && QVSocketLastError() != ws::WSAEWOULDBLOCK) return false;
    peer = listener.Accept();
    return peer >= 0 && PumpUntil([&] { return socket.Count(FD_CONNECT) > 0; });
  }
};

}  // namespace nettest
