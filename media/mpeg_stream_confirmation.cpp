#include "media/mpeg_stream_confirmation.h"

#include <algorithm>

namespace media {

namespace {

// Whether a parsed header can open a stream the scanner takes. MPEG-2.5, an extension of MPEG-2
// to lower sample rates, defines layer III alone. Layer I is not taken: its header starts
// "FF FF" (or "FF FE"), what any binary file stores for -1, and repeated code or records hold
// it at even distances run after run; the player plays no layer I either.
bool CanOpenStream(const CMpegHeader& h) { return h.layer != 1 && (h.version != kMpegVersion25 || h.layer == 3); }

// True when next can be the header of a frame behind first's. A layer III stream may change its
// bit rate and mode from frame to frame. Layers I and II, whose streams keep one bit rate, and
// free format, which has one by its nature, must repeat the first header but for padding,
// private bit and mode extension.
bool FollowsInStream(const CMpegHeader& first, const CMpegHeader& next) {
  if (!IsSameMpegStream(first, next)) return false;
  if (first.layer == 3 && first.hasBitRateIndex) return true;
  return next.bitRate == first.bitRate && next.isProtected == first.isProtected && next.mode == first.mode &&
         next.copyright == first.copyright && next.original == first.original && next.emphasis == first.emphasis;
}

// Follows the frames from the candidate's header on; freeLength is the unpadded length of a
// free-format stream's frames (0 for others, whose headers give it).
bool FollowFrames(const MpegCandidate& c, const CMpegHeader& h, size_t freeLength) {
  const int needed = h.layer == 3 && h.hasBitRateIndex ? kConfirmingMpegHeaders : kConfirmingMpegHeadersUnplayable;
  size_t at = 0;
  CMpegHeader current = h, next;
  for (int agreed = 1; agreed < needed; ++agreed) {
    at += current.hasBitRateIndex ? static_cast<size_t>(current.FrameLength()) : freeLength + (current.padding ? 1 : 0);
    if (at == c.audioLeft) return true;
    if (at + 4 > c.held) return c.heldToFileEnd && agreed >= 2;
    if (!IsMpegSync(c.bytes + at) || !next.Parse(c.bytes + at) || !FollowsInStream(h, next)) return false;
    current = next;
  }
  return true;
}

}  // namespace

bool IsConfirmedMpegFrame(const MpegCandidate& c, const CMpegHeader& h) {
  if (!CanOpenStream(h)) return false;
  if (h.hasBitRateIndex) return FollowFrames(c, h, 0);
  // Free format, which only layer III streams use: the distance to the next header of the
  // stream gives the frames' length, at least that of the lowest bit rate. A header inside the
  // frame's data can come first, so every one within the longest frame is tried.
  if (h.layer != 3) return false;
  if (c.opensAudio && c.audioLeft <= kLongestMpegFrame) return true;
  const size_t span = std::min<size_t>(c.held, kLongestMpegFrame + 4);
  CMpegHeader next;
  for (size_t at = std::max<size_t>(4, static_cast<size_t>(h.ShortestFrameLength())); at + 4 <= span; ++at) {
    if (!IsMpegSync(c.bytes + at) || !next.Parse(c.bytes + at) || !FollowsInStream(h, next)) continue;
    if (FollowFrames(c, h, at - (h.padding ? 1 : 0))) return true;
  }
  return false;
}

}  // namespace media
