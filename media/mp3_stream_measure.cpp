#include "media/mp3_stream_measure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "media/big_endian.h"

namespace media {

namespace {

// The walk reads the audio range in blocks of this size.
constexpr size_t kBlockSize = 64 * 1024;
// The start of the audio whose frames tell a constant bit rate from a variable one.
constexpr size_t kSampleBytes = 64 * 1024;
// The VBRI tag stands behind 32 bytes of side information, whatever the stream's shape.
constexpr size_t kVbriAt = 4 + 32;
constexpr size_t kVbriBytesAt = 10;
constexpr size_t kVbriFramesAt = 14;
constexpr uint32_t kXingFramesFlag = 1;
constexpr uint32_t kXingBytesFlag = 2;
// A header's byte count further than this part of the audio from it was written for other audio.
constexpr uint64_t kHeaderBytesTolerance = 16;

// Bytes of layer III side information, which a Xing tag follows.
size_t SideInfoSize(const CMpegHeader& h) {
  if (h.version == kMpegVersion1) return h.channels == 1 ? 17 : 32;
  return h.channels == 1 ? 9 : 17;
}

// The average bit rate of bytes of audio that play samples at rate, in bits per second.
uint32_t AverageBitRate(uint64_t bytes, uint64_t samples, int rate) {
  if (samples == 0) return 0;
  const uint64_t bits = bytes * 8 * static_cast<uint64_t>(rate) / samples;
  return static_cast<uint32_t>(std::min<uint64_t>(bits, UINT32_MAX));
}

// True when a header's byte count (0: none given) is that of the audio it opens, within
// 1/kHeaderBytesTolerance. Files joined end to end keep the first one's header, and an edit that
// did not rewrite it leaves the old count: either would be taken for the whole.
bool HeaderBytesFit(uint32_t headerBytes, uint64_t bytes) {
  if (headerBytes == 0) return true;
  const uint64_t difference = headerBytes > bytes ? headerBytes - bytes : bytes - headerBytes;
  return difference <= bytes / kHeaderBytesTolerance;
}

// True when a header's frame count fits the bytes it describes: the average bit rate it
// implies lies within what MPEG audio frames can carry.
bool PlausibleFrameCount(uint64_t frames, uint64_t bytes, const CMpegHeader& h) {
  constexpr uint32_t kLowest = 8000, kHighest = 448000;
  if (frames == 0 || frames > UINT32_MAX / 1152) return false;
  const uint32_t average = AverageBitRate(bytes, frames * static_cast<uint64_t>(h.SamplesPerFrame()), h.sampleRate);
  return average >= kLowest && average <= kHighest;
}

// Walks the frames from the first header to end (the end of the audio, or of the sample that
// tells a constant bit rate): whole frames of the first frame's version, layer and rate are
// counted; anything else is passed over up to the next frame header.
class CFrameWalk {
 public:
  // The block holds at most the range walked: a short file's walk takes no more memory than it.
  CFrameWalk(foundation::CFileIO& file, const CMp3FileInfo& info, uint64_t end)
      : m_file(file),
        m_info(info),
        m_end(end),
        m_capacity(static_cast<size_t>(std::min<uint64_t>(kBlockSize, end - info.firstFrameOffset))),
        m_block(new uint8_t[m_capacity]) {}

  // Counts the frames into out; the first audio frame's bit rate into firstRate when given, and
  // each counted frame's offset into offsets.
  bool Run(Mp3StreamMeasure* out, bool skipFirst, int* firstRate = nullptr, std::vector<uint32_t>* offsets = nullptr) {
    const CMpegHeader& first = m_info.firstHeader;
    uint64_t at = m_info.firstFrameOffset;
    const uint64_t end = m_end;
    uint32_t frames = 0;
    int rate = 0;
    bool ratesDiffer = false;
    bool isFirst = true;
    while (at + 4 <= end) {
      const uint8_t* p = Bytes(at, 4);
      if (p == nullptr) return false;
      CMpegHeader h;
      if (IsMpegSync(p) && h.Parse(p) && IsSameMpegStream(first, h) && h.FrameLength() > 0) {
        const uint64_t length = static_cast<uint64_t>(h.FrameLength());
        if (at + length > end) break;  // a frame cut at the end does not play
        // A header frame may have a bit rate of its own: the audio frames are compared.
        if (!(isFirst && skipFirst)) {
          if (offsets) offsets->push_back(static_cast<uint32_t>(at));
          if (frames++ == 0) rate = h.bitRate;
          ratesDiffer = ratesDiffer || h.bitRate != rate;
        }
        isFirst = false;
        at += length;
        continue;
      }
      at = NextSync(at + 1, end);
    }
    out->frames = frames;
    out->counted = true;
    out->vbr = out->vbr || ratesDiffer;
    if (firstRate) *firstRate = rate;
    return true;
  }

