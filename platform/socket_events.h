#pragma once
// The sockets the Windows Sockets layer made, their selected events and who watches them. Each
// socket with events armed is in an epoll set: the wait set of its window's thread
// (ThreadMessageQueue::WaitSet), which that thread looks at whenever it looks at its queue or
// waits for work, so that a notification costs no other thread a wake-up; or, when that thread
// cannot have one, the set of a watcher thread of this object. Whoever finds the event posts it
// to the window as one message, and the socket tells nothing more until a re-enabling call (a
// receive, a send that would block, an accept) enables it again; once enabled with data still
// waiting it reports again at the next look (FD_READ is re-posted while data remains).
//
// In the window's thread's own set the interest is level and stays registered after it fired:
// the thread posts, takes the notification, receives and looks again, and no system call arms
// anything on the way. An event that finds nothing to tell (the notification not answered yet,
// room to write that nobody waits for, a hang-up) narrows the registration to what is wanted,
// so that no look finds it again. In the watcher's set the interest is one-shot, since the
// watcher cannot know when the window's thread has received: arming is then an epoll_ctl from
// the calling thread, never a wake-up. A receive that got data on the thread of the socket's
// window arms such a socket when that thread next looks at its message queue, so that a handler
// that drains the socket in a loop is not sent a notification per receive; one that found
// nothing, or ran on another thread, arms it at once. The watcher runs while at least one
// socket has events selected.
//
// Threads: any thread may call every operation. The watcher and the windows' threads post with
// PostMessage outside this object's lock and take no other lock under it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/critical_section.h"
#include "platform/thread_annotations.h"
#include "platform/window_types.h"

namespace platform {
class ThreadMessageQueue;
}

namespace platform::winsock {

class SocketEvents {
 public:
  static SocketEvents& Instance();

  // A new socket (stream or datagram); accepted ones are connected and take the listening
  // socket's selection.
  void Add(int fd, bool stream) EXCLUDES(m_lock);
  void AddAccepted(int fd, int listener) EXCLUDES(m_lock);
  bool Contains(int fd) const EXCLUDES(m_lock);
  // Forgets the socket and closes its descriptor in one step, so that the watcher never acts on
  // the number once another socket holds it. An epoll set holds no reference to a socket, and
  // whoever takes its events touches the socket only under the lock Close takes, so the port can
  // be bound again as soon as Close returns. The close result and errno.
  int Close(int fd, int* closeErrno) EXCLUDES(m_lock, m_lifeLock);

  // 0, or a Windows Sockets error.
  int Select(int fd, HWND hwnd, UINT message, long events) EXCLUDES(m_lock, m_lifeLock);
  long SelectedEvents(int fd) const EXCLUDES(m_lock);
  uint32_t Serial(int fd) const EXCLUDES(m_lock);  // 0 for an unknown socket

  // The re-enabling calls and the state changes the sets need to know. gotData: the receive
  // returned bytes (the caller may go on receiving).
  void Received(int fd, bool gotData) EXCLUDES(m_lock);
  void SendWouldBlock(int fd) EXCLUDES(m_lock);
  void Accepted(int fd) EXCLUDES(m_lock);
  void ConnectStarted(int fd, bool connected) EXCLUDES(m_lock);
  void Listening(int fd) EXCLUDES(m_lock);

  // The lParam of a notification: the socket's serial above the error and the event.
  static LPARAM Reply(uint32_t serial, int event, int error);

 private:
  enum class Phase { Idle, Connecting, Open, Listening, Failed };
  struct Entry {
    uint32_t serial = 0;
    bool stream = true;
    Phase phase = Phase::Idle;
    HWND hwnd = nullptr;
    UINT message = 0;
    long events = 0;
    bool readArmed = true;     // FD_READ, FD_CLOSE or FD_ACCEPT may be posted
    bool writeWanted = false;  // FD_WRITE is owed when room comes
    bool closeSent = false;
    bool parked = false;       // hung up while nothing could be reported: out of its set
    bool readDeferred = false; // a receive on the window's thread arms it at that thread's next turn
    std::shared_ptr<ThreadMessageQueue> owner;  // the queue of the window's thread
    int ownerSet = -1;         // the wait set of the window's thread, -1: the watcher's set
    int set = -1;              // the set it is registered in, while inSet
    uint32_t armed = 0;        // the epoll interest registered and not yet fired
    bool inSet = false;        // in an epoll set (perhaps disarmed after firing)
  };
  struct Post {
    HWND hwnd;
    UINT message;
    int fd;
    LPARAM lParam;
  };

  SocketEvents() = default;
  Entry& NewEntry(int fd, bool stream) REQUIRES(m_lock);
  Entry* Find(int fd) REQUIRES(m_lock);
  const Entry* Find(int fd) const REQUIRES(m_lock);
  static short Interest(const Entry& entry);
  // Brings the epoll registration in line with the entry's interest: no system call when it is.
  // In a window's thread's own set a wider registration stays unless exact.
  void Sync(int fd, Entry& entry, bool exact = false) REQUIRES(m_lock);
  // Registered in its window's thread's own set, where the interest is level, not one-shot.
  static bool IsLevel(const Entry& entry) { return entry.ownerSet >= 0; }
  void Unregister(int fd, Entry& entry) REQUIRES(m_lock);
  // An event of a set: the key is the socket's serial and number.
  void HandleReady(uint64_t key, uint32_t events, std::vector<Post>& posts) REQUIRES(m_lock);
  // The ready handler of the windows' threads' wait sets.
  static void OnReady(uint64_t key, uint32_t events);
  void EnableRead(int fd, Entry& entry) REQUIRES(m_lock);
  void SetWindow(int fd, Entry& entry, HWND hwnd) REQUIRES(m_lock);
  // Arms the sockets whose receives on this thread were deferred to its next turn.
  static void ArmDeferredReads();
  static void Queue(std::vector<Post>& posts, int fd, const Entry& entry, int event, int error);
  void Handle(int fd, Entry& entry, short revents, std::vector<Post>& posts) REQUIRES(m_lock);
  void HandleReadable(int fd, Entry& entry, std::vector<Post>& posts) REQUIRES(m_lock);
  void Run(int epollFd, int wakeFd);
  // False when the watcher's set or thread cannot be made.
  bool StartWatcher() REQUIRES(m_lifeLock) EXCLUDES(m_lock);
  void StopWatcherIfIdle() REQUIRES(m_lifeLock) EXCLUDES(m_lock);
  bool AnySelected() const REQUIRES(m_lock);

  // Starting and stopping the watcher; never taken by the watcher itself.
  CriticalSection m_lifeLock;
  std::thread m_watcher GUARDED_BY(m_lifeLock);
  int m_wakeFd GUARDED_BY(m_lifeLock) = -1;  // ends the watcher's wait when it is to stop
  std::atomic<bool> m_stop{false};

  mutable CriticalSection m_lock;
  int m_epollFd GUARDED_BY(m_lock) = -1;  // the watcher's set while it runs
  std::unordered_map<int, Entry> m_entries GUARDED_BY(m_lock);
  uint32_t m_nextSerial GUARDED_BY(m_lock) = 1;
};

}  // namespace platform::winsock
