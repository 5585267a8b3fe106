/*
 * Passes named requests between processes over Unix stream sockets, one socket file per service in
 * a runtime folder. DdeService::Register binds a listener at the service's path and runs
 * State::Run on a thread, which polls a stop pipe, the listener and up to 64 connections,
 * buffering bytes until Serve can parse whole frames and answering each with one byte.
 * DdeConversation::Connect opens a socket to that path and sends a Connect request naming the
 * topic; Poke then sends items under it. Each request waits for its answer within a bound, and a
 * connection must have a topic accepted before its pokes reach the handler.
 */
#include "platform/dde.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/dde_frame.h"
#include "platform/file_system.h"
#include "platform/runtime_sockets.h"
#include "platform/thread.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The answer byte of an accepted request; any other byte, or none, counts as refused.
constexpr uint8_t kAccepted = 1;
// How long the destructor waits for the thread to end before it detaches it.
constexpr int64_t kServiceStopBoundMs = 2000;
// A connection that stops in the middle of a frame for this long is dropped.
constexpr int64_t kServiceReadBoundMs = 5000;
// With this many open connections, new ones are not accepted until one closes.
constexpr size_t kMaxConnections = 64;

bool ServicePath(const std::string& service, std::string& path) {
  // Names that are empty, too long, hold a slash, or are "." or ".." are refused, so the name
  // stays one file inside the folder.
  if (service.empty() || service.size() > kDdeMaxName || service.find('/') != std::string::npos || service == "." ||
      service == "..")
    return false;
  const std::string folder = RuntimeSubfolder("dde");
  if (folder.empty()) return false;
  // Lowercased, so service names match without regard to ASCII case.
  path = folder + LowerAscii(service);
  // The path and its terminating null must fit sun_path, hence the strict less-than.
  return path.size() < sizeof(sockaddr_un::sun_path);
}

// The path was checked to fit (ServicePath).
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address;
  MakeUnixAddress(path, address);
  return address;
}

