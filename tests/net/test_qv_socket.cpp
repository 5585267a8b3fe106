// CQVSocket over real loopback connections: the hidden window's life, the table of 8, the event
// rules of Windows Sockets and what reaches nobody.
#include <gtest/gtest.h>

#include <memory>

#include "platform/window_registry.h"
#include "tests/net/socket_test_support.h"

using namespace nettest;

namespace {

// Looks up the hidden notification window through the platform registry by its class and title,
// independently of CQVSocket, so the tests can check that both agree.
platform::HWND FindSocketWindow() { return platform::FindWindow(kQVSocketWindowClass, kQVSocketWindowTitle); }

// Builds a string of the given length that cycles through 26 letters from first, so Bytes(28) is a
// to z followed by ab. The tests use it to spot lost or reordered bytes.
std::string Bytes(size_t size, char first = 'a') {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + i % 26);
  return text;
}

// The first Create makes the window and later sockets share it. It stays while any socket remains
// open and is destroyed with the last one; a later Create makes a new window with the same class
// and title.
TEST(QVSocket, HiddenWindowLivesWhileASocketIsRegistered) {
  ASSERT_EQ(FindSocketWindow(), nullptr);
  auto first = std::make_unique<RecordingSocket>();
  auto second = std::make_unique<RecordingSocket>();
  ASSERT_TRUE(first->Create(0, ws::WS_SOCK_DGRAM, FD_READ));
  platform::HWND window = FindSocketWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CQVSocket::SocketWindow(), window);
  EXPECT_EQ(platform::GetWindowClassName(window), "QV_SOCKET_WINDOW");
  EXPECT_EQ(platform::GetWindowTitle(window), "QV Socket Window");
  ASSERT_TRUE(second->Create(0, ws::WS_SOCK_DGRAM, FD_READ));
  EXPECT_EQ(FindSocketWindow(), window) << "one window serves every socket";

  first->Close();
  EXPECT_TRUE(platform::IsWindow(window));
  second.reset();  // the destructor closes the last socket
  EXPECT_FALSE(platform::IsWindow(window));
  EXPECT_EQ(FindSocketWindow(), nullptr);
  EXPECT_EQ(CQVSocket::SocketWindow(), nullptr);

  // A closed RecordingSocket can be created again; this is the first registration after the window
  // was destroyed.
  ASSERT_TRUE(first->Create(0, ws::WS_SOCK_DGRAM, FD_READ));
  platform::HWND again = FindSocketWindow();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, window);
  EXPECT_EQ(platform::GetWindowClassName(again), "QV_SOCKET_WINDOW");
  EXPECT_EQ(platform::GetWindowTitle(again), "QV Socket Window");
}

// The socket table has kQVSocketTableSize entries. A Create beyond that fails without leaving a
// handle open or disturbing the window, and closing any one entry makes room again.
TEST(QVSocket, TheNinthSocketFailsUntilOneCloses) {
  std::vector<std::unique_ptr<RecordingSocket>> sockets;
  for (int i = 0; i < kQVSocketTableSize; ++i) {
    sockets.push_back(std::make_unique<RecordingSocket>());
    ASSERT_TRUE(sockets.back()->Create(0, ws::WS_SOCK_DGRAM, FD_READ)) << i;
  }
  RecordingSocket ninth;
  EXPECT_FALSE(ninth.Create(0, ws::WS_SOCK_DGRAM, FD_READ));
  EXPECT_EQ(ninth.Handle(), INVALID_SOCKET) << "the new handle is closed again";
  EXPECT_NE(FindSocketWindow(), nullptr) << "the eight keep their window";

  // Closing an entry in the middle frees that slot, so entries need not be freed from the end.
  sockets[3]->Close();
  EXPECT_TRUE(ninth.Create(0, ws::WS_SOCK_DGRAM, FD_READ));
  ninth.Close();
  sockets.clear();
  EXPECT_EQ(FindSocketWindow(), nullptr);
}

