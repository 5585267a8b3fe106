/*
 * Splits a byte stream into frames. NextHeader gathers a fixed-size header across pieces, checks
 * its marker and length, and reads the type. Next then either hands the payload out in place or
 * collects it over several pieces in m_payload. TakePayload lets a caller consume a payload itself
 * while keeping the reader in step. Any stop (refusal, bad marker, oversize length) sticks: every
 * later call returns Stopped.
 */
#include "net/qv_frame_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// Big-endian: the bytes 00 00 01 02 give 258.
uint32_t Long(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

}  // namespace

QvFrameReader::HeaderResult QvFrameReader::StopWith(Stop reason) {
  m_stop = reason;
  return HeaderResult::Stopped;
}

void QvFrameReader::EndFrame() {
  m_headerHave = 0;
  m_due = 0;
}

QvFrameReader::HeaderResult QvFrameReader::NextHeader(std::span<const uint8_t>& input) {
  if (m_stop != Stop::None) return HeaderResult::Stopped;
  if (m_headerHave == kQvFrameHeaderSize) return HeaderResult::Complete;
  const size_t take = std::min(HeaderDue(), input.size());
  if (take > 0) std::memcpy(m_header + m_headerHave, input.data(), take);
  m_headerHave += take;
  input = input.subspan(take);
  if (m_headerHave < kQvFrameHeaderSize) return HeaderResult::NeedMore;
  // A refusal header carries its code in bytes 4-7 instead of a length.
  if (m_header[0] == kQvRefusalMarker && m_header[1] == kQvRefusalSecondByte) {
    m_refusalCode = Long(m_header + 4);
    return StopWith(Stop::Refused);
  }
  if (m_header[0] != kQvFrameMarker) return StopWith(Stop::Marker);
  m_length = Long(m_header + 4);
  if (m_length > kQvMaxPayload) return StopWith(Stop::Length);
  m_type = static_cast<uint16_t>((m_header[2] << 8) | m_header[3]);
  m_due = m_length;
  m_payload.clear();
  return HeaderResult::Complete;
}

void QvFrameReader::TakePayload(size_t count) {
  // Does nothing while HeaderDue is nonzero, so payload bytes are only counted once a header is
  // complete.
  if (HeaderDue() != 0) return;
  m_due -= static_cast<uint32_t>(std::min<size_t>(count, m_due));
  if (m_due == 0) EndFrame();
}

QvFrameReader::Result QvFrameReader::Next(std::span<const uint8_t>& input, QvFrame& frame) {
  switch (NextHeader(input)) {
    case HeaderResult::NeedMore: return Result::NeedMore;
    case HeaderResult::Stopped: return Result::Stopped;
    case HeaderResult::Complete: break;
  }
  // A zero-length payload also takes this path: the frame comes out at once and no input is
  // consumed.
  if (m_payload.empty() && input.size() >= m_due) {
    // The whole payload lies in this piece: handed over in place.
    frame.type = m_type;
    frame.payload = input.first(m_due);
    input = input.subspan(m_due);
    EndFrame();
    return Result::Frame;
  }
  const size_t take = std::min<size_t>(m_due, input.size());
  m_payload.insert(m_payload.end(), input.begin(), input.begin() + static_cast<std::ptrdiff_t>(take));
  input = input.subspan(take);
  m_due -= static_cast<uint32_t>(take);
  if (m_due > 0) return Result::NeedMore;
  frame.type = m_type;
  // This span stays valid until the next header completes, since that clears m_payload.
  frame.payload = std::span<const uint8_t>(m_payload);
  EndFrame();
  return Result::Frame;
}