int64_t MsUntil(Clock::time_point deadline) {
  // Rounded up, so a deadline 0.4 ms away gives 1 ms rather than a poll that returns at once; a
  // past deadline gives 0.
  return std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// Waits for the descriptor to be ready for events until the deadline.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd ready{fd, events, 0};
    const int got = poll(&ready, 1, static_cast<int>(MsUntil(deadline)));
    if (got > 0) return true;
    // EINTR retries with the time left; a timeout or any other error ends the wait.
    if (got == 0 || errno != EINTR) return false;
  }
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes, Clock::time_point deadline) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the failure comes back as an error
    // instead.
    const ssize_t got = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (got > 0) {
      sent += static_cast<size_t>(got);
    } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The socket buffer is full: wait until it drains or the deadline passes.
      if (!WaitReady(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Sends a request and waits for the service's one-byte answer.
bool Ask(int fd, const DdeRequest& request, int64_t boundMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
  if (!SendAll(fd, EncodeDdeRequest(request), deadline)) return false;
  for (;;) {
    if (!WaitReady(fd, POLLIN, deadline)) return false;
    uint8_t answer = 0;
    const ssize_t got = recv(fd, &answer, 1, MSG_DONTWAIT);
    if (got == 1) return answer == kAccepted;
    // Zero bytes means the service closed without answering.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;
  }
}

}  // namespace

std::unique_ptr<DdeConversation> DdeConversation::Connect(const std::string& service, const std::string& topic,
                                                          int64_t boundMs) {
  std::string path;
  if (!ServicePath(service, path) || topic.size() > kDdeMaxName) return nullptr;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  const sockaddr_un address = AddressOf(path);
  // Owned before connect, so each failure below closes the socket through the destructor.
  std::unique_ptr<DdeConversation> conversation(new DdeConversation(fd));
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return nullptr;
  DdeRequest request;
  request.kind = DdeRequestKind::Connect;
  request.name = topic;
  // A topic refused, or unanswered within boundMs, gives no conversation.
  if (!Ask(fd, request, boundMs)) return nullptr;
  return conversation;
}

// Closing the socket ends the conversation; the service sees recv return 0 and drops it.
DdeConversation::~DdeConversation() { close(m_fd); }

bool DdeConversation::Poke(const std::string& item, uint32_t format, const std::vector<uint8_t>& data, int64_t timeoutMs) {
  // An oversized item or data is refused before anything is sent.
  if (item.size() > kDdeMaxName || data.size() > kDdeMaxData) return false;
  DdeRequest request;
  request.kind = DdeRequestKind::Poke;
  request.name = item;
  request.format = format;
  request.data = data;
  return Ask(m_fd, request, timeoutMs);
}

struct DdeService::State {
  Handlers handlers;
  std::string path;
  int listener = -1;
  int stopPipe[2] = {-1, -1};

  struct Connection {
    int fd;
    std::vector<uint8_t> pending;
    std::string topic;  // empty until a topic was accepted
    Clock::time_point partSince;
  };

  ~State() {
    for (int fd : {listener, stopPipe[0], stopPipe[1]})
      if (fd >= 0) close(fd);
  }

  // False when the connection is to be dropped.
  bool Serve(Connection& connection) {
    for (;;) {
      DdeRequest request;
      size_t consumed = 0;
      // Loops so that several frames arriving in one read are all answered; NeedMore keeps a
      // partial frame for the next read.
      const DdeParse parsed = ParseDdeRequest(connection.pending.data(), connection.pending.size(), request, consumed);
      if (parsed == DdeParse::Malformed) return false;
      if (parsed == DdeParse::NeedMore) return true;
      connection.pending.erase(connection.pending.begin(), connection.pending.begin() + static_cast<ptrdiff_t>(consumed));
      // Restarts the partial-frame clock after each whole frame.
      connection.partSince = Clock::now();
      bool accepted = false;
      if (request.kind == DdeRequestKind::Connect) {
        // One topic per connection: a second Connect is refused, as is one that no handler
        // accepts.
        accepted = connection.topic.empty() && !request.name.empty() && handlers.connect && handlers.connect(request.name);
        if (accepted) connection.topic = request.name;
      } else if (!connection.topic.empty() && handlers.poke) {
        accepted = handlers.poke(connection.topic, request.name, request.format, request.data);
      }
      const uint8_t answer = accepted ? kAccepted : 0;
      // Sent without blocking: a peer that does not read its answers is dropped rather than
      // stalling the thread.
      if (send(connection.fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) return false;
    }
  }

  void Run() {
    std::vector<Connection> connections;
    for (;;) {
      // Entry 0 is the stop pipe, 1 the listener, and i + 2 the connection at i.
      std::vector<pollfd> ready{{stopPipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
      for (const Connection& c : connections) ready.push_back({c.fd, POLLIN, 0});
      // Wakes at least each second, so stalled partial frames time out even without traffic.
      if (poll(ready.data(), ready.size(), 1000) < 0 && errno != EINTR) break;
      // Any event on the stop pipe ends the loop.
      if (ready[0].revents) break;
      if ((ready[1].revents & POLLIN) && connections.size() < kMaxConnections) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) connections.push_back({fd, {}, {}, Clock::now()});
      }
      // The bound on ready skips a connection accepted in this round, which has no poll entry
      // until the next.
      for (size_t i = 0; i < connections.size() && i + 2 < ready.size(); ++i) {
        Connection& c = connections[i];
        bool keep = true;
        if (ready[i + 2].revents) {
          uint8_t buffer[4096];
          const ssize_t got = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (got > 0) {
            // The clock starts when a frame begins to arrive, not at each read.
            if (c.pending.empty()) c.partSince = Clock::now();
            c.pending.insert(c.pending.end(), buffer, buffer + got);
            keep = Serve(c);
          } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            keep = false;
          }
        }
        // A frame half sent and then left for over 5000 ms with no more bytes drops the
        // connection.
        if (keep && !c.pending.empty() && Clock::now() - c.partSince > std::chrono::milliseconds(kServiceReadBoundMs))
          keep = false;
        if (!keep) {
          close(c.fd);
          c.fd = -1;
        }
      }
      // Closed ones are only marked -1 during the loop, so indexes stay aligned with ready; they
      // are removed here.
      std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    }
    for (const Connection& c : connections) close(c.fd);
    // Removes the socket file so that the name can be registered again.
    unlink(path.c_str());
  }
};

std::unique_ptr<DdeService> DdeService::Register(const std::string& name, Handlers handlers) {
  // Shared with the thread, which keeps its own reference.
  auto state = std::make_shared<State>();
  if (!ServicePath(name, state->path) || !CreateFolderTree(RuntimeSubfolder("dde"))) return nullptr;
  // A socket that no one answers on was left by a service that ended; one that answers is taken.
  if (access(state->path.c_str(), F_OK) == 0) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = AddressOf(state->path);
    const bool answered = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    // Another live service holds the name.
    if (answered) return nullptr;
    unlink(state->path.c_str());
  }
  state->handlers = std::move(handlers);
  state->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (state->listener < 0) return nullptr;
  const sockaddr_un address = AddressOf(state->path);
  if (bind(state->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(state->listener, 16) != 0 || pipe2(state->stopPipe, O_CLOEXEC) != 0)
    return nullptr;
  std::unique_ptr<DdeService> service(new DdeService(state));
  // The thread shares the state, so a thread that outlives a late stop still finds it.
  if (!service->m_thread.Start([state] { state->Run(); })) {
    // No thread will remove the socket file, so it is removed here.
    unlink(state->path.c_str());
    return nullptr;
  }
  return service;
}

DdeService::DdeService(std::shared_ptr<State> state) : m_state(std::move(state)) {}

DdeService::~DdeService() {
  const char one = 1;
  if (!m_thread.IsRunning()) return;
  // Wakes the loop through the pipe; a thread that has not ended within kServiceStopBoundMs is
  // detached, and the shared state stays valid for it.
  if (write(m_state->stopPipe[1], &one, 1) != 1 || !m_thread.Join(kServiceStopBoundMs)) m_thread.Detach();
}

}  // namespace platform
