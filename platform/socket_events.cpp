#include "platform/socket_events.h"

#include <chrono>

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/window_messages.h"
#include "platform/winsock.h"

namespace platform::winsock {

namespace {

// The watcher looks at its stop flag at least this often even when no wake comes.
constexpr int kPollSliceMs = 1000;

}  // namespace

SocketEvents& SocketEvents::Instance() {
  static SocketEvents* events = new SocketEvents();  // outlives every socket at exit
  return *events;
}

SocketEvents::Entry& SocketEvents::NewEntry(int fd, bool stream) {
  Entry entry;
  entry.serial = m_nextSerial++;
  if (m_nextSerial == 0) m_nextSerial = 1;
  entry.stream = stream;
  return m_entries[fd] = entry;
}

SocketEvents::Entry* SocketEvents::Find(int fd) {
  auto found = m_entries.find(fd);
  return found == m_entries.end() ? nullptr : &found->second;
}

const SocketEvents::Entry* SocketEvents::Find(int fd) const {
  auto found = m_entries.find(fd);
  return found == m_entries.end() ? nullptr : &found->second;
}

void SocketEvents::Add(int fd, bool stream) {
  ScopedLock guard(m_lock);
  Entry& entry = NewEntry(fd, stream);
  // A datagram socket can send at once: its first FD_WRITE is owed from the start.
  entry.phase = stream ? Phase::Idle : Phase::Open;
  entry.writeWanted = !stream;
}

void SocketEvents::AddAccepted(int fd, int listener) {
  ScopedLock guard(m_lock);
  const Entry* parent = Find(listener);
  HWND hwnd = parent ? parent->hwnd : nullptr;
  UINT message = parent ? parent->message : 0;
  long events = parent ? parent->events : 0;
  Entry& entry = NewEntry(fd, true);
  entry.phase = Phase::Open;
  entry.writeWanted = true;
  entry.hwnd = hwnd;
  entry.message = message;
  entry.events = events;
  if (entry.events) Wake();
}

bool SocketEvents::Contains(int fd) const {
  ScopedLock guard(m_lock);
  return Find(fd) != nullptr;
}

int SocketEvents::Close(int fd, int* closeErrno) {
  ScopedLock life(m_lifeLock);
  int result;
  uint64_t round = 0;
  const bool watched = m_watcher.joinable() && m_watcher.get_id() != std::this_thread::get_id();
  {
    ScopedLock guard(m_lock);
    m_entries.erase(fd);
    result = ::close(fd);
    *closeErrno = errno;
    // A poll that holds the socket now returns after this point; the wake makes it return soon.
    {
      std::lock_guard<std::mutex> rounds(m_roundMutex);
      round = m_pollRound;
    }
    Wake();
  }
  if (watched) {
    // The woken poll returns and lets go of the socket; bounded, the watcher never waits for us.
    std::unique_lock<std::mutex> rounds(m_roundMutex);
    m_roundChanged.wait_for(rounds, std::chrono::milliseconds(kCloseWaitMs), [&] { return m_pollRound != round; });
  }
  StopWatcherIfIdle();
  return result;
}

int SocketEvents::Select(int fd, HWND hwnd, UINT message, long events) {
  ScopedLock life(m_lifeLock);
  bool anySelected;
  {
    ScopedLock guard(m_lock);
    Entry* found = Find(fd);
    if (!found) return WSAENOTSOCK;
    if (events != 0 && !hwnd) return WSAEINVAL;
    Entry& entry = *found;
    entry.hwnd = events ? hwnd : nullptr;
    entry.message = message;
    entry.events = events & FD_ALL_EVENTS;
    // Selecting again looks at the socket afresh, as a new registration does.
    entry.readArmed = true;
    entry.parked = false;
    anySelected = AnySelected();
    Wake();
  }
  if (anySelected)
    StartWatcher();
  else
    StopWatcherIfIdle();
  return 0;
}

long SocketEvents::SelectedEvents(int fd) const {
  ScopedLock guard(m_lock);
  const Entry* entry = Find(fd);
  return entry ? entry->events : 0;
}

uint32_t SocketEvents::Serial(int fd) const {
  ScopedLock guard(m_lock);
  const Entry* entry = Find(fd);
  return entry ? entry->serial : 0;
}

void SocketEvents::Received(int fd) {
  ScopedLock guard(m_lock);
  Entry* entry = Find(fd);
  if (!entry || (entry->readArmed && !entry->parked)) return;  // nothing changes: no wake on the hot path
  entry->readArmed = true;
  entry->parked = false;
  if (entry->events) Wake();
}

void SocketEvents::SendWouldBlock(int fd) {
  ScopedLock guard(m_lock);
  Entry* entry = Find(fd);
  if (!entry) return;
  entry->writeWanted = true;
  entry->parked = false;
  if (entry->events) Wake();
}

void SocketEvents::Accepted(int fd) { Received(fd); }

void SocketEvents::ConnectStarted(int fd, bool connected) {
  ScopedLock guard(m_lock);
  Entry* found = Find(fd);
  if (!found) return;
  // A selected socket learns the outcome through FD_CONNECT even when the connection was made
  // at once; a blocking socket that connected is simply open.
  Entry& entry = *found;
  entry.phase = (connected && !entry.events) ? Phase::Open : Phase::Connecting;
  if (entry.phase == Phase::Open) entry.writeWanted = true;
  entry.parked = false;
  if (entry.events) Wake();
}

void SocketEvents::Listening(int fd) {
  ScopedLock guard(m_lock);
  Entry* entry = Find(fd);
  if (!entry) return;
  entry->phase = Phase::Listening;
  entry->readArmed = true;
  if (entry->events) Wake();
}

short SocketEvents::Interest(const Entry& entry) {
  if (!entry.hwnd || entry.events == 0 || entry.parked) return 0;
  short interest = 0;
  switch (entry.phase) {
    case Phase::Connecting:
      interest = POLLOUT;
      break;
    case Phase::Listening:
      if ((entry.events & FD_ACCEPT) && entry.readArmed) interest = POLLIN;
      break;
    case Phase::Open:
      if (entry.readArmed && !entry.closeSent && (entry.events & (FD_READ | FD_CLOSE))) interest |= POLLIN;
      if (entry.writeWanted && (entry.events & FD_WRITE)) interest |= POLLOUT;
      break;
    case Phase::Idle:
    case Phase::Failed:
      break;
  }
  return interest;
}

LPARAM SocketEvents::Reply(uint32_t serial, int event, int error) {
  return static_cast<LPARAM>((static_cast<uint64_t>(serial) << 32) | (static_cast<uint64_t>(error & 0xFFFF) << 16) |
                             static_cast<uint64_t>(event & 0xFFFF));
}

void SocketEvents::Queue(std::vector<Post>& posts, int fd, const Entry& entry, int event, int error) {
  posts.push_back(Post{entry.hwnd, entry.message, fd, Reply(entry.serial, event, error)});
}

void SocketEvents::Handle(int fd, Entry& entry, short revents, std::vector<Post>& posts) {
  short interest = Interest(entry);
  if (!interest) return;  // changed since the poll began
  auto post = [&](int event, int error) { Queue(posts, fd, entry, event, error); };
  if (revents & POLLNVAL) {
    entry.parked = true;
    return;
  }
  constexpr short kTrouble = POLLERR | POLLHUP;
  if (entry.phase == Phase::Connecting) {
    if (!(revents & (POLLOUT | kTrouble))) return;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0 && !(revents & POLLOUT)) error = ECONNRESET;
    entry.phase = error ? Phase::Failed : Phase::Open;
    if (entry.events & FD_CONNECT) post(FD_CONNECT, error ? ErrorFromErrno(error) : 0);
    if (!error) {
      entry.writeWanted = true;
      if (entry.events & FD_WRITE) {
        post(FD_WRITE, 0);
        entry.writeWanted = false;
      }
    }
    return;
  }
  bool handled = false;
  if ((interest & POLLOUT) && (revents & (POLLOUT | kTrouble))) {
    post(FD_WRITE, 0);
    entry.writeWanted = false;
    handled = true;
  }
  if ((interest & POLLIN) && (revents & (POLLIN | kTrouble))) {
    HandleReadable(fd, entry, posts);
    handled = true;
  }
  // A hang-up reported while nothing could be told would wake the watcher again and again.
  if (!handled && (revents & kTrouble)) entry.parked = true;
}

