/*
 * Reads and writes the versioned parameter blocks through a byte cursor. Read takes the version
 * byte and hands the cursor to the subclass's ReadBody, which refuses an unknown version before
 * reading any field. ReadBlob first checks the blob length against BodySize for that version.
 * WriteBlob puts the version and the body, and returns 0 when the cursor overran. Each subclass
 * reads only the fields of its version, so a version-1 read leaves the version-2 fields as they
 * were.
 */
#include "engine/codec_params.h"

#include <bit>

namespace engine {

namespace {

// Turns a 32-bit body value into 0 or 1 for the uint8_t flag fields; 0x100 would become 0 by plain
// truncation but is true here.
bool Flag(uint32_t value) { return value != 0; }

}  // namespace

QVfiltErr CCodecParams::Read(CByteCursor& cursor) {
  // The version is stored before ReadBody checks it, so a refused version still replaces
  // m_version.
  m_version = cursor.GetByte();
  return ReadBody(cursor);
}

QVfiltErr CCodecParams::ReadBlob(const uint8_t* blob, size_t length) {
  if (blob == nullptr || length == 0) return QVFILT_BAD_VERSION;
  const uint8_t version = blob[0];
  const size_t body = BodySize(version);
  // A version the block does not know still goes through ReadBody, which refuses it.
  if (body != 0 && length - 1 < body) return QVFILT_BAD_VERSION;
  CByteCursor cursor(blob, length);
  return Read(cursor);
}

size_t CCodecParams::WriteBlob(uint8_t* out, size_t capacity) const {
  CByteCursor cursor(out, capacity);
  cursor.PutByte(m_version);
  WriteBody(cursor);
  // A cursor that overran reports 0 rather than a partial length.
  return cursor.HasOverrun() ? 0 : cursor.GetSize();
}

size_t CAacParams::BodySize(uint8_t version) const {
  return version == 1 ? 8 : version == 2 ? 16 : 0;
}

QVfiltErr CAacParams::ReadBody(CByteCursor& cursor) {
  if (m_version != 1 && m_version != 2) return QVFILT_BAD_VERSION;
  m_channels = cursor.GetLong();
  m_sampleRate = cursor.GetLong();
  if (m_version == 2) {
    m_flag = Flag(cursor.GetLong());
    m_value = cursor.GetLong();
  }
  return QVFILT_OK;
}

void CAacParams::WriteBody(CByteCursor& cursor) const {
  cursor.PutLong(m_channels);
  cursor.PutLong(m_sampleRate);
  if (m_version == 2) {
    cursor.PutLong(m_flag);
    cursor.PutLong(m_value);
  }
}

QVfiltErr CAc3Params::ReadBody(CByteCursor& cursor) {
  if (m_version != 1) return QVFILT_BAD_VERSION;
  m_flag = Flag(cursor.GetLong());
  return QVFILT_OK;
}

void CAc3Params::WriteBody(CByteCursor& cursor) const { cursor.PutLong(m_flag); }

QVfiltErr CMp3Params::ReadBody(CByteCursor&) {
  // There is no body: only the version is checked.
  return m_version == 1 ? QVFILT_OK : QVFILT_BAD_VERSION;
}

QVfiltErr CNotifyRangeParams::ReadBody(CByteCursor&) {
  return m_version == 1 ? QVFILT_OK : QVFILT_BAD_VERSION;
}

size_t CSchedulerParams::BodySize(uint8_t version) const {
  return version == 1 ? 1 : version == 2 ? 2 : 0;
}

QVfiltErr CSchedulerParams::ReadBody(CByteCursor& cursor) {
  if (m_version != 1 && m_version != 2) return QVFILT_BAD_VERSION;
  m_passThrough = cursor.GetByte();
  // Version 1 leaves m_repeatSingleGap unchanged, while WriteBody always writes both bytes.
  if (m_version == 2) m_repeatSingleGap = cursor.GetByte();
  return QVFILT_OK;
}

void CSchedulerParams::WriteBody(CByteCursor& cursor) const {
  cursor.PutByte(m_passThrough);
  cursor.PutByte(m_repeatSingleGap);
}

size_t CConversionParams::BodySize(uint8_t version) const {
  return version == 1 ? 36 : version == 2 ? 40 : 0;
}

QVfiltErr CConversionParams::ReadBody(CByteCursor& cursor) {
  if (m_version != 1 && m_version != 2) return QVFILT_BAD_VERSION;
  m_outputFormat.m_sampleRate = cursor.GetLong();
  m_outputFormat.m_channels = cursor.GetLong();
  m_outputFormat.m_sampleType = static_cast<int32_t>(cursor.GetLong());
  m_halfLength = cursor.GetLong();
  m_lowPass = Flag(cursor.GetLong());
  // The float settings travel as their raw 32-bit patterns, bit_cast back without any numeric
  // conversion.
  m_lowPassCutoff = std::bit_cast<float>(cursor.GetLong());
  m_highPass = Flag(cursor.GetLong());
  m_highPassFrequency = std::bit_cast<float>(cursor.GetLong());
  m_floatProcessing = Flag(cursor.GetLong());
  if (m_version == 2) m_twoToOneShortcut = Flag(cursor.GetLong());
  return QVFILT_OK;
}

void CConversionParams::WriteBody(CByteCursor& cursor) const {
  cursor.PutLong(m_outputFormat.m_sampleRate);
  cursor.PutLong(m_outputFormat.m_channels);
  cursor.PutLong(static_cast<uint32_t>(m_outputFormat.m_sampleType));
  cursor.PutLong(m_halfLength);
  cursor.PutLong(m_lowPass);
  cursor.PutLong(std::bit_cast<uint32_t>(m_lowPassCutoff));
  cursor.PutLong(m_highPass);
  cursor.PutLong(std::bit_cast<uint32_t>(m_highPassFrequency));
  cursor.PutLong(m_floatProcessing);
  // Always the version-2 flag, so a block written at version 1 carries one extra value.
  cursor.PutLong(m_twoToOneShortcut);
}

}  // namespace engine
