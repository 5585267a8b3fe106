// When the socket layer arms a socket again: a receive on the thread of the socket's window arms
// it when that thread next looks at its queue (a handler that drains the socket is told once),
// a receive on any other thread arms it at once, and a socket closed while its notification is
// under way gives its port back as soon as the close returns.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/net/socket_test_support.h"
#include "tests/support/thread_rest.h"

using namespace nettest;

namespace {

// A second connection's event after the first one's: by the time it is dispatched the watcher
// has looked at both sockets, so a notification still owed to the first would be queued too.
void PumpPastBarrier(Listener& listener) {
  ConnectedPair barrier;
  ASSERT_TRUE(barrier.Open(listener, FD_READ | FD_CONNECT));
  ASSERT_EQ(::send(barrier.peer, "x", 1, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return barrier.socket.Count(FD_READ) == 1; }));
}

TEST(SocketArming, AHandlerThatDrainsInPiecesIsToldOnceAndAgainOnlyForWhatItLeft) {
  struct Case {
    const char* name;
    int piecesPerCall;    // receives of 10 bytes per FD_READ; 0: until the socket is empty
    size_t expectedReads;  // FD_READs for 100 bytes
  };
  const Case cases[] = {
      {"drained in one call", 0, 1},
      {"three pieces a call", 3, 4},  // 30, 30, 30, then the last 10 and an empty receive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listener listener;
    ConnectedPair pair;
    std::string received;
    pair.socket.react = [&](RecordingSocket& socket, long event, int) {
      if (event != FD_READ) return;
      for (int i = 0; c.piecesPerCall == 0 || i < c.piecesPerCall; ++i) {
        char buffer[10];
        const int got = socket.Receive(buffer, sizeof buffer);
        if (got <= 0) return;
        received.append(buffer, static_cast<size_t>(got));
      }
    };
    ASSERT_TRUE(pair.Open(listener, FD_READ | FD_CONNECT));
    const std::string sent(100, 'q');
    ASSERT_EQ(::send(pair.peer, sent.data(), sent.size(), 0), 100);
    ASSERT_TRUE(PumpUntil([&] { return received.size() == sent.size(); }));
    PumpPastBarrier(listener);
    EXPECT_EQ(pair.socket.Count(FD_READ), c.expectedReads);
    EXPECT_EQ(received, sent);

    // Armed again after the last receive: the next bytes are told once more.
    ASSERT_EQ(::send(pair.peer, "more", 4, 0), 4);
    ASSERT_TRUE(PumpUntil([&] { return received.size() == sent.size() + 4; }));
    EXPECT_EQ(pair.socket.Count(FD_READ), c.expectedReads + 1);
  }
}

TEST(SocketArming, AReceiveOnAnotherThreadWhileTheNotificationWaitsArmsAtOnce) {
  Listener listener;
  ConnectedPair pair;
  ASSERT_TRUE(pair.Open(listener, FD_READ | FD_CONNECT));
  ASSERT_EQ(::send(pair.peer, "abcdef", 6, 0), 6);
  // The FD_READ is queued and not yet dispatched.
  platform::MSG queued;
  while (!platform::PeekMessage(queued, nullptr, false)) ASSERT_TRUE(platform::WaitMessage(5000));
  ASSERT_EQ(ws::WSAGETSELECTEVENT(queued.lParam), FD_READ);

  // Another thread takes two bytes: with four left, one more FD_READ is owed. That thread has
  // no message loop to arm the socket later, so it is armed there and then.
  std::string first;
  std::thread reader([&] {
    char buffer[2];
    if (pair.socket.Receive(buffer, sizeof buffer) == 2) first.assign(buffer, 2);
  });
  reader.join();
  ASSERT_EQ(first, "ab");
  ASSERT_TRUE(PumpUntil([&] { return pair.socket.Count(FD_READ) == 2; }));
  PumpPastBarrier(listener);
  EXPECT_EQ(pair.socket.Count(FD_READ), 2u);
  char rest[16];
  EXPECT_EQ(pair.socket.Receive(rest, sizeof rest), 4);
  EXPECT_EQ(std::string(rest, 4), "cdef");
}

void SendDatagram(int fd, uint16_t port, const char* text) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  ASSERT_EQ(::sendto(fd, text, 3, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 3);
}