// A host name as the bind address is refused with WSAEINVAL and no handle is kept. With no address
// given, the socket is bound to INADDR_ANY on a nonzero port that the system picks.
TEST(QVSocket, BindRefusesAHostNameAndBindsAnyAddressWithoutOne) {
  RecordingSocket named;
  EXPECT_FALSE(named.Create(0, ws::WS_SOCK_DGRAM, FD_READ, "localhost"));
  EXPECT_EQ(QVSocketLastError(), ws::WSAEINVAL);
  EXPECT_EQ(named.Handle(), INVALID_SOCKET);

  RecordingSocket any;
  ASSERT_TRUE(any.Create(0, ws::WS_SOCK_DGRAM, FD_READ));
  ws::InetAddress address;
  ASSERT_EQ(ws::getsockname(any.Handle(), &address), 0);
  EXPECT_EQ(address.address, ws::WS_INADDR_ANY);
  EXPECT_NE(address.port, 0);
}

// A Create whose bind fails reports the system's error through QVSocketLastError, closes its
// handle and gives back its table entry.
TEST(QVSocket, ABoundUdpPortFailsTheNextCreate) {
  RecordingSocket holder;
  ASSERT_TRUE(holder.Create(0, ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1"));
  RecordingSocket second;
  EXPECT_FALSE(second.Create(holder.LocalPort(), ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1"));
  EXPECT_EQ(QVSocketLastError(), ws::WSAEADDRINUSE);
  EXPECT_EQ(second.Handle(), INVALID_SOCKET);
  // Its table entry was given back: eight more fit beside the holder minus one.
  std::vector<std::unique_ptr<RecordingSocket>> rest;
  // Starting at 1 counts the holder, so this loop fills exactly the remaining entries; it would
  // fail if the refused Create had kept one.
  for (int i = 1; i < kQVSocketTableSize; ++i) {
    rest.push_back(std::make_unique<RecordingSocket>());
    EXPECT_TRUE(rest.back()->Create(0, ws::WS_SOCK_DGRAM, FD_READ)) << i;
  }
}

// A stream connect does not block. Connect returns false with WSAEWOULDBLOCK at once, and the
// refusal arrives later as the first event, FD_CONNECT with the error in its error half.
TEST(QVSocket, RefusedConnectReportsConnectionRefused) {
  RecordingSocket socket;
  ASSERT_TRUE(socket.Create(0, ws::WS_SOCK_STREAM, ws::FD_ALL_EVENTS));
  EXPECT_FALSE(socket.Connect("127.0.0.1", ClosedPort()));
  EXPECT_EQ(QVSocketLastError(), ws::WSAEWOULDBLOCK);
  ASSERT_TRUE(PumpUntil([&] { return !socket.events.empty(); }));
  EXPECT_EQ(socket.events.front(), (SocketEvent{FD_CONNECT, ws::WSAECONNREFUSED}));
  EXPECT_EQ(socket.Count(FD_WRITE), 0u) << "no FD_WRITE after a failed connect";
}

// A host that does not resolve fails in Connect itself with WSAEINVAL.
TEST(QVSocket, ConnectWithAHostThatDoesNotResolveFailsWithInvalidArgument) {
  RecordingSocket socket;
  ASSERT_TRUE(socket.Create(0, ws::WS_SOCK_STREAM, FD_CONNECT));
  EXPECT_FALSE(socket.Connect("no-such-host.invalid", 80));
  EXPECT_EQ(QVSocketLastError(), ws::WSAEINVAL);
}

// A successful connect is reported as FD_CONNECT with no error, followed by exactly one FD_WRITE,
// in that order.
TEST(QVSocket, ConnectIsFollowedByOneWrite) {
  Listener listener;
  ConnectedPair pair;
  ASSERT_TRUE(pair.Open(listener));
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.events.size() >= 2; }));
  EXPECT_EQ(pair.socket.events[0], (SocketEvent{FD_CONNECT, 0}));
  EXPECT_EQ(pair.socket.events[1], (SocketEvent{FD_WRITE, 0}));
}

TEST(QVSocket, ReadIsNotRepeatedBeforeAReceive) {
  Listener listener;
  ConnectedPair pair;
  ASSERT_TRUE(pair.Open(listener));
  ASSERT_EQ(::send(pair.peer, "first", 5, 0), 5);
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.Count(FD_READ) == 1; }));

  // More data while the first FD_READ is unanswered, then a barrier on a second connection: the
  // watcher sees both sockets readable in one look, so a repeated FD_READ would be queued by the
  // time the barrier's arrives.
  ConnectedPair barrier;
  ASSERT_TRUE(barrier.Open(listener));
  ASSERT_EQ(::send(pair.peer, "second", 6, 0), 6);
  ASSERT_EQ(::send(barrier.peer, "x", 1, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return barrier.socket.Count(FD_READ) == 1; }));
  EXPECT_EQ(pair.socket.Count(FD_READ), 1u);

  // A receive re-arms it: the bytes left bring one more FD_READ.
  char buffer[4];
  // This takes 4 of the 11 queued bytes of firstsecond and leaves 7, and those remaining bytes
  // must bring the second FD_READ.
  EXPECT_EQ(pair.socket.Receive(buffer, sizeof buffer), 4);
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.Count(FD_READ) == 2; }));
  char rest[64];
  EXPECT_EQ(pair.socket.Receive(rest, sizeof rest), 7);
  EXPECT_EQ(std::string(buffer, 4) + std::string(rest, 7), "firstsecond");
}

