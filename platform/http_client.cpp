#include "platform/http_client.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace platform {
namespace {

// libcurl's global set-up, once per process, before any thread uses it.
void InitialiseCurl() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Transfer {
  CURL* curl;
  HttpGetReceiver& receiver;
  HttpCancel* cancel = nullptr;
  bool responseSeen = false;
  bool stopped = false;
};

// Hands the final response's head to the receiver once, before its first body bytes (or at the
// end for a response without a body). Redirect responses never reach here with a body.
bool DeliverResponse(Transfer& transfer) {
  if (transfer.responseSeen) return true;
  transfer.responseSeen = true;
  long status = 0;
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  std::optional<uint64_t> contentLength;
  if (length >= 0) contentLength = static_cast<uint64_t>(length);
  if (!transfer.receiver.OnResponse(status, contentLength)) transfer.stopped = true;
  return !transfer.stopped;
}

size_t OnWrite(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const size_t bytes = size * count;
  if (transfer.cancel && transfer.cancel->IsCancelled()) {
    transfer.stopped = true;
    return 0;
  }
  if (!DeliverResponse(transfer)) return 0;
  if (!transfer.receiver.OnBody(data, bytes)) {
    transfer.stopped = true;
    return 0;
  }
  return bytes;
}

// libcurl's progress hook, called while the transfer waits as well as when bytes arrive.
int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(context);
  if (transfer.cancel && transfer.cancel->IsCancelled()) {
    transfer.stopped = true;
    return 1;
  }
  return 0;
}

// The request's sockets are opened and closed here so that a cancel can shut the open one.
curl_socket_t OpenSocket(void* context, curlsocktype, curl_sockaddr* address) {
  auto& transfer = *static_cast<Transfer*>(context);
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd < 0) return CURL_SOCKET_BAD;
  if (!transfer.cancel->Attach(fd)) {
    ::close(fd);
    return CURL_SOCKET_BAD;
  }
  return fd;
}

int CloseSocket(void* context, curl_socket_t fd) {
  static_cast<Transfer*>(context)->cancel->Forget(fd);
  return ::close(fd);
}

}  // namespace

void HttpCancel::Cancel() {
  m_cancelled.store(true);
  MutexLock hold(m_lock);
  if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

bool HttpCancel::Attach(int socket) {
  MutexLock hold(m_lock);
  if (m_cancelled.load()) return false;
  m_socket = socket;
  return true;
}

void HttpCancel::Forget(int socket) {
  MutexLock hold(m_lock);
  if (m_socket == socket) m_socket = -1;
}

std::optional<HttpUrlParts> SplitHttpUrl(const std::string& url) {
  InitialiseCurl();
  std::unique_ptr<CURLU, CurlDeleter> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK) return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
  };
  const std::optional<std::string> scheme = part(CURLUPART_SCHEME, 0);
  const std::optional<std::string> host = part(CURLUPART_HOST, 0);
  const std::optional<std::string> port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  const std::optional<std::string> path = part(CURLUPART_PATH, 0);
  if (!scheme || *scheme != "http" || !host || host->empty() || !port || !path) return std::nullopt;
  HttpUrlParts parts;
  parts.host = *host;
  parts.port = static_cast<unsigned>(std::stoul(*port));
  parts.object = *path;
  if (const std::optional<std::string> query = part(CURLUPART_QUERY, 0)) parts.object += "?" + *query;
  return parts;
}

HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options, HttpGetReceiver& receiver) {
  InitialiseCurl();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return HttpGetResult::kFailed;
  // No "Accept" line: the request names no accepted types.
  std::unique_ptr<curl_slist, CurlDeleter> headers(curl_slist_append(nullptr, "Accept:"));
  Transfer transfer{curl.get(), receiver, options.cancel};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, options.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, options.maxRedirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (options.cancel) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &transfer);
  }

  const CURLcode code = curl_easy_perform(c);
  if (transfer.stopped) return HttpGetResult::kStopped;
  if (code != CURLE_OK) return HttpGetResult::kFailed;
  if (!DeliverResponse(transfer)) return HttpGetResult::kStopped;
  return HttpGetResult::kComplete;
}

}  // namespace platform
