#pragma once
// The connection figures of one stream, shown by the statistics and congestion dialogs: ten
// unsigned 32-bit values in a fixed order. TCP delivery fills the first two, the latest
// sequence number and the rate; RTP delivery fills the rest from its packets.
#include <array>
#include <cstdint>

struct CStreamStats {
  uint32_t packetsReceived = 0;
  uint32_t bytesReceived = 0;
  uint32_t packetsLost = 0;
  uint32_t largestGap = 0;  // packets
  uint32_t packetsRecovered = 0;
  uint32_t firstTimestamp = 0;
  uint32_t latestTimestamp = 0;
  uint32_t firstSequence = 0;
  uint32_t latestSequence = 0;
  uint32_t rateKbps = 0;  // the stream's rate; 0 when unknown

  static constexpr int kValueCount = 10;
  // The values in their order.
  std::array<uint32_t, kValueCount> Values() const {
    return {packetsReceived, bytesReceived, packetsLost, largestGap, packetsRecovered,
            firstTimestamp, latestTimestamp, firstSequence, latestSequence, rateKbps};
  }
  bool operator==(const CStreamStats&) const = default;
};
