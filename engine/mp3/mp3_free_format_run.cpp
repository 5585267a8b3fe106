#include "engine/mp3/mp3_free_format_run.h"

namespace engine::mp3 {

namespace {

// The header bits that change from frame to frame of one stream: padding, and the mode extension
// of joint stereo.
constexpr uint32_t kPaddingBit = 0x200;
constexpr uint32_t kModeExtensionBits = 0x30;
// A layer III frame holds at least its header and the shortest side information (MPEG-2 mono):
// 4 + 9 bytes. Headers closer than that are not frames of one stream.
constexpr uint64_t kMinFrameBytes = 13;

}  // namespace

uint64_t CMp3FreeFormatRun::FrameLength(const Candidate& from, const Candidate& to) {
  if (!from.used || from.fields != to.fields || from.byte >= to.byte) return 0;
  const uint64_t distance = to.byte - from.byte;
  return distance >= kMinFrameBytes + from.padding ? distance - from.padding : 0;
}

void CMp3FreeFormatRun::Note(uint64_t bitPosition, uint32_t word) {
  if (bitPosition % 8 != 0) return;  // frames start on whole bytes
  const Candidate next{bitPosition / 8, word & ~(kPaddingBit | kModeExtensionBits), (word & kPaddingBit) != 0 ? 1u : 0u,
                       true};
  // Two frames of one length in front of this header, whatever else lies between them.
  for (const Candidate& before : m_candidates) {
    const uint64_t length = FrameLength(before, next);
    if (length == 0) continue;
    for (const Candidate& first : m_candidates)
      if (FrameLength(first, before) == length) m_found = true;
  }
  m_candidates[m_next] = next;
  m_next = (m_next + 1) % kCandidates;
}

}  // namespace engine::mp3
