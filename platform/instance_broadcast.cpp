/*
 * Lets processes pass registered messages to each other through datagram sockets named by process
 * id in WindowListenerFolder. One listener per process binds its socket, and its thread polls that
 * socket and a stop pipe. A datagram of exactly BroadcastDatagram's size that carries the mark and
 * a registered number is posted to this process's top-level windows. Any other size goes to
 * AnswerWindowRequest. BroadcastToOtherProcesses sends one datagram to every other socket in the
 * folder and unlinks the sockets that refuse it.
 */
#include "platform/instance_broadcast.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/mutex.h"
#include "platform/process_windows.h"
#include "platform/runtime_sockets.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace platform {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'B', 'M'};
// How long Stop waits for the listening thread before detaching it.
constexpr int64_t kStopBoundMs = 1000;

struct BroadcastDatagram {
  char magic[4];
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
};
// The fields take 4 + 4 + 8 + 8 bytes with no padding, and size alone tells a broadcast from a
// window request.
static_assert(sizeof(BroadcastDatagram) == 24);



class BroadcastListener {
 public:
  ~BroadcastListener() { Stop(); }

  bool Start() EXCLUDES(m_mutex) {
    MutexLock guard(m_mutex);
    // A later Start finds the socket open and does nothing.
    if (m_socket >= 0) return true;
    std::string folder = WindowListenerFolder();
    if (folder.empty() || !CreateFolderTree(folder)) return false;
    m_path = folder + std::to_string(getpid());
    sockaddr_un address;
    if (!MakeUnixAddress(m_path, address)) return false;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unlink(m_path.c_str());  // left by an ended process that had our number
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || pipe2(m_stopPipe, O_CLOEXEC) != 0) {
      close(fd);
      return false;
    }
    // m_socket is set only once bind and the pipe have both succeeded.
    m_socket = fd;
    // The thread gets its descriptors, which stay open until Stop has ended it.
    if (!m_thread.Start([this, fd, stop = m_stopPipe[0]] { Listen(fd, stop); })) {
      // CloseAll leaves m_socket at -1, so a later Start tries again from the beginning.
      CloseAll();
      return false;
    }
    return true;
  }

 private:
  void Listen(int socket, int stop) {
    for (;;) {
      pollfd ready[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
      // A signal only restarts the wait; any other poll failure ends the thread.
      if (poll(ready, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Any event on the stop pipe, whether a byte or its closing, ends the thread before more is
      // read.
      if (ready[1].revents) return;
      // Large enough for every request kind, so that a longer datagram is not cut to fit one.
      alignas(8) char received[512];
      sockaddr_un from;
      socklen_t fromSize = sizeof from;
      ssize_t got = recvfrom(socket, received, sizeof received, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (got <= 0) continue;
      // A 24-byte datagram is a broadcast; any other length is handed on with the sender's
      // address.
      if (got != static_cast<ssize_t>(sizeof(BroadcastDatagram))) {
        AnswerWindowRequest(socket, received, static_cast<size_t>(got), &from, fromSize);
        continue;
      }
      BroadcastDatagram datagram;
      // Copies into an aligned struct instead of reading the buffer through a cast.
      std::memcpy(&datagram, received, sizeof datagram);
      if (std::memcmp(datagram.magic, kMagic, sizeof kMagic) != 0) continue;
      if (datagram.message < kFirstRegisteredMessage || datagram.message > kLastRegisteredMessage) continue;
      // To this process's windows only: passing it on would echo it between processes.
      for (HWND hwnd : TopLevelWindows())
        PostMessage(hwnd, datagram.message, static_cast<WPARAM>(datagram.wParam), static_cast<LPARAM>(datagram.lParam));
    }
  }

  void Stop() EXCLUDES(m_mutex) {
    MutexLock guard(m_mutex);
    if (m_socket < 0) return;
    char one = 1;
    ssize_t written = write(m_stopPipe[1], &one, 1);
    // If the byte cannot be written or the thread outlasts kStopBoundMs, the thread is detached
    // instead of joined.
    if (written != 1 || !m_thread.Join(kStopBoundMs)) m_thread.Detach();
    CloseAll();
  }

  // Each descriptor is closed once and then reset to -1, so a repeated call closes nothing twice.
  void CloseAll() REQUIRES(m_mutex) {
    if (m_socket >= 0) close(m_socket);
    for (int& fd : m_stopPipe) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
    m_socket = -1;
    unlink(m_path.c_str());
  }

  Mutex m_mutex;
  int m_socket GUARDED_BY(m_mutex) = -1;
  int m_stopPipe[2] GUARDED_BY(m_mutex) = {-1, -1};
  std::string m_path GUARDED_BY(m_mutex);
  Thread m_thread;
};

// The listener is built at first use, and its destructor stops it when the process exits.
BroadcastListener& Listener() {
  static BroadcastListener listener;
  return listener;
}

}  // namespace

bool StartBroadcastListener() { return Listener().Start(); }

bool BroadcastToOtherProcesses(UINT message, WPARAM wParam, LPARAM lParam) {
  std::string folder = WindowListenerFolder();
  if (folder.empty()) return false;
  // Without the folder no process listens yet, so there is nothing to send.
  if (!FolderExists(folder)) return true;
  BroadcastDatagram datagram;
  std::memcpy(datagram.magic, kMagic, sizeof kMagic);
  datagram.message = message;
  datagram.wParam = wParam;
  datagram.lParam = lParam;
  // This process's own socket is skipped, so it never posts to itself.
  std::string own = folder + std::to_string(getpid());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  for (const FolderEntry& entry : ListFolder(folder)) {
    std::string path = folder + entry.name;
    if (path == own) continue;
    sockaddr_un address;
    if (!MakeUnixAddress(path, address)) continue;
    // Sends do not wait, so a full queue drops the message for that process instead of holding up
    // the sender. A refusal or a missing peer at a path that is still a socket means nothing is
    // bound to it.
    if (sendto(fd, &datagram, sizeof datagram, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 &&
        (errno == ECONNREFUSED || errno == ENOENT) && IsSocket(path))
      unlink(path.c_str());  // its process has ended
  }
  close(fd);
  return true;
}

}  // namespace platform