 private:
  // n bytes at offset at, from the block in memory; null when the file cannot be read there.
  const uint8_t* Bytes(uint64_t at, size_t n) {
    if (at < m_blockStart || at + n > m_blockStart + m_held) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(m_capacity, m_end - at));
      m_blockStart = at;
      m_held = 0;
      if (m_file.Seek(static_cast<int64_t>(at), SEEK_SET) != foundation::CFileIO::kOk) return nullptr;
      m_file.Read(m_block.get(), want, &m_held);
      if (m_held < n) return nullptr;
    }
    return m_block.get() + (at - m_blockStart);
  }

  // The offset of the next 0xFF byte from at, or end.
  uint64_t NextSync(uint64_t at, uint64_t end) {
    while (at < end) {
      const uint8_t* p = Bytes(at, 1);
      if (p == nullptr) return end;
      const size_t available = static_cast<size_t>(std::min<uint64_t>(m_blockStart + m_held, end) - at);
      const void* hit = std::memchr(p, 0xFF, available);
      if (hit) return at + static_cast<size_t>(static_cast<const uint8_t*>(hit) - p);
      at += available;
    }
    return end;
  }

  foundation::CFileIO& m_file;
  const CMp3FileInfo& m_info;
  const uint64_t m_end;
  const size_t m_capacity;
  std::unique_ptr<uint8_t[]> m_block;  // left uninitialised: only the bytes read are looked at
  size_t m_held = 0;
  uint64_t m_blockStart = 0;
};

// The whole frames in bytes of a constant bit rate stream: frames of one rate differ in length
// only by their padding, which spreads the rate's fraction of a byte over them.
uint32_t ConstantRateFrames(uint64_t bytes, const CMpegHeader& h, int bitRate) {
  const uint64_t bitsPerFrame = static_cast<uint64_t>(h.SamplesPerFrame()) * static_cast<uint64_t>(bitRate);
  if (bitsPerFrame == 0 || h.sampleRate <= 0) return 0;
  const uint64_t frames = bytes * 8 * static_cast<uint64_t>(h.sampleRate) / bitsPerFrame;
  return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
}

}  // namespace

Mp3HeaderFrame ReadMp3HeaderFrame(const uint8_t* frame, size_t size, const CMpegHeader& header, uint32_t* frames,
                                  uint32_t* bytes) {
  *frames = 0;
  if (bytes) *bytes = 0;
  if (header.layer != 3) return Mp3HeaderFrame::kNone;
  // Behind the side information; a frame with a CRC has it in front of them.
  for (size_t at : {4 + SideInfoSize(header), 6 + SideInfoSize(header)}) {
    if (at + 8 > size) continue;
    const bool xing = std::memcmp(frame + at, "Xing", 4) == 0;
    if (!xing && std::memcmp(frame + at, "Info", 4) != 0) continue;
    const uint32_t flags = ReadBe32(frame + at + 4);
    size_t field = at + 8;
    if (flags & kXingFramesFlag) {
      if (field + 4 <= size) *frames = ReadBe32(frame + field);
      field += 4;
    }
    if (bytes && (flags & kXingBytesFlag) && field + 4 <= size) *bytes = ReadBe32(frame + field);
    return xing ? Mp3HeaderFrame::kXing : Mp3HeaderFrame::kInfo;
  }
  if (kVbriAt + kVbriFramesAt + 4 <= size && std::memcmp(frame + kVbriAt, "VBRI", 4) == 0) {
    *frames = ReadBe32(frame + kVbriAt + kVbriFramesAt);
    if (bytes) *bytes = ReadBe32(frame + kVbriAt + kVbriBytesAt);
    return Mp3HeaderFrame::kVbri;
  }
  return Mp3HeaderFrame::kNone;
}

