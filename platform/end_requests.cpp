/*
 * A single listener owns a nonblocking request pipe, whose write end the signal handler reaches
 * through an atomic, and a stop pipe; its thread polls both and posts the window's message each
 * time request bytes arrive. A repeat Start only retargets the window and message, and Stop, run
 * when the static listener is destroyed, restores default actions before it wakes and ends the
 * thread.
 */
#include "platform/end_requests.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/window_messages.h"

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};
constexpr int64_t kStopBoundMs = 1000;

// Written by the signal handler, which may do no more than write(2) and sigaction(2).
std::atomic<int> g_requestPipe{-1};

void SetSignalAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// errno is saved and restored so the interrupted code sees its own value; a full nonblocking pipe
// drops the byte rather than block.
void OnEndSignal(int signal) {
  const int saved = errno;
  const char one = 1;
  const int pipe = g_requestPipe.load();
  if (pipe >= 0) (void)!write(pipe, &one, 1);
  // A second request is not passed on: the signal's own action ends the process.
  SetSignalAction(signal, SIG_DFL);
  errno = saved;
}

// Hears the requests on a thread of its own and posts them to the window.
class EndRequestListener {
 public:
  ~EndRequestListener() { Stop(); }

  bool Start(HWND window, UINT message) EXCLUDES(m_mutex) {
    m_window.store(window);
    m_message.store(message);
    MutexLock guard(m_mutex);
    if (m_requests[0] >= 0) return true;
    if (pipe2(m_requests, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (pipe2(m_stop, O_CLOEXEC) != 0 ||
        !m_thread.Start([this, requests = m_requests[0], stop = m_stop[0]] { Listen(requests, stop); })) {
      CloseAll();
      return false;
    }
    // The pipe is published before the handlers are installed, so the first signal already finds
    // it.
    g_requestPipe.store(m_requests[1]);
    for (const int signal : kEndSignals) SetSignalAction(signal, OnEndSignal);
    return true;
  }

 private:
  void Listen(int requests, int stop) {
    NameCurrentThread("end requests");
    for (;;) {
      pollfd ready[2] = {{requests, POLLIN, 0}, {stop, POLLIN, 0}};
      if (poll(ready, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (ready[1].revents) return;
      char drained[16];
      // Bytes that piled up are drained by one read and give one message.
      if (read(requests, drained, sizeof drained) <= 0) continue;
      PostMessage(m_window.load(), m_message.load(), 0, 0);
    }
  }

  void Stop() EXCLUDES(m_mutex) {
    MutexLock guard(m_mutex);
    if (m_requests[0] < 0) return;
    for (const int signal : kEndSignals) SetSignalAction(signal, SIG_DFL);
    g_requestPipe.store(-1);
    const char one = 1;
    // When the wake fails or the thread is not done within 1000 ms, it is detached instead of
    // waited on.
    if (write(m_stop[1], &one, 1) != 1 || !m_thread.Join(kStopBoundMs)) m_thread.Detach();
    CloseAll();
  }

  void CloseAll() REQUIRES(m_mutex) {
    for (int* pair : {m_requests, m_stop})
      for (int i = 0; i < 2; ++i) {
        if (pair[i] >= 0) close(pair[i]);
        pair[i] = -1;
      }
  }

  Mutex m_mutex;
  int m_requests[2] GUARDED_BY(m_mutex) = {-1, -1};
  int m_stop[2] GUARDED_BY(m_mutex) = {-1, -1};
  std::atomic<HWND> m_window{nullptr};
  std::atomic<UINT> m_message{0};
  Thread m_thread;
};

EndRequestListener& Listener() {
  static EndRequestListener listener;
  return listener;
}

}  // namespace

bool PostEndRequestsTo(HWND window, UINT message) { return Listener().Start(window, message); }

}  // namespace platform
