/*
 * Checks CMediaElement on its own. Its lifecycle calls return plain defaults, and Start reports
 * whatever Prepare returns. Reports are forwarded to an owner with the element as sender, or go
 * nowhere without one. Null buffers are refused while the earlier connections are kept. The
 * destructor detaches the element from the ring buffers it was connected to, so later commits on a
 * surviving buffer reach only the listeners still attached.
 */
#include "engine/media_element.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_errors.h"
#include "engine/ring_buffer.h"
#include "tests/engine/recording_element.h"

namespace engine {
namespace {

using testing::RecordingElement;
using testing::RecordingOwner;

// With no owner and no buffers, the lifecycle calls succeed. SetStartPosition(5) leaves
// GetPosition at 0, while SetEndPosition(77) is read back unchanged. Close and GetTimePosition
// answer kErrNotSupported.
TEST(MediaElement, RootDefaults) {
  CMediaElement element(nullptr);
  EXPECT_EQ(element.Prepare(), kEngineOk);
  EXPECT_EQ(element.Start(), kEngineOk);
  EXPECT_EQ(element.Pause(), kEngineOk);
  EXPECT_EQ(element.Stop(), kEngineOk);
  EXPECT_EQ(element.SetStartPosition(5), kEngineOk);
  EXPECT_EQ(element.GetPosition(), 0u);
  EXPECT_EQ(element.SetEndPosition(77), kEngineOk);
  EXPECT_EQ(element.GetEndPosition(), 77u);
  EXPECT_EQ(element.GetTimePosition(), kErrNotSupported);
  EXPECT_EQ(element.Close(), kErrNotSupported);
  EXPECT_EQ(element.GetStartThreshold(), 0u);
  // Without an owner the reports go nowhere.
  element.ReportError(-6);
  element.ReportStatus(6, 0);
  element.ReportText("x", StatusKind::kBusy);
  element.OnDrained();
}

TEST(MediaElement, StartReturnsWhatPrepareReturns) {
  // Only Prepare is overridden, so the kErrMissing seen from Start shows that the base Start runs
  // Prepare and passes its result through.
  struct Failing : CMediaElement {
    Failing() : CMediaElement(nullptr) {}
    int Prepare() override { return kErrMissing; }
  } element;
  EXPECT_EQ(element.Start(), kErrMissing);
}

TEST(MediaElement, ReportsReachTheOwner) {
  RecordingOwner owner;
  CMediaElement element(&owner);
  element.ReportError(-6);
  element.ReportStatus(6, 1);
  element.ReportText("hello", StatusKind::kBusy);
  element.OnDrained();
  // Each of the four reports becomes exactly one owner event, in call order.
  ASSERT_EQ(owner.events.size(), 4u);
  EXPECT_EQ(owner.events[0].first, "error -6");
  EXPECT_EQ(owner.events[1].first, "status 6 1");
  EXPECT_EQ(owner.events[2].first, "text hello");
  EXPECT_EQ(owner.events[3].first, "drained");
  // Every event names this element as its sender, which is how an owner tells its elements apart.
  for (const auto& event : owner.events) EXPECT_EQ(event.second, &element);
}

TEST(MediaElement, NullBuffersAreRefusedAndTheOldOnesKept) {
  CRingBuffer in(10, nullptr, nullptr), out(10, nullptr, nullptr);
  CMediaElement element(nullptr);
  EXPECT_EQ(element.ConnectInput(&in), kEngineOk);
  EXPECT_EQ(element.ConnectOutput(&out), kEngineOk);
  // A null argument returns kErrNoBuffer and leaves the earlier connection in place. Only
  // ClearInput and ClearOutput empty the two slots.
  EXPECT_EQ(element.SetInput(nullptr), kErrNoBuffer);
  EXPECT_EQ(element.ConnectOutput(nullptr), kErrNoBuffer);
  EXPECT_EQ(element.GetInput(), &in);
  EXPECT_EQ(element.GetOutput(), &out);
  EXPECT_EQ(element.ClearInput(), kEngineOk);
  EXPECT_EQ(element.ClearOutput(), kEngineOk);
  EXPECT_EQ(element.GetInput(), nullptr);
  EXPECT_EQ(element.GetOutput(), nullptr);
}

// A buffer that outlives an element never calls into it: the element's destructor detaches
// the listeners of its output buffer and its own role in its input buffer.
TEST(MediaElement, DestroyingAnElementDetachesItFromItsBuffers) {
  RecordingElement downstream;
  auto writer = std::make_unique<RecordingElement>();
  CRingBuffer out(100, writer.get(), &downstream);
  writer->ConnectOutput(&out);
  writer.reset();
  uint8_t* span = out.ReserveWrite(4);
  ASSERT_NE(span, nullptr);
  out.CommitWrite(4);
  // Without the detach, this commit would notify downstream through the output buffer's consumer
  // listener. The zero count shows that both listeners of that buffer went away with the writer.
  EXPECT_EQ(downstream.dataAvailable, 0);

  RecordingElement upstream;
  auto reader = std::make_unique<RecordingElement>();
  CRingBuffer in(100, &upstream, reader.get());
  reader->ConnectInput(&in);
  reader.reset();
  ASSERT_NE(in.ReserveWrite(4), nullptr);
  in.CommitWrite(4);  // would call the destroyed reader
  ASSERT_NE(in.ReserveRead(4), nullptr);
  in.CommitRead(4);
  // Only the reader's own role was removed from its input buffer. Releasing the 4 bytes still
  // tells the upstream producer once.
  EXPECT_EQ(upstream.spaceAvailable, 1);  // the producer stays attached
}

}  // namespace
}  // namespace engine