bool CountMp3Frames(foundation::CFileIO& file, const CMp3FileInfo& info, uint32_t* frames) {
  *frames = 0;
  if (!info.found || info.firstHeader.FrameLength() == 0 || info.audioEnd <= info.firstFrameOffset) return true;
  Mp3StreamMeasure walked;
  CFrameWalk walk(file, info, info.audioEnd);
  if (!walk.Run(&walked, false)) return false;
  *frames = walked.frames;
  return true;
}

bool ListMp3FrameOffsets(foundation::CFileIO& file, const CMp3FileInfo& info, bool skipHeaderFrame, std::vector<uint32_t>* offsets) {
  offsets->clear();
  if (!info.found || info.firstHeader.FrameLength() == 0 || info.audioEnd <= info.firstFrameOffset) return true;
  Mp3StreamMeasure walked;
  CFrameWalk walk(file, info, info.audioEnd);
  try {
    return walk.Run(&walked, skipHeaderFrame, nullptr, offsets);
  } catch (const std::bad_alloc&) {
    offsets->clear();
    return false;
  }
}

bool MeasureMp3Stream(foundation::CFileIO& file, const CMp3FileInfo& info, Mp3StreamMeasure* out) {
  *out = Mp3StreamMeasure();
  const CMpegHeader& first = info.firstHeader;
  out->bitRate = static_cast<uint32_t>(first.bitRate);
  // Free format: the frames' length is not in their headers, so they are not walked.
  if (!info.found || first.FrameLength() == 0 || info.audioEnd <= info.firstFrameOffset) return true;
  const uint64_t bytes = info.audioEnd - info.firstFrameOffset;

  uint8_t head[kVbriAt + kVbriFramesAt + 4] = {};
  const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof head, bytes));
  size_t got = 0;
  if (file.Seek(info.firstFrameOffset, SEEK_SET) != foundation::CFileIO::kOk) return false;
  file.Read(head, want, &got);
  uint32_t headerFrames = 0, headerBytes = 0;
  const Mp3HeaderFrame kind = ReadMp3HeaderFrame(head, std::min<size_t>(got, static_cast<size_t>(first.FrameLength())), first,
                                                 &headerFrames, &headerBytes);
  out->hasVbrHeader = kind == Mp3HeaderFrame::kXing || kind == Mp3HeaderFrame::kVbri;
  out->vbr = out->hasVbrHeader;
  const bool headerFrame = kind != Mp3HeaderFrame::kNone;
  if (headerFrame && HeaderBytesFit(headerBytes, bytes) && PlausibleFrameCount(headerFrames, bytes, first)) {
    // A Xing or VBRI header counts the frames of a variable stream; an "Info" header those of
    // a constant one.
    out->frames = headerFrames;
    out->counted = true;
  } else if (out->hasVbrHeader) {
    CFrameWalk walk(file, info, info.audioEnd);
    if (!walk.Run(out, headerFrame)) return false;
  } else {
    // The frames at the start tell a constant bit rate, whose every frame is as long, padding
    // aside: their count follows from the bytes without reading them. A stream whose rates
    // vary there, and has no header to say how many frames it has, is walked whole.
    const uint64_t sampleEnd = std::min<uint64_t>(info.audioEnd, uint64_t{info.firstFrameOffset} + kSampleBytes);
    int rate = 0;
    CFrameWalk sample(file, info, sampleEnd);
    if (!sample.Run(out, headerFrame, &rate)) return false;
    if (sampleEnd < info.audioEnd && !out->vbr && out->frames > 0) {
      const uint64_t audio = headerFrame ? bytes - std::min<uint64_t>(bytes, first.FrameLength()) : bytes;
      out->frames = ConstantRateFrames(audio, first, rate);
    } else if (sampleEnd < info.audioEnd) {
      CFrameWalk walk(file, info, info.audioEnd);
      if (!walk.Run(out, headerFrame)) return false;
    }
  }
  out->samples = uint64_t{out->frames} * static_cast<uint64_t>(first.SamplesPerFrame());
  if (out->vbr) {
    const uint32_t average = AverageBitRate(bytes, out->samples, first.sampleRate);
    if (average > 0) out->bitRate = average;
  }
  return true;
}

}  // namespace media
