#pragma once
// Tells the header of an MPEG audio frame from four bytes that merely parse as one. Such bytes
// turn up every few kilobytes in any file (AAC, FLAC, pictures, compressed or random data), so
// a header counts only where the stream confirms it: the frames behind it follow one another,
// each where the header in front of it puts it and of the same stream, or the audio ends
// behind a frame. The check reads the bytes the caller holds; it does no I/O.
#include <cstddef>
#include <cstdint>

#include "media/mpeg_audio_header.h"

namespace media {

// Frame headers in a row that confirm a layer III stream of the bit-rate table.
inline constexpr int kConfirmingMpegHeaders = 3;
// Frame headers in a row that confirm a layer II stream or a free-format one, neither of which
// the player plays: binary files hold their header bytes at even distances, in tables of
// records or repeated code, more often than chance would.
inline constexpr int kConfirmingMpegHeadersUnplayable = 6;
// How far past a header the check may read: the frames in front of the last header it reads,
// and that header.
inline constexpr size_t kMpegConfirmationSpan = (kConfirmingMpegHeadersUnplayable - 1) * kLongestMpegFrame + 4;

// Where a candidate header stands.
struct MpegCandidate {
  const uint8_t* bytes = nullptr;  // the header's bytes and what follows them
  size_t held = 0;                 // bytes available from the header on
  bool heldToFileEnd = false;      // the bytes held reach the file's end
  uint64_t audioLeft = 0;          // bytes from the header to where the trailers begin
  bool opensAudio = false;         // nothing but tags stands in front of it
};

// Whether the parsed header h, at the start of the candidate's bytes, opens a frame of a stream
// of layer II or III (layer I is never taken).
// The last frame of the audio, or its only one, is confirmed by the trailers (or the file's
// end) behind it; a stream that the file's end cuts short, once a second header agreed. A lone
// free-format frame, whose length no header tells, only where it opens the audio and the audio
// ends within the longest frame.
bool IsConfirmedMpegFrame(const MpegCandidate& candidate, const CMpegHeader& h);

}  // namespace media
