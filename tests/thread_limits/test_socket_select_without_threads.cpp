// A process at its user's limit of threads cannot start the watcher of its sockets' events: a
// stream or a download then fails with a network error, and the program goes on. The select
// ended the whole process by an uncaught exception before.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include "platform/window_registry.h"
#include "platform/winsock.h"
#include "support/run_without_root.h"

namespace {

namespace ws = platform::winsock;

class SilentProcedure : public platform::WindowProcedure {
 public:
  platform::LRESULT WindowProc(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM) override { return 0; }
};

TEST(ThreadLimits, ASelectWithoutAThreadToWatchFailsAndTheProgramGoesOn) {
  // Root is not held to the limit: the body runs as a user of its own, alone in its processes.
  const std::optional<std::string> outcome = testsupport::RunAsUserWithoutAccount([] {
    ws::WSADATA data{};
    if (ws::WSAStartup(0x0202, &data) != 0) return std::string("no start");
    const ws::SOCKET s = ws::socket(ws::WS_AF_INET, ws::WS_SOCK_DGRAM, 0);
    if (s == ws::INVALID_SOCKET) return std::string("no socket");
    SilentProcedure procedure;
    const platform::HWND window = platform::CreateMessageWindow(&procedure, false);
    const rlimit none{1, 1};  // this process alone: no thread more
    if (setrlimit(RLIMIT_NPROC, &none) != 0) return std::string("no limit");
    const int selected = ws::WSAAsyncSelect(s, window, platform::WM_USER + 1, ws::FD_READ);
    const int error = ws::WSAGetLastError();
    ws::closesocket(s);
    return selected == ws::SOCKET_ERROR && error == ws::WSAENOBUFS ? std::string("refused") : "selected " + std::to_string(selected);
  });
  if (!outcome) GTEST_SKIP() << "only root can run the body as a user of its own";
  EXPECT_EQ(*outcome, "refused") << "an empty outcome: the process ended";
}

}  // namespace
