// What the chain's base classes answer for an operation no subclass has given them: the callers
// (the player engine, the decoder stage's owner) look at these codes to tell "not here" apart from
// a failure, so each must stay what it is.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_errors.h"
#include "engine/media_node.h"
#include "engine/transform_element.h"

namespace engine {
namespace {

// A node with neither source nor output, as a derived player is before it opens.
class BareNode : public CMediaNode {
 public:
  using CMediaNode::CMediaNode;
};

// One operation to try on a fresh node and element: the call widens its result to int64_t so int,
// bool and unsigned answers compare alike with the expected code, and the name labels failures.
struct UnimplementedCase {
  const char* operation;
  std::function<int64_t(BareNode&, CTransformElement&)> call;
  int64_t expected;
};

// Three kinds of answer appear: size, count and state queries on the node answer 0, as does its
// Close; setters and per-track queries answer kErrMissing; opening, downloading, reconnecting and
// every transform element operation answer kErrNotSupported.
TEST(UnimplementedOperations, AnswerZeroMissingOrNotSupported) {
  // Argument storage shared by the calls and captured by reference; the test never checks what the
  // calls leave in it.
  int32_t levels[2] = {};
  int value = 0;
  CMediaFormat format;
  const uint8_t blob[1] = {1};
  // Only the lambdas that pass levels, value, format or blob capture by reference; the rest
  // capture nothing.
  const UnimplementedCase cases[] = {
      {"node data length", [](BareNode& n, CTransformElement&) { return int64_t{n.GetDataLength()}; }, 0},
      {"node duration", [](BareNode& n, CTransformElement&) { return int64_t{n.GetDuration()}; }, 0},
      {"node song files", [](BareNode& n, CTransformElement&) { return int64_t{n.GetSongFileCount()}; }, 0},
      {"node download entries", [](BareNode& n, CTransformElement&) { return int64_t{n.GetDownloadEntryCount()}; }, 0},
      {"node source kind", [](BareNode& n, CTransformElement&) { return int64_t{n.GetSourceKind()}; }, 0},
      {"node byte position", [](BareNode& n, CTransformElement&) { return static_cast<int64_t>(n.GetBytePosition()); }, 0},
      {"node awaiting reply", [](BareNode& n, CTransformElement&) { return int64_t{n.IsAwaitingReply()}; }, 0},
      {"node start position", [](BareNode& n, CTransformElement&) { return int64_t{n.SetStartPosition(5)}; }, kErrMissing},
      {"node pause", [](BareNode& n, CTransformElement&) { return int64_t{n.Pause()}; }, kErrMissing},
      {"node volume", [&](BareNode& n, CTransformElement&) { return int64_t{n.SetVolume(levels, 2)}; }, kErrMissing},
      {"node levels", [&](BareNode& n, CTransformElement&) { return int64_t{n.GetLevels(levels, 2)}; }, kErrMissing},
      {"node content type", [&](BareNode& n, CTransformElement&) { return int64_t{n.GetContentType(&value)}; }, kErrMissing},
      {"node select song file", [](BareNode& n, CTransformElement&) { return int64_t{n.SelectSongFile(0, 0)}; }, kErrMissing},
      {"node song file info", [](BareNode& n, CTransformElement&) { return int64_t{n.GetCurrentSongFileInfo(nullptr)}; }, kErrMissing},
      {"node start download", [](BareNode& n, CTransformElement&) { return int64_t{n.StartDownload(0, "x", 0)}; }, kErrNotSupported},
      {"node stop download", [](BareNode& n, CTransformElement&) { return int64_t{n.StopDownload()}; }, kErrNotSupported},
      {"node open", [](BareNode& n, CTransformElement&) { return int64_t{n.Open("x")}; }, kErrNotSupported},
      {"node reconnect", [](BareNode& n, CTransformElement&) { return int64_t{n.Reconnect()}; }, kErrNotSupported},
      {"node close", [](BareNode& n, CTransformElement&) { return int64_t{n.Close()}; }, 0},
      {"element configure", [&](BareNode&, CTransformElement& e) { return int64_t{e.Configure(blob, 1, format)}; }, kErrNotSupported},
      {"element reserved", [](BareNode&, CTransformElement& e) { return int64_t{e.Reserved(nullptr)}; }, kErrNotSupported},
      {"element output format", [&](BareNode&, CTransformElement& e) { return int64_t{e.GetOutputFormat(&format)}; }, kErrNotSupported},
      {"element ms to bytes", [](BareNode&, CTransformElement& e) { return int64_t{e.MsToBytes(1000)}; }, kErrNotSupported},
  };
  // Each case gets a new node and element, so no call sees what an earlier case did to them.
  for (const UnimplementedCase& c : cases) {
    SCOPED_TRACE(c.operation);
    BareNode node(nullptr);
    CTransformElement element(nullptr);
    // Every case shares this one expectation, so the trace set above is what names a failing
    // operation.
    EXPECT_EQ(c.call(node, element), c.expected);
  }
}

}  // namespace
}  // namespace engine
