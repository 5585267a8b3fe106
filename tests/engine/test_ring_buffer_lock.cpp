// Which notifications run inside the buffer's lock: only the producer's OnBufferFull after a
// refused write reservation (the consumer's notification of end of data runs after it, so that
// a consumer that ends its chain from OnDrained holds no lock of the ring). A listener tells
// by asking another thread to query the buffer: that query finishes while the listener runs
// only when the lock is free.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/block_queue.h"
#include "engine/media_element.h"
#include "engine/ring_buffer.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace engine {
namespace {

class LockProbe : public CMediaElement {
 public:
  LockProbe() : CMediaElement(nullptr) {}
  void OnSpaceAvailable() override { Probe("space"); }
  void OnDataAvailable() override { Probe("data"); }
  void OnBufferFull() override { Probe("full"); }
  void OnDrained() override { Probe("drained"); }

  CRingBuffer* buffer = nullptr;
  std::string watched;
  int64_t waitMs = 0;
  int calls = 0;
  bool queryFinishedInside = false;  // at the latest watched notification
  // Joined once the trigger has returned: inside the lock they cannot finish.
  std::vector<std::unique_ptr<platform::Thread>> queries;

 private:
  void Probe(const std::string& event) {
    if (event != watched) return;
    ++calls;
    auto done = std::make_shared<platform::Event>(true, false);
    CRingBuffer* queried = buffer;
    queries.push_back(std::make_unique<platform::Thread>());
    queries.back()->Start([done, queried] {
      queried->GetReadable();
      done->Set();
    });
    // Outside the lock the query ends promptly; inside it cannot end before we return (the
    // wait is short there, since it is expected to run out).
    queryFinishedInside = done->Wait(waitMs) == platform::WaitResult::Signaled;
  }
};

TEST(RingBufferLock, NotificationsInsideAndOutsideTheLock) {
  struct Case {
    const char* event;
    bool insideLock;
    std::function<void(CRingBuffer&)> trigger;
  };
  auto fill = [](CRingBuffer& b, size_t n) {
    if (b.ReserveWrite(n)) b.CommitWrite(n);
  };
  const Case cases[] = {
      {"full", true, [&](CRingBuffer& b) { b.ReserveWrite(1000); }},
      {"data", false, [&](CRingBuffer& b) { fill(b, 5); }},
      {"space", false, [&](CRingBuffer& b) {
         fill(b, 5);
         if (b.ReserveRead(5)) b.CommitRead(5);
       }},
      {"drained", false, [&](CRingBuffer& b) { b.SetEndOfData(true); }},
      {"data", false, [&](CRingBuffer& b) {
         fill(b, 5);
         b.SetEndOfData(true);
       }},
      {"drained", false, [&](CRingBuffer& b) {
         fill(b, 5);
         b.SetEndOfData(true);
         if (b.ReserveRead(5)) b.CommitRead(5);
       }},
  };
  for (bool queue : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(::testing::Message() << (queue ? "queue " : "ring ") << test.event << (test.insideLock ? " inside" : " outside"));
      LockProbe producer, consumer;
      std::unique_ptr<CRingBuffer> buffer;
      if (queue)
        buffer = std::make_unique<CBlockQueue>(100, &producer, &consumer);
      else
        buffer = std::make_unique<CRingBuffer>(100, &producer, &consumer);
      for (LockProbe* probe : {&producer, &consumer}) probe->buffer = buffer.get();
      // The last notification of the kind is the one the case is about.
      std::string event = test.event;
      LockProbe& listener = (event == "full" || event == "space") ? producer : consumer;
      listener.watched = event;
      listener.waitMs = test.insideLock ? 100 : 5000;
      test.trigger(*buffer);
      for (auto& query : listener.queries) query->Join(platform::kInfinite);
      ASSERT_GE(listener.calls, 1);
      EXPECT_EQ(listener.queryFinishedInside, !test.insideLock);
    }
  }
}

}  // namespace
}  // namespace engine
