#include "platform/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <type_traits>

namespace platform {
namespace {

// libcurl is loaded at the first request rather than with this library: it brings some thirty
// libraries of its own, whose loading would otherwise cost every process that never downloads
// (a converter, a second start handing over its command line) tens of milliseconds.
struct Curl {
  bool loaded = false;
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  decltype(&::curl_easy_perform) easyPerform = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_slist_append) slistAppend = nullptr;
  decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_set) urlSet = nullptr;
  decltype(&::curl_url_get) urlGet = nullptr;
  decltype(&::curl_url_cleanup) urlCleanup = nullptr;
  decltype(&::curl_free) free = nullptr;
};

// The loaded library with its global set-up done, once per process, before any thread uses it;
// null when it cannot be loaded (every request then fails).
const Curl* LoadCurl() {
  static const Curl curl = [] {
    Curl c;
    // Kept for the life of the process, as a linked library would be.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return c;
    auto bind = [handle](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      return function != nullptr;
    };
    const bool all = bind(c.globalInit, "curl_global_init") && bind(c.easyInit, "curl_easy_init") &&
                     bind(c.easySetopt, "curl_easy_setopt") && bind(c.easyGetinfo, "curl_easy_getinfo") &&
                     bind(c.easyPerform, "curl_easy_perform") && bind(c.easyCleanup, "curl_easy_cleanup") &&
                     bind(c.slistAppend, "curl_slist_append") && bind(c.slistFreeAll, "curl_slist_free_all") &&
                     bind(c.url, "curl_url") && bind(c.urlSet, "curl_url_set") && bind(c.urlGet, "curl_url_get") &&
                     bind(c.urlCleanup, "curl_url_cleanup") && bind(c.free, "curl_free");
    c.loaded = all && c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return c;
  }();
  return curl.loaded ? &curl : nullptr;
}

struct CurlDeleter {
  const Curl* curl;
  void operator()(CURL* handle) const { curl->easyCleanup(handle); }
  void operator()(CURLU* url) const { curl->urlCleanup(url); }
  void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

struct Transfer {
  const Curl& api;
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
  transfer.api.easyGetinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  transfer.api.easyGetinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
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
  const Curl* api = LoadCurl();
  if (!api) return std::nullopt;
  std::unique_ptr<CURLU, CurlDeleter> handle(api->url(), CurlDeleter{api});
  if (!handle || api->urlSet(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
    char* text = nullptr;
    if (api->urlGet(handle.get(), which, &text, flags) != CURLUE_OK) return std::nullopt;
    std::string value(text);
    api->free(text);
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
  const Curl* api = LoadCurl();
  if (!api) return HttpGetResult::kFailed;
  std::unique_ptr<CURL, CurlDeleter> curl(api->easyInit(), CurlDeleter{api});
  if (!curl) return HttpGetResult::kFailed;
  // No "Accept" line: the request names no accepted types.
  std::unique_ptr<curl_slist, CurlDeleter> headers(api->slistAppend(nullptr, "Accept:"), CurlDeleter{api});
  Transfer transfer{*api, curl.get(), receiver, options.cancel};
  CURL* c = curl.get();
  const auto setopt = api->easySetopt;
  setopt(c, CURLOPT_URL, url.c_str());
  setopt(c, CURLOPT_HTTPGET, 1L);
  // The options are read as long.
  setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(options.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
  setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
  setopt(c, CURLOPT_HTTPHEADER, headers.get());
  setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  setopt(c, CURLOPT_MAXREDIRS, options.maxRedirects);
  setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectSeconds);
  setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
  setopt(c, CURLOPT_NOSIGNAL, 1L);
  setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (options.cancel) {
    setopt(c, CURLOPT_NOPROGRESS, 0L);
    setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    setopt(c, CURLOPT_XFERINFODATA, &transfer);
    setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    setopt(c, CURLOPT_OPENSOCKETDATA, &transfer);
    setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    setopt(c, CURLOPT_CLOSESOCKETDATA, &transfer);
  }

  const CURLcode code = api->easyPerform(c);
  if (transfer.stopped) return HttpGetResult::kStopped;
  if (code != CURLE_OK) return HttpGetResult::kFailed;
  if (!DeliverResponse(transfer)) return HttpGetResult::kStopped;
  return HttpGetResult::kComplete;
}

}  // namespace platform
