#pragma once
// The loopback file server (http_file_server.py) for a suite: started once, with the machine's
// proxy settings set aside so that requests to it go straight to it.
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "support/child_process.h"
#include "support/test_data_dir.h"

namespace testsupport {

class HttpFileServer {
 public:
  // False when the server did not tell its port in time.
  bool Start() {
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    m_process = std::make_unique<ChildProcess>(
        "/usr/bin/python3", std::vector<std::string>{std::string(TAVORO_TEST_DATA) + "/../support/http_file_server.py"});
    std::string port;
    if (!m_process->ReadLine(port, 10000)) return false;
    m_base = "http://127.0.0.1:" + port + "/";
    return true;
  }
  // "http://127.0.0.1:PORT/"
  const std::string& Base() const { return m_base; }

 private:
  std::unique_ptr<ChildProcess> m_process;
  std::string m_base;
};

// The one server of the test program, started at first use and stopped at its end; its base
// address, empty when it did not start.
inline const std::string& SharedHttpFileServerBase() {
  static HttpFileServer server;
  static const bool started = server.Start();
  (void)started;
  return server.Base();
}

// The request lines the server at base has seen so far, one a line.
inline std::string HttpFileServerRequests(const std::string& base) {
  struct Log : platform::HttpGetReceiver {
    bool OnResponse(long, std::optional<uint64_t>) override { return true; }
    bool OnBody(const char* data, size_t size) override {
      text.append(data, size);
      return true;
    }
    std::string text;
  } log;
  platform::HttpGet(base + "requests", {}, log);
  return log.text;
}

}  // namespace testsupport
