/*
 * Locates the run of data frames that ends an MP3 file's audio and unpacks its payload. Find takes
 * the last frame header in front of the audio end and requires it to be a data frame. It then
 * walks back frame by frame and stores the offsets in file order. ComputePayloadBits stores each
 * frame's running sum of group bits, which GetPayloadBits and a ReadPayload with a nonzero start
 * rely on. m_countsValid marks those sums as current, and Find clears it.
 */
#include "media/mp3_data_frame_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/mpeg_audio_header.h"

namespace media {

namespace {

constexpr size_t kSearchWindow = 2048;
constexpr size_t kMaxFrameBits = 16384;

// Gives the count actually read, or 0 when the offset does not fit a signed seek or the seek
// fails; callers compare it with what they asked for.
size_t ReadAt(foundation::CFileIO& file, uint64_t offset, void* buffer, size_t n) {
  if (offset > INT64_MAX || file.Seek(static_cast<int64_t>(offset), SEEK_SET) != foundation::CFileIO::kOk) return 0;
  size_t got = 0;
  file.Read(buffer, n, &got);
  return got;
}

// The last valid frame header in front of `end`, searched in 2048-byte windows from the end; false
// when the search comes down to the window at the floor or a window cannot be read whole.
bool FindLastHeader(foundation::CFileIO& file, uint64_t floor, uint64_t end, uint64_t* found) {
  uint8_t window[kSearchWindow];
  while (end > floor) {
    if (end - floor <= kSearchWindow) return false;  // the window at the floor is the last one
    const uint64_t start = end - kSearchWindow;
    if (ReadAt(file, start, window, kSearchWindow) != kSearchWindow) return false;
    // p runs from 2044 down to 0, so the header's four bytes lie inside the window and the match
    // nearest end wins.
    for (size_t p = kSearchWindow - 4 + 1; p-- > 0;) {
      CMpegHeader header;
      if (IsMpegSync(window + p) && header.Parse(window + p)) {
        *found = start + p;
        return true;
      }
    }
    // Windows overlap by 4 bytes, so a header across two windows is still seen. With floor 0 and
    // end 3000, bytes 952..2999 are searched, then end becomes 956 and the search stops.
    end = start + 4;
  }
  return false;
}

}  // namespace

bool CMp3DataFrameRun::BuildTemplate(foundation::CFileIO& file, CMp3EmbeddedFrame& frame) const {
  uint8_t head[CMp3EmbeddedFrame::kInitBytes] = {};
  if (m_frames.empty() || ReadAt(file, m_frames.front().offset, head, sizeof head) != sizeof head) return false;
  return frame.Init(head, nullptr, nullptr, kDataFrameTagName);
}

bool CMp3DataFrameRun::Find(foundation::CFileIO& file, uint64_t floor, uint32_t audioStart, uint32_t audioEnd,
                            uint32_t* firstDataFrame) {
  m_frames.clear();
  m_countsValid = false;
  uint64_t c = 0;
  // Frames in front of the audio (inside trailers that reach over it) are none of its frames.
  if (!FindLastHeader(file, floor, audioEnd, &c) || c < audioStart) return false;
  uint8_t head[CMp3EmbeddedFrame::kInitBytes + 1] = {};
  CMp3EmbeddedFrame frame;
  // The template is built from the frame's own bytes, so the check passes only when the frame
  // already has the protection bit set, silent side information and the tag name.
  if (ReadAt(file, c, head, CMp3EmbeddedFrame::kInitBytes) != CMp3EmbeddedFrame::kInitBytes ||
      !frame.Init(head, nullptr, nullptr, kDataFrameTagName) ||
      !frame.Read(head, CMp3EmbeddedFrame::kInitBytes, nullptr, nullptr, 0, 0, nullptr, 0, 0, true))
    return false;
  const uint64_t l = static_cast<uint64_t>(frame.GetFrameLength(false));
  std::vector<Frame> frames;
  // Walk back over the run: each predecessor lies L + 1 (padded) or L bytes before.
  const uint64_t low = std::max<uint64_t>(floor, audioStart);
  while (true) {
    frames.push_back({static_cast<uint32_t>(c), 0});
    if (c < low + l) break;
    // With L 417, c 10000 and low 2000, a padded predecessor starts at 9582 and an unpadded one at
    // 9583; the 40 bytes read at 9582 serve both. When c is exactly low + L, only the unpadded
    // start at low fits.
    const uint64_t padded = c - l - (c > low + l ? 1 : 0);
    const size_t got = ReadAt(file, padded, head, sizeof head);
    if (got < sizeof head - (c == low + l ? 1 : 0)) return false;
    const size_t shift = c > low + l ? 1 : 0;  // where the unpadded predecessor starts in head
    if (shift && frame.Read(head, got, nullptr, nullptr, 0, 0, nullptr, 0, 0, true) &&
        (head[2] & 0x02)) {
      c = padded;
    } else if (frame.Read(head + shift, got - shift, nullptr, nullptr, 0, 0, nullptr, 0, 0, true) &&
               !(head[shift + 2] & 0x02)) {
      c = padded + shift;
    } else {
      break;
    }
  }
  std::reverse(frames.begin(), frames.end());
  m_frames = std::move(frames);
  *firstDataFrame = m_frames.front().offset;
  return true;
}

bool CMp3DataFrameRun::ComputePayloadBits(foundation::CFileIO& file) {
  CMp3EmbeddedFrame frame;
  if (!BuildTemplate(file, frame)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(frame.GetFrameLength(true)));
  uint64_t running = 0;
  for (Frame& f : m_frames) {
    const size_t got = ReadAt(file, f.offset, bytes.data(), bytes.size());
    int length = 0;
    size_t bits = 0;
    if (got < static_cast<size_t>(frame.GetFrameLength(false)) ||
        !frame.Read(bytes.data(), got, &length, nullptr, 0, 0, &bits, kMaxFrameBits, 0, false))
      return false;
    running += bits;
    f.runningBits = running;
  }
  m_countsValid = true;
  return true;
}

uint64_t CMp3DataFrameRun::GetPayloadBits(foundation::CFileIO& file) {
  if (m_frames.empty() || (!m_countsValid && !ComputePayloadBits(file))) return 0;
  return m_frames.back().runningBits;
}

bool CMp3DataFrameRun::ReadPayload(foundation::CFileIO& file, uint32_t start, uint32_t size, uint8_t* buffer) {
  if (m_frames.empty()) return false;
  if (buffer) std::memset(buffer, 0, size);
  if (start != 0 && !m_countsValid && !ComputePayloadBits(file)) return false;
  CMp3EmbeddedFrame frame;
  if (!BuildTemplate(file, frame)) return false;
  size_t first = 0;
  uint64_t skip = 0;
  if (start != 0) {
    const uint64_t startBits = uint64_t{start} * 8;
    if (m_frames.back().runningBits < startBits) return false;
    while (first < m_frames.size() && m_frames[first].runningBits <= startBits) ++first;
    // With running sums 800, 1600 and 2400 and start 150, startBits is 1200, first is 1 and skip
    // is 400.
    skip = startBits - (first == 0 ? 0 : m_frames[first - 1].runningBits);
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(frame.GetFrameLength(true)));
  const uint64_t wanted = uint64_t{size} * 8;
  uint64_t written = 0;
  for (size_t i = first; i < m_frames.size() && written < wanted; ++i) {
    const size_t got = ReadAt(file, m_frames[i].offset, bytes.data(), bytes.size());
    int length = 0;
    size_t bits = 0;
    if (!frame.Read(bytes.data(), got, &length, buffer, size, static_cast<size_t>(written), &bits,
                    static_cast<size_t>(wanted - written), static_cast<size_t>(skip), false))
      break;
    // Only group bits advance written; the marker bits a frame writes after them land where the
    // next frame's group bits begin and are written over.
    written += bits;
    skip = 0;
  }
  return true;
}

}  // namespace media
