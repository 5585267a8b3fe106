#include "platform/socket_events.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/message_queue.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "platform/winsock.h"

namespace platform::winsock {

namespace {

// The watcher looks at its stop flag at least this often even when no wake comes.
constexpr int kPollSliceMs = 1000;
constexpr int kEventsPerWait = 64;
// The epoll key of the watcher's wake descriptor; a socket's key is its serial and number.
constexpr uint64_t kWakeKey = ThreadMessageQueue::kWakeKey;

struct DeferredRead {
  int fd;
  uint32_t serial;
};
// Receives on this thread that got data and arm their sockets at its next turn.
thread_local std::vector<DeferredRead> t_deferredReads;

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
  std::shared_ptr<ThreadMessageQueue> owner = parent ? parent->owner : nullptr;
  Entry& entry = NewEntry(fd, true);
  entry.phase = Phase::Open;
  entry.writeWanted = true;
  entry.hwnd = hwnd;
  entry.message = message;
  entry.events = events;
  entry.owner = std::move(owner);
  entry.ownerSet = entry.owner ? entry.owner->WaitSet() : -1;
  Sync(fd, entry);
}

bool SocketEvents::Contains(int fd) const {
  ScopedLock guard(m_lock);
  return Find(fd) != nullptr;
}

int SocketEvents::Close(int fd, int* closeErrno) {
  ScopedLock life(m_lifeLock);
  int result;
  {
    ScopedLock guard(m_lock);
    auto found = m_entries.find(fd);
    if (found != m_entries.end()) {
      Unregister(fd, found->second);
      m_entries.erase(found);
    }
    result = ::close(fd);
    *closeErrno = errno;
  }
  StopWatcherIfIdle();
  return result;
}

void SocketEvents::SetWindow(int fd, Entry& entry, HWND hwnd) {
  if (entry.hwnd == hwnd && (entry.owner || !hwnd)) return;
  // Out of the old thread's set before that thread's queue may go.
  Unregister(fd, entry);
  entry.hwnd = hwnd;
  entry.owner = hwnd ? WindowQueue(hwnd) : nullptr;
  entry.ownerSet = entry.owner ? entry.owner->WaitSet() : -1;
  static const bool handlerSet = [] {
    ThreadMessageQueue::SetReadyHandler(&SocketEvents::OnReady);
    return true;
  }();
  (void)handlerSet;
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
    SetWindow(fd, entry, events ? hwnd : nullptr);
    entry.message = message;
    entry.events = events & FD_ALL_EVENTS;
    // Selecting again looks at the socket afresh, as a new registration does.
    entry.readArmed = true;
    entry.readDeferred = false;
    entry.parked = false;
    anySelected = AnySelected();
    Sync(fd, entry);
  }
  if (!anySelected) {
    StopWatcherIfIdle();
    return 0;
  }
  // Without a watcher the socket would never hear of its events: the select fails instead.
  return StartWatcher() ? 0 : WSAENOBUFS;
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

void SocketEvents::Received(int fd, bool gotData) {
  bool deferNow = false;
  std::shared_ptr<ThreadMessageQueue> owner;
  {
    ScopedLock guard(m_lock);
    Entry* entry = Find(fd);
    if (!entry || (entry->readArmed && !entry->parked)) return;  // nothing changes: no system call on the hot path
    // Bytes came on the window's own thread: it may receive again at once, so a socket watched
    // by the watcher is armed when the thread next looks at its queue, where a notification
    // could be taken. One in the thread's own set keeps its interest: enabling it costs nothing.
    if (gotData && entry->events && entry->ownerSet < 0 && entry->owner && entry->owner->IsCurrentThread()) {
      if (entry->readDeferred) return;
      entry->readDeferred = true;
      deferNow = t_deferredReads.empty();
      t_deferredReads.push_back(DeferredRead{fd, entry->serial});
      owner = entry->owner;
    } else {
      EnableRead(fd, *entry);
    }
  }
  if (deferNow) owner->DeferToNextTurn(&SocketEvents::ArmDeferredReads);
}

void SocketEvents::ArmDeferredReads() {
  std::vector<DeferredRead> reads;
  reads.swap(t_deferredReads);
  SocketEvents& events = Instance();
  ScopedLock guard(events.m_lock);
  for (const DeferredRead& read : reads) {
    Entry* entry = events.Find(read.fd);
    if (entry && entry->serial == read.serial && entry->readDeferred) events.EnableRead(read.fd, *entry);
  }
}

void SocketEvents::EnableRead(int fd, Entry& entry) {
  entry.readArmed = true;
  entry.readDeferred = false;
  entry.parked = false;
  Sync(fd, entry);
}

void SocketEvents::SendWouldBlock(int fd) {
  ScopedLock guard(m_lock);
  Entry* entry = Find(fd);
  if (!entry) return;
  entry->writeWanted = true;
  entry->parked = false;
  Sync(fd, *entry);
}

void SocketEvents::Accepted(int fd) {
  ScopedLock guard(m_lock);
  Entry* entry = Find(fd);
  if (!entry || (entry->readArmed && !entry->parked)) return;
  EnableRead(fd, *entry);
}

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
  Sync(fd, entry);
}