TEST(QVSocket, CloseComesOnceAfterTheDataIsConsumed) {
  Listener listener;
  ConnectedPair pair;
  std::string received;
  // The handler drains in 10-byte pieces, so the 1000 bytes need at least 100 receives, each
  // re-arming FD_READ, before FD_CLOSE may come.
  pair.socket.react = [&](RecordingSocket& socket, long event, int) {
    if (event != FD_READ) return;
    char buffer[10];  // small receives: the close must wait for all of them
    int got = socket.Receive(buffer, sizeof buffer);
    if (got > 0) received.append(buffer, static_cast<size_t>(got));
  };
  ASSERT_TRUE(pair.Open(listener));
  std::string sent = Bytes(1000);
  ASSERT_EQ(::send(pair.peer, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
  ::close(pair.peer);
  pair.peer = -1;
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.Count(FD_CLOSE) > 0; }));
  EXPECT_EQ(received, sent) << "every byte was received before FD_CLOSE";
  EXPECT_EQ(pair.socket.events.back(), (SocketEvent{FD_CLOSE, 0}));

  // A second connection's close after the first one's proves no second FD_CLOSE was queued.
  ConnectedPair barrier;
  ASSERT_TRUE(barrier.Open(listener));
  ::close(barrier.peer);
  barrier.peer = -1;
  ASSERT_TRUE(PumpUntil([&] { return barrier.socket.Count(FD_CLOSE) > 0; }));
  EXPECT_EQ(pair.socket.Count(FD_CLOSE), 1u);
}

// The test starts after the FD_WRITE that follows the connect, so the count is 1 before any send.
// Sending 64 KiB at a time to a peer that never reads fills the buffers until Send returns
// SOCKET_ERROR. Only that blocked send earns a second FD_WRITE, once the peer has drained every
// byte.
TEST(QVSocket, WriteReturnsWhenASendThatWouldBlockHasRoomAgain) {
  Listener listener;
  ConnectedPair pair;
  ASSERT_TRUE(pair.Open(listener));
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.Count(FD_WRITE) == 1; }));
  std::string chunk = Bytes(65536);
  size_t sent = 0;
  for (;;) {
    int n = pair.socket.Send(chunk.data(), static_cast<int>(chunk.size()));
    if (n == SOCKET_ERROR) break;
    sent += static_cast<size_t>(n);
    // The 1 GiB bound keeps the loop from running forever if sends never block.
    ASSERT_LT(sent, size_t{1} << 30) << "the peer never reads, so the send must block at last";
  }
  EXPECT_EQ(QVSocketLastError(), ws::WSAEWOULDBLOCK);
  EXPECT_EQ(pair.socket.Count(FD_WRITE), 1u);
  // The peer drains everything; room returns and FD_WRITE with it.
  std::vector<char> sink(1 << 20);
  size_t drained = 0;
  while (drained < sent) {
    ssize_t n = ::recv(pair.peer, sink.data(), sink.size(), 0);
    ASSERT_GT(n, 0);
    drained += static_cast<size_t>(n);
  }
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.Count(FD_WRITE) == 2; }));
}

