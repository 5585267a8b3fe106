#include <gtest/gtest.h>

#include <atomic>

#include "engine/engine_errors.h"
#include "engine/media_node.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "raw_pcm_player.h"

using namespace engine;
using namespace engine::testing;

namespace {

// A node with neither source nor output, as a derived player is before it opens.
class EmptyNode : public CMediaNode {
 public:
  using CMediaNode::CMediaNode;
  int Stop() override {
    ++stops;
    SetPlaying(false);
    return 0;
  }
  using CMediaNode::SetPlaying;
  void SetOutput(CSinkElement* output) { m_output = output; }
  std::atomic<int> stops{0};
};

}  // namespace

TEST(MediaNode, PositionWithoutOutputIsZeroAndSeekOnAStoppedNodeOnlyRecordsTheOffset) {
  EmptyNode node(nullptr);
  EXPECT_EQ(node.Seek(1234), 1234u);
  EXPECT_EQ(node.GetPosition(), 0u) << "not the offset";
  EXPECT_FALSE(node.IsPlaying());
  EXPECT_FALSE(node.IsPrepared());
}

TEST(MediaNode, OutputDrainTellsTheOwnerWhetherItWasPlaying) {
  RecordingService service;
  EmptyNode node(&service);
  CWaveRenderer output(&node);
  node.SetOutput(&output);
  node.OnElementDrained(&output);
  EXPECT_EQ(node.stops, 0);
  node.SetPlaying(true);
  node.OnElementDrained(&output);
  EXPECT_EQ(node.stops, 1);
  node.OnElementDrained(nullptr);  // neither source nor output: nothing
  node.OnElementError(&output, -51);
  node.OnElementStatus(&output, 6, 0);
  node.OnElementText(&output, "hello", StatusKind::kBusy);
  EXPECT_EQ(service.Events(),
            (std::vector<std::string>{"stopped 0", "stopped 1", "error -51", "state 6 0", "text hello"}));
  node.SetOutput(nullptr);
}

// Two ends of one playback told on two threads at once: exactly one finds the node playing,
// stops it and says so; the other tells an end without playback.
TEST(MediaNode, OfEndsThatMeetOnlyOneStopsThePlaybackAndSaysItWasPlaying) {
  constexpr int kRounds = 100;
  constexpr int64_t kNodeBoundMs = 5000;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    RecordingService service;
    EmptyNode node(&service);
    CWaveRenderer output(&node);
    node.SetOutput(&output);
    node.SetPlaying(true);
    platform::Event go{true, false};
    platform::Thread first, second;
    auto drain = [&] {
      go.Wait(kNodeBoundMs);
      node.OnElementDrained(&output);
    };
    ASSERT_TRUE(first.Start(drain));
    ASSERT_TRUE(second.Start(drain));
    go.Set();
    EXPECT_TRUE(first.Join(kNodeBoundMs));
    EXPECT_TRUE(second.Join(kNodeBoundMs));
    EXPECT_EQ(node.stops, 1);
    EXPECT_EQ(service.Count("stopped 1"), 1u);
    EXPECT_EQ(service.Count("stopped 0"), 1u);
    EXPECT_FALSE(node.IsPlaying());
    node.SetOutput(nullptr);
  }
}