// A datagram socket of this thread beside the one under test: once the notification of a
// datagram sent to it has been dispatched, and what was queued with it too, this thread has
// looked at its sockets after everything before, so a notification owed to the other socket
// would have been dispatched as well.
struct DatagramBarrier {
  RecordingSocket socket;
  bool Open() { return socket.Create(0, ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1"); }
  bool Passed(size_t count) {
    if (!PumpUntil([&] { return socket.Count(FD_READ) == count; })) return false;
    platform::MSG message;
    while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
    return true;
  }
  // Takes the datagram, so that the next one is told again.
  void Take() {
    char buffer[8];
    socket.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr);
  }
};

TEST(SocketArming, ANotificationNotAnsweredYetIsNotToldAgainAndTheThreadSleeps) {
  // A datagram socket whose handler does not receive: the data stays, and so does room to send.
  RecordingSocket socket;
  ASSERT_TRUE(socket.Create(0, ws::WS_SOCK_DGRAM, FD_READ | FD_WRITE, "127.0.0.1"));
  DatagramBarrier barrier;
  ASSERT_TRUE(barrier.Open());
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  for (const char* datagram : {"one", "two"}) SendDatagram(fd, socket.LocalPort(), datagram);
  ASSERT_TRUE(PumpUntil([&] { return socket.Count(FD_READ) == 1; }));

  // Nothing is owed until a receive: the thread's wait finds no work and sleeps instead of
  // spinning on the readable, writable socket. Another thread sees it asleep inside the wait,
  // then ends the wait with a datagram for the barrier.
  const pid_t self = testsupport::CurrentThreadTid();
  std::atomic<bool> waiting{false};
  std::atomic<bool> sawAsleep{false};
  std::thread waker([&] {
    while (!waiting.load()) std::this_thread::yield();
    sawAsleep = testsupport::WaitUntilAsleep(self);
    SendDatagram(fd, barrier.socket.LocalPort(), "bar");
  });
  waiting = true;
  EXPECT_TRUE(platform::WaitMessage(5000));
  waker.join();
  EXPECT_TRUE(sawAsleep) << "the wait never slept: it spun on the socket";
  ASSERT_TRUE(barrier.Passed(1));
  EXPECT_EQ(socket.Count(FD_READ), 1u);
  EXPECT_EQ(socket.Count(FD_WRITE), 1u) << "a datagram socket is told once that it can send";
  barrier.Take();

  // A receive that leaves a datagram behind is told once more, and the last one ends it.
  char buffer[8];
  ASSERT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), 3);
  ASSERT_TRUE(PumpUntil([&] { return socket.Count(FD_READ) == 2; }));
  ASSERT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), 3);
  SendDatagram(fd, barrier.socket.LocalPort(), "bar");
  ASSERT_TRUE(barrier.Passed(2));
  EXPECT_EQ(socket.Count(FD_READ), 2u);
  ::close(fd);
}

TEST(SocketArming, AThreadThatOnlyPeeksIsToldOfEachDatagramWithinTwoPeeks) {
  // A peek that finds nothing right after a look that found events may leave the sockets for
  // the next look; a loop that never waits must still be told at its next peek.
  RecordingSocket socket;
  ASSERT_TRUE(socket.Create(0, ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1"));
  socket.react = [](RecordingSocket& s, long event, int) {
    char buffer[8];
    if (event == FD_READ) s.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr);
  };
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(socket.LocalPort());
  for (size_t round = 1; round <= 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(::sendto(fd, "rtp", 3, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 3);
    pollfd readable{static_cast<int>(socket.Handle()), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 5000), 1);
    platform::MSG message;
    for (int peek = 0; peek < 2 && socket.Count(FD_READ) < round; ++peek)
      if (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
    EXPECT_EQ(socket.Count(FD_READ), round);
  }
  ::close(fd);
}

TEST(SocketArming, AClosedSocketsPortIsFreeAtOnceWhileDatagramsPour) {
  // A sender keeps the socket readable, so that the watcher is busy with it when it closes.
  RecordingSocket first;
  ASSERT_TRUE(first.Create(0, ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1"));
  const uint16_t port = first.LocalPort();
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    while (!stop.load()) ::sendto(fd, "rtp", 3, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
  });
  ASSERT_TRUE(PumpUntil([&] { return first.Count(FD_READ) > 0; }));
  first.Close();
  for (int round = 0; round < 50; ++round) {
    RecordingSocket next;
    ASSERT_TRUE(next.Create(port, ws::WS_SOCK_DGRAM, FD_READ, "127.0.0.1")) << "round " << round;
    // Notified while the datagrams come, taken, and closed with more arriving.
    ASSERT_TRUE(PumpUntil([&] { return next.Count(FD_READ) > 0; })) << "round " << round;
    char buffer[8];
    EXPECT_EQ(next.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), 3);
    next.Close();
  }
  stop.store(true);
  sender.join();
}

}  // namespace