void SocketEvents::Listening(int fd) {
  ScopedLock guard(m_lock);
  Entry* entry = Find(fd);
  if (!entry) return;
  entry->phase = Phase::Listening;
  entry->readArmed = true;
  Sync(fd, *entry);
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

void SocketEvents::Sync(int fd, Entry& entry, bool exact) {
  const int set = entry.ownerSet >= 0 ? entry.ownerSet : m_epollFd;
  if (entry.inSet && entry.set != set) Unregister(fd, entry);
  if (set < 0) return;  // the watcher registers its sockets when it starts
  const uint32_t want = static_cast<uint32_t>(Interest(entry));
  if (want == entry.armed) return;
  // The window's thread's own set keeps a wider interest than wanted (level, not one-shot):
  // the notification it posted is answered by a receive that enables the read again, and
  // neither side needs a system call. Only an event that finds nothing to tell narrows it.
  if (!exact && IsLevel(entry) && entry.inSet && entry.set == set && (want & ~entry.armed) == 0) return;
  if (want == 0) {
    // Out of the set rather than armed with nothing: epoll reports a hang-up even then.
    Unregister(fd, entry);
    return;
  }
  epoll_event event{};
  event.events = IsLevel(entry) ? want : (want | EPOLLONESHOT);
  event.data.u64 = (static_cast<uint64_t>(entry.serial) << 32) | static_cast<uint32_t>(fd);
  if (::epoll_ctl(set, entry.inSet ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event) == 0) {
    entry.inSet = true;
    entry.set = set;
    entry.armed = want;
  }
}

void SocketEvents::Unregister(int fd, Entry& entry) {
  if (entry.inSet) ::epoll_ctl(entry.set, EPOLL_CTL_DEL, fd, nullptr);
  entry.inSet = false;
  entry.set = -1;
  entry.armed = 0;
}

void SocketEvents::HandleReady(uint64_t key, uint32_t events, std::vector<Post>& posts) {
  const int fd = static_cast<int>(static_cast<uint32_t>(key));
  auto found = m_entries.find(fd);
  // Closed since the event was taken, perhaps with its number given to another socket.
  if (found == m_entries.end() || found->second.serial != static_cast<uint32_t>(key >> 32)) return;
  Entry& entry = found->second;
  if (!IsLevel(entry)) entry.armed = 0;  // one-shot: the socket is quiet until armed again
  const size_t told = posts.size();
  Handle(fd, entry, static_cast<short>(events & 0xFFFF), posts);
  // A level interest that reported what nothing wants (the notification is not answered yet,
  // the socket may write, the peer hung up) would report it again at every look.
  Sync(fd, entry, posts.size() == told);
}

void SocketEvents::OnReady(uint64_t key, uint32_t events) {
  thread_local std::vector<Post> posts;
  posts.clear();
  SocketEvents& self = Instance();
  {
    ScopedLock guard(self.m_lock);
    self.HandleReady(key, events, posts);
  }
  for (const Post& post : posts) PostMessage(post.hwnd, post.message, static_cast<WPARAM>(post.fd), post.lParam);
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

void SocketEvents::Run(int epollFd, int wakeFd) {
  std::vector<epoll_event> ready(kEventsPerWait);
  std::vector<Post> posts;
  while (!m_stop.load()) {
    const int count = ::epoll_wait(epollFd, ready.data(), static_cast<int>(ready.size()), kPollSliceMs);
    if (count <= 0) continue;
    posts.clear();
    {
      ScopedLock guard(m_lock);
      for (int i = 0; i < count; ++i) {
        const uint64_t key = ready[i].data.u64;
        if (key == kWakeKey) {
          uint64_t wakes;
          while (::read(wakeFd, &wakes, sizeof wakes) > 0) {
          }
          continue;
        }
        HandleReady(key, ready[i].events, posts);
      }
    }
    for (const Post& post : posts) PostMessage(post.hwnd, post.message, static_cast<WPARAM>(post.fd), post.lParam);
  }
}

bool SocketEvents::AnySelected() const {
  for (auto& [fd, entry] : m_entries)
    if (entry.events) return true;
  return false;
}

bool SocketEvents::StartWatcher() {
  if (m_watcher.joinable()) return true;
  const int epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd < 0) return false;
  const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.u64 = kWakeKey;
  if (wakeFd < 0 || ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &wake) != 0) {
    if (wakeFd >= 0) ::close(wakeFd);
    ::close(epollFd);
    return false;
  }
  m_wakeFd = wakeFd;
  {
    ScopedLock guard(m_lock);
    m_epollFd = epollFd;
    for (auto& [fd, entry] : m_entries) Sync(fd, entry);
  }
  m_stop.store(false);
  try {
    m_watcher = std::thread([this, epollFd, wakeFd] { Run(epollFd, wakeFd); });
  } catch (const std::system_error&) {
    // The process may start no more threads (its user's limit): nothing watches the set.
    {
      ScopedLock guard(m_lock);
      m_epollFd = -1;
    }
    m_wakeFd = -1;
    ::close(wakeFd);
    ::close(epollFd);
    return false;
  }
  return true;
}

void SocketEvents::StopWatcherIfIdle() {
  if (!m_watcher.joinable()) return;
  {
    ScopedLock guard(m_lock);
    if (AnySelected()) return;
    m_stop.store(true);
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(m_wakeFd, &one, sizeof one);
  m_watcher.join();  // bounded: the wake ends its wait, and it never waits for this thread
  int epollFd;
  {
    ScopedLock guard(m_lock);
    epollFd = m_epollFd;
    m_epollFd = -1;
    for (auto& [fd, entry] : m_entries) {
      if (!entry.inSet || entry.set != epollFd) continue;
      entry.inSet = false;
      entry.set = -1;
      entry.armed = 0;
    }
  }
  ::close(epollFd);
  ::close(m_wakeFd);
  m_wakeFd = -1;
  m_stop.store(false);
}

}  // namespace platform::winsock
