#pragma once
// HTTP GET over libcurl (loaded at the first call): the request runs on the calling thread and
// hands the final response's status, length and body to a receiver as they arrive. Redirects are
// followed (HTTP only); the system's proxy settings (http_proxy, no_proxy) apply. Every wait is
// bounded: connecting, and any stretch in which no byte arrives.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace platform {

// Ends a request from another thread: the request stops at once, also while it waits for bytes
// (its connection is shut down), and reports kStopped. Any thread may call Cancel; a cancelled
// object stays cancelled.
class HttpCancel {
 public:
  void Cancel() EXCLUDES(m_lock);
  bool IsCancelled() const { return m_cancelled.load(); }

  // For the request: the socket it opened, and that it closes it. Attach is false once cancelled.
  bool Attach(int socket) EXCLUDES(m_lock);
  void Forget(int socket) EXCLUDES(m_lock);

 private:
  std::atomic<bool> m_cancelled{false};
  Mutex m_lock;
  int m_socket GUARDED_BY(m_lock) = -1;
};

struct HttpUrlParts {
  std::string host;
  unsigned port = 80;
  std::string object;  // the path and query asked of the server
};

// Splits an "http://" URL; nothing when it is not one.
std::optional<HttpUrlParts> SplitHttpUrl(const std::string& url);

struct HttpGetOptions {
  std::string userAgent;
  bool http10 = true;         // "GET ... HTTP/1.0"
  long connectSeconds = 30;
  long stallSeconds = 30;     // the transfer fails when no byte arrives for this long
  long maxRedirects = 10;
  HttpCancel* cancel = nullptr;  // another thread's way to end the request
};

class HttpGetReceiver {
 public:
  virtual ~HttpGetReceiver() = default;
  // The final response's status and Content-Length (nothing without one), before its body;
  // false ends the request.
  virtual bool OnResponse(long status, std::optional<uint64_t> contentLength) = 0;
  // The next bytes of the body; false ends the request.
  virtual bool OnBody(const char* data, size_t size) = 0;
};

enum class HttpGetResult {
  kComplete,  // the whole body arrived (as long as its Content-Length said, when it had one)
  kStopped,   // the receiver or the HttpCancel ended it
  kFailed,    // no connection, a dropped or stalled transfer, a bad URL
};

HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options, HttpGetReceiver& receiver);

}  // namespace platform
