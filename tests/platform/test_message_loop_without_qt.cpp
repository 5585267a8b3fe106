// The message loops of a program that links no Qt (the converters, the command-line tools): they
// run on the platform's own queue, and nothing in them loads Qt Core into the process.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/message_queue.h"
#include "platform/qt_message_pump.h"
#include "platform/thread.h"
#include "platform/window_messages.h"

namespace {

// Whether a library whose file name holds part is mapped into this process.
bool MappedLibrary(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(MessageLoopWithoutQt, LoopsRunOnThePlatformQueueAndNeverLoadQt) {
  ASSERT_FALSE(MappedLibrary("libQt6Core")) << "this test program must link no Qt";

  // Other threads can post to this one once its queue exists.
  ASSERT_NE(platform::ThreadMessageQueue::ForCurrentThread(), nullptr);
  const uint64_t self = platform::CurrentThreadId();

  // A WM_QUIT posted by another thread ends the loop with its code.
  bool quitPosted = false;
  std::thread poster([self, &quitPosted] { quitPosted = platform::PostThreadMessage(self, platform::WM_QUIT, 7, 0); });
  EXPECT_EQ(platform::RunMessageLoop(), 7);
  poster.join();
  EXPECT_TRUE(quitPosted);

  // A WM_QUIT met while pumping is kept for the loop.
  platform::PostQuitMessage(3);
  platform::PumpWaitingMessages();
  EXPECT_EQ(platform::RunMessageLoop(), 3);

  // A message from another thread ends the wait long before its bound.
  bool wakePosted = false;
  std::thread waker([self, &wakePosted] { wakePosted = platform::PostThreadMessage(self, platform::WM_NULL, 0, 0); });
  platform::WaitAndPumpMessages(600000);
  waker.join();
  EXPECT_TRUE(wakePosted);
  platform::MSG left;
  EXPECT_FALSE(platform::PeekMessage(left, nullptr, false)) << "the wait dispatches what came";

  EXPECT_FALSE(MappedLibrary("libQt6Core"));
  EXPECT_FALSE(MappedLibrary("libtavoro_qt_pump"));
}
