// A window's thread finds its sockets' events while it waits for messages, even when the socket
// was selected for its window by another thread after the wait began.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "platform/winsock.h"

namespace {

namespace ws = platform::winsock;

constexpr platform::UINT kNotify = platform::WM_USER + 9;

class CountingProcedure : public platform::WindowProcedure {
 public:
  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM, platform::LPARAM lParam) override {
    if (message == kNotify && ws::WSAGETSELECTEVENT(lParam) == ws::FD_READ) ++reads;
    return 0;
  }
  int reads = 0;
};

TEST(SocketWaitSet, ASocketSelectedFromAnotherThreadWakesAWaitThatBeganBefore) {
  ws::WSADATA data{};
  ASSERT_EQ(ws::WSAStartup(0x0202, &data), 0);
  const ws::SOCKET s = ws::socket(ws::WS_AF_INET, ws::WS_SOCK_DGRAM, 0);
  ASSERT_NE(s, ws::INVALID_SOCKET);
  ASSERT_EQ(ws::bind(s, ws::InetAddress{ws::inet_addr("127.0.0.1"), 0}), 0);
  ws::InetAddress bound{};
  ASSERT_EQ(ws::getsockname(s, &bound), 0);

  std::promise<platform::HWND> windowMade;
  std::promise<void> selected;
  std::shared_future<void> selectedDone = selected.get_future().share();
  std::promise<int> readsSeen;
  std::thread owner([&] {
    CountingProcedure procedure;
    const platform::HWND hwnd = platform::CreateMessageWindow(&procedure, false);
    windowMade.set_value(hwnd);
    // One wait, begun before the socket is selected: the datagram must end it well within its
    // bound, and the notification must be there to take.
    const bool woke = platform::WaitMessage(20000);
    selectedDone.wait();
    platform::MSG message;
    for (int round = 0; woke && procedure.reads == 0 && round < 100; ++round) {
      while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
      if (procedure.reads == 0) platform::WaitMessage(200);
    }
    readsSeen.set_value(woke ? procedure.reads : -1);
    platform::DestroyWindow(hwnd);
  });
  const platform::HWND hwnd = windowMade.get_future().get();
  ASSERT_EQ(ws::WSAAsyncSelect(s, hwnd, kNotify, ws::FD_READ), 0);
  selected.set_value();
  const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(bound.port);
  ASSERT_EQ(::sendto(sender, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1);
  auto seen = readsSeen.get_future();
  owner.join();
  EXPECT_EQ(seen.get(), 1) << "-1: the owner's wait ran to its bound";
  ::close(sender);
  ws::closesocket(s);
  ws::WSACleanup();
}

}  // namespace