void SocketEvents::HandleReadable(int fd, Entry& entry, std::vector<Post>& posts) {
  auto post = [&](int event, int error) { Queue(posts, fd, entry, event, error); };
  if (entry.phase == Phase::Listening) {
    post(FD_ACCEPT, 0);
    entry.readArmed = false;
    return;
  }
  if (!entry.stream) {
    if (entry.events & FD_READ) post(FD_READ, 0);
    entry.readArmed = false;
    return;
  }
  // Data and the peer's close look alike to poll; a peek tells them apart, and FD_CLOSE waits
  // until the data before it has been received.
  char byte;
  ssize_t peeked = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (peeked > 0) {
    if (entry.events & FD_READ) post(FD_READ, 0);
    entry.readArmed = false;
  } else if (peeked == 0) {
    if (entry.events & FD_CLOSE) post(FD_CLOSE, 0);
    entry.closeSent = true;
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    if (entry.events & FD_CLOSE) post(FD_CLOSE, ErrorFromErrno(errno));
    entry.closeSent = true;
  }
}

void SocketEvents::Run(int wakeFd) {
  std::vector<pollfd> fds;
  std::vector<uint32_t> serials;
  std::vector<Post> posts;
  while (!m_stop.load()) {
    fds.assign(1, pollfd{wakeFd, POLLIN, 0});
    serials.assign(1, 0);
    {
      ScopedLock guard(m_lock);
      for (auto& [fd, entry] : m_entries) {
        if (short interest = Interest(entry)) {
          fds.push_back(pollfd{fd, interest, 0});
          serials.push_back(entry.serial);
        }
      }
    }
    int ready = ::poll(fds.data(), fds.size(), kPollSliceMs);
    {
      std::lock_guard<std::mutex> rounds(m_roundMutex);
      ++m_pollRound;
    }
    m_roundChanged.notify_all();
    if (ready <= 0) continue;
    if (fds[0].revents) {
      uint64_t count;
      while (::read(wakeFd, &count, sizeof count) > 0) {
      }
    }
    posts.clear();
    {
      ScopedLock guard(m_lock);
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        auto found = m_entries.find(fds[i].fd);
        // Closed since the poll began, perhaps with its number given to another socket.
        if (found == m_entries.end() || found->second.serial != serials[i]) continue;
        Handle(fds[i].fd, found->second, fds[i].revents, posts);
      }
    }
    for (const Post& post : posts) PostMessage(post.hwnd, post.message, static_cast<WPARAM>(post.fd), post.lParam);
  }
}

void SocketEvents::Wake() {
  if (m_liveWakeFd < 0) return;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(m_liveWakeFd, &one, sizeof one);
}

bool SocketEvents::AnySelected() const {
  for (auto& [fd, entry] : m_entries)
    if (entry.events) return true;
  return false;
}

void SocketEvents::StartWatcher() {
  if (m_watcher.joinable()) return;
  int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) return;
  m_wakeFd = wakeFd;
  {
    ScopedLock guard(m_lock);
    m_liveWakeFd = wakeFd;
  }
  m_stop.store(false);
  m_watcher = std::thread([this, wakeFd] { Run(wakeFd); });
}

void SocketEvents::StopWatcherIfIdle() {
  if (!m_watcher.joinable()) return;
  {
    ScopedLock guard(m_lock);
    if (AnySelected()) return;
    m_stop.store(true);
    Wake();
  }
  m_watcher.join();  // bounded: the wake ends its poll, and it never waits for this thread
  {
    ScopedLock guard(m_lock);
    m_liveWakeFd = -1;
  }
  ::close(m_wakeFd);
  m_wakeFd = -1;
  m_stop.store(false);
}

}  // namespace platform::winsock
