#include <gtest/gtest.h>

#include "engine/engine_errors.h"
#include "engine/media_node.h"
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
    m_playing = false;
    return 0;
  }
  void SetPlaying(bool playing) { m_playing = playing; }
  void SetOutput(CSinkElement* output) { m_output = output; }
  int stops = 0;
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