// Two connections are pending, yet FD_ACCEPT is reported only once. Each accept re-arms it, so the
// second pending connection brings the second FD_ACCEPT.
TEST(QVSocket, AcceptIsReportedAgainAfterEachAccept) {
  RecordingSocket server;
  ASSERT_TRUE(server.Create(0, ws::WS_SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
  ASSERT_EQ(ws::listen(server.Handle(), 4), 0);
  RecordingSocket first, second;
  ASSERT_TRUE(first.Create(0, ws::WS_SOCK_STREAM, FD_CONNECT));
  first.Connect("127.0.0.1", server.LocalPort());
  ASSERT_TRUE(second.Create(0, ws::WS_SOCK_STREAM, FD_CONNECT));
  second.Connect("127.0.0.1", server.LocalPort());
  ASSERT_TRUE(PumpUntil([&] { return server.Count(FD_ACCEPT) == 1 && first.Count(FD_CONNECT) && second.Count(FD_CONNECT); }));
  ws::SOCKET accepted = ws::accept(server.Handle(), nullptr);
  ASSERT_NE(accepted, INVALID_SOCKET);
  ASSERT_TRUE(PumpUntil([&] { return server.Count(FD_ACCEPT) == 2; }));
  ws::SOCKET other = ws::accept(server.Handle(), nullptr);
  ASSERT_NE(other, INVALID_SOCKET);
  ws::closesocket(accepted);
  ws::closesocket(other);
}

// A notification already queued for a socket that then closes is dropped on dispatch. Even when
// reposted after the same handle number has gone to a new socket, it reaches neither the old
// socket nor the new one.
TEST(QVSocket, AnEventAfterCloseReachesNobody) {
  RecordingSocket keeper;  // keeps the hidden window, and the messages queued for it, alive
  ASSERT_TRUE(keeper.Create(0, ws::WS_SOCK_DGRAM, FD_READ));
  Listener listener;
  auto pair = std::make_unique<ConnectedPair>();
  ASSERT_TRUE(pair->Open(listener, FD_READ | FD_CONNECT));
  ASSERT_EQ(::send(pair->peer, "data", 4, 0), 4);
  // Wait until the FD_READ is queued, then close before it is dispatched.
  platform::MSG queued;
  while (!platform::PeekMessage(queued, nullptr, false)) ASSERT_TRUE(platform::WaitMessage(5000));
  // The first queued message must be this pair's FD_READ notification, with the event read from
  // lParam.
  ASSERT_EQ(queued.message, WM_QVSOCKET_NOTIFY);
  ASSERT_EQ(ws::WSAGETSELECTEVENT(queued.lParam), FD_READ);
  ws::SOCKET number = pair->socket.Handle();
  size_t before = pair->socket.events.size();
  pair->socket.Close();
  platform::MSG message;
  while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
  EXPECT_EQ(pair->socket.events.size(), before);

  // The next socket is given the same number at once; the same event arriving late is not its
  // own either.
  RecordingSocket next;
  ASSERT_TRUE(next.Create(0, ws::WS_SOCK_DGRAM, FD_READ | FD_CLOSE));
  EXPECT_EQ(next.Handle(), number) << "the system reuses the lowest free number";
  // Reposting the saved message replays the stale event under the handle number that next now
  // holds.
  ASSERT_TRUE(platform::PostMessage(queued.hwnd, queued.message, queued.wParam, queued.lParam));
  while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
  EXPECT_TRUE(next.events.empty());
  EXPECT_EQ(pair->socket.events.size(), before);
}

// Maps errno values to Windows Sockets numbers, with several errno values sharing one number.
// EAGAIN and EINPROGRESS both give 10035, EHOSTUNREACH shares 10051 with ENETUNREACH, EPIPE shares
// 10054 with ECONNRESET, and 0 stays 0.
TEST(QVSocket, ErrorsKeepTheirWindowsSocketsNumbers) {
  struct Case {
    int errnoValue;
    int error;
  };
  for (Case c : {Case{EINVAL, 10022}, Case{EAGAIN, 10035}, Case{EINPROGRESS, 10035}, Case{EADDRINUSE, 10048},
                 Case{ENETDOWN, 10050}, Case{ENETUNREACH, 10051}, Case{EHOSTUNREACH, 10051}, Case{ETIMEDOUT, 10060},
                 Case{ECONNREFUSED, 10061}, Case{ECONNRESET, 10054}, Case{EPIPE, 10054}, Case{0, 0}})
    EXPECT_EQ(ws::ErrorFromErrno(c.errnoValue), c.error) << c.errnoValue;
}

// Only a notification that names exactly one event bit is passed on. Two bits together, the
// unknown bit 64 and zero call nothing; a lone FD_OOB does.
TEST(QVSocket, NotificationsThatNameNoSingleEventCallNothing) {
  RecordingSocket socket;
  ASSERT_TRUE(socket.Create(0, ws::WS_SOCK_DGRAM, FD_OOB));
  struct Case {
    int event;
    bool calls;
  };
  for (Case c : {Case{FD_READ | FD_WRITE, false}, Case{64, false}, Case{0, false}, Case{FD_OOB, true}}) {
    socket.events.clear();
    platform::PostMessage(CQVSocket::SocketWindow(), WM_QVSOCKET_NOTIFY, static_cast<platform::WPARAM>(socket.Handle()),
                          ws::WSAMakeSelectReply(socket.Handle(), c.event, 0));
    platform::MSG message;
    while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
    EXPECT_EQ(!socket.events.empty(), c.calls) << "event " << c.event;
  }
  // A handle no entry holds, and the error half passed through.
  platform::PostMessage(CQVSocket::SocketWindow(), WM_QVSOCKET_NOTIFY, 9999, ws::WSAMakeSelectReply(socket.Handle(), FD_OOB, 0));
  // The message for handle 9999, which no entry holds, is dropped, so exactly one event arrives:
  // the one carrying WSAENETDOWN, handed to the socket unchanged.
  platform::PostMessage(CQVSocket::SocketWindow(), WM_QVSOCKET_NOTIFY, static_cast<platform::WPARAM>(socket.Handle()),
                        ws::WSAMakeSelectReply(socket.Handle(), FD_OOB, ws::WSAENETDOWN));
  socket.events.clear();
  platform::MSG message;
  while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
  ASSERT_EQ(socket.events.size(), 1u);
  EXPECT_EQ(socket.events[0], (SocketEvent{FD_OOB, ws::WSAENETDOWN}));
}

// Switching to blocking mode with FIONBIO is refused with WSAEINVAL while events are selected.
// AsyncSelect(0) cancels them first, after which a blocking send completes, and the socket can
// then go back to nonblocking and be selected again.
TEST(QVSocket, BlockingModeNeedsTheEventsCancelledFirst) {
  Listener listener;
  ConnectedPair pair;
  ASSERT_TRUE(pair.Open(listener));
  uint32_t blocking = 0;
  EXPECT_FALSE(pair.socket.IoCtl(ws::WS_FIONBIO, &blocking));
  EXPECT_EQ(QVSocketLastError(), ws::WSAEINVAL);
  ASSERT_TRUE(pair.socket.AsyncSelect(0));
  EXPECT_TRUE(pair.socket.IoCtl(ws::WS_FIONBIO, &blocking));
  EXPECT_EQ(pair.socket.Send("stop", 4), 4);
  uint32_t nonBlocking = 1;
  EXPECT_TRUE(pair.socket.IoCtl(ws::WS_FIONBIO, &nonBlocking));
  EXPECT_TRUE(pair.socket.AsyncSelect(FD_READ | FD_CONNECT | FD_CLOSE));
  char buffer[8];
  EXPECT_EQ(::recv(pair.peer, buffer, sizeof buffer, 0), 4);
  // Selected again, it reports data as before.
  ASSERT_EQ(::send(pair.peer, "more", 4, 0), 4);
  size_t reads = pair.socket.Count(FD_READ);
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.Count(FD_READ) > reads; }));
}

// A datagram socket gets FD_WRITE without first hitting a blocked send, and ReceiveFrom reports
// the sender's dotted address and bound port along with the data.
TEST(QVSocket, DatagramsArriveWithTheirSender) {
  RecordingSocket receiver, sender;
  ASSERT_TRUE(receiver.Create(0, ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1"));
  ASSERT_TRUE(sender.Create(0, ws::WS_SOCK_DGRAM, FD_WRITE, "127.0.0.1"));
  ws::InetAddress to{ws::inet_addr("127.0.0.1"), receiver.LocalPort()};
  ASSERT_EQ(ws::sendto(sender.Handle(), "rtp", 3, 0, to), 3);
  ASSERT_TRUE(PumpUntil([&] { return receiver.Count(FD_READ) == 1 && sender.Count(FD_WRITE) == 1; }))
      << "a datagram socket may send at once: FD_WRITE comes without a send that would block";
  char buffer[16];
  std::string address;
  unsigned port = 0;
  EXPECT_EQ(receiver.ReceiveFrom(buffer, sizeof buffer, &address, &port), 3);
  EXPECT_EQ(address, "127.0.0.1");
  EXPECT_EQ(port, sender.LocalPort());
}

}  // namespace
