#pragma once
// The sockets the Windows Sockets layer made, their selected events and the thread that watches
// them. The thread polls the descriptors whose events are armed and posts each event to its
// window as one message; the re-enabling calls (a receive, a send that would block, an accept)
// arm them again. It runs while at least one socket has events selected.
//
// Threads: any thread may call every operation. The watcher posts with PostMessage and takes no
// other lock than this object's.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/critical_section.h"
#include "platform/thread_annotations.h"
#include "platform/window_types.h"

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
  // the number once another socket holds it. A poll of the watcher that began before keeps the
  // socket (and its port) alive until it returns: Close waits for that (bounded), so that the
  // port can be bound again at once. The close result and errno.
  int Close(int fd, int* closeErrno) EXCLUDES(m_lock, m_lifeLock);

  // 0, or a Windows Sockets error.
  int Select(int fd, HWND hwnd, UINT message, long events) EXCLUDES(m_lock, m_lifeLock);
  long SelectedEvents(int fd) const EXCLUDES(m_lock);
  uint32_t Serial(int fd) const EXCLUDES(m_lock);  // 0 for an unknown socket

  // The re-enabling calls and the state changes the watcher needs to know.
  void Received(int fd) EXCLUDES(m_lock);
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
    bool parked = false;       // hung up while nothing could be reported: out of the poll set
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
  static void Queue(std::vector<Post>& posts, int fd, const Entry& entry, int event, int error);
  void Handle(int fd, Entry& entry, short revents, std::vector<Post>& posts) REQUIRES(m_lock);
  void HandleReadable(int fd, Entry& entry, std::vector<Post>& posts) REQUIRES(m_lock);
  void Run(int wakeFd);
  void Wake() REQUIRES(m_lock);
  void StartWatcher() REQUIRES(m_lifeLock) EXCLUDES(m_lock);
  void StopWatcherIfIdle() REQUIRES(m_lifeLock) EXCLUDES(m_lock);
  bool AnySelected() const REQUIRES(m_lock);

  // Starting and stopping the watcher; never taken by the watcher itself.
  CriticalSection m_lifeLock;
  std::thread m_watcher GUARDED_BY(m_lifeLock);
  int m_wakeFd GUARDED_BY(m_lifeLock) = -1;
  std::atomic<bool> m_stop{false};
  // Counts the watcher's returns from poll.
  std::mutex m_roundMutex;
  std::condition_variable m_roundChanged;
  uint64_t m_pollRound = 0;  // guarded by m_roundMutex
  static constexpr int kCloseWaitMs = 1000;

  mutable CriticalSection m_lock;
  int m_liveWakeFd GUARDED_BY(m_lock) = -1;  // the watcher's wake descriptor while it runs
  std::unordered_map<int, Entry> m_entries GUARDED_BY(m_lock);
  uint32_t m_nextSerial GUARDED_BY(m_lock) = 1;
};

}  // namespace platform::winsock
