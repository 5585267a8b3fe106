#include "net/qv_frame_reader.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Long(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

}  // namespace

QvFrameReader::Result QvFrameReader::StopWith(Stop reason) {
  m_stop = reason;
  return Result::Stopped;
}

QvFrameReader::Result QvFrameReader::Next(std::span<const uint8_t>& input, QvFrame& frame) {
  if (m_stop != Stop::None) return Result::Stopped;
  if (m_headerHave < kQvFrameHeaderSize) {
    size_t take = std::min(kQvFrameHeaderSize - m_headerHave, input.size());
    std::memcpy(m_header + m_headerHave, input.data(), take);
    m_headerHave += take;
    input = input.subspan(take);
    if (m_headerHave < kQvFrameHeaderSize) return Result::NeedMore;
    if (m_header[0] == kQvRefusalMarker && m_header[1] == kQvRefusalSecondByte) {
      m_refusalCode = Long(m_header + 4);
      return StopWith(Stop::Refused);
    }
    if (m_header[0] != kQvFrameMarker) return StopWith(Stop::Marker);
    m_length = Long(m_header + 4);
    if (m_length > kQvMaxPayload) return StopWith(Stop::Length);
    m_type = static_cast<uint16_t>((m_header[2] << 8) | m_header[3]);
    m_payload.clear();
  }
  if (m_payload.empty() && input.size() >= m_length) {
    // The whole payload lies in this piece: handed over in place.
    frame.type = m_type;
    frame.payload = input.first(m_length);
    input = input.subspan(m_length);
    m_headerHave = 0;
    return Result::Frame;
  }
  size_t take = std::min<size_t>(m_length - m_payload.size(), input.size());
  m_payload.insert(m_payload.end(), input.begin(), input.begin() + static_cast<std::ptrdiff_t>(take));
  input = input.subspan(take);
  if (m_payload.size() < m_length) return Result::NeedMore;
  frame.type = m_type;
  frame.payload = std::span<const uint8_t>(m_payload);
  m_headerHave = 0;
  return Result::Frame;
}
