/*
 * Feeds a byte vector held in memory into the output ring. Prepare starts at the start position,
 * clamped to the data size, and schedules Push on the serial pump. Each OnSpaceAvailable schedules
 * another Push. A Push copies as much as the ring takes and sets end-of-data once after the last
 * byte. Song-file queries get the format and codec configuration given at construction.
 */
#include "tools/mediaconv/memory_source.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_errors.h"
#include "engine/file_source.h"
#include "engine/media_object.h"
#include "engine/ring_buffer.h"

namespace mediaconv {

CMemorySource::CMemorySource(engine::CMediaObject* owner, std::vector<uint8_t> bytes, const engine::CMediaFormat& format,
                             std::vector<uint8_t> config)
    : CSourceElement(owner), m_bytes(std::move(bytes)), m_format(format), m_config(std::move(config)) {
  m_songFileCount = 1;
}

int CMemorySource::Prepare() {
  if (m_prepared) return engine::kEngineOk;
  if (!m_output) return engine::kErrNoRingBuffer;
  // A start past the end is clamped to the size, so the first Push sends only end-of-data.
  m_next = std::min<size_t>(m_startPosition, m_bytes.size());
  m_endSent = false;
  m_prepared = true;
  m_pump.Run([this] { Push(); });
  if (m_owner) m_owner->OnElementRunState(this);
  return engine::kEngineOk;
}

void CMemorySource::OnSpaceAvailable() {
  if (m_prepared && m_output) m_pump.Run([this] { Push(); });
}

void CMemorySource::Push() {
  engine::CRingBuffer* output = m_output;
  if (!output || !m_prepared) return;
  const size_t threshold = engine::PumpThreshold(output->GetCapacity());
  while (m_next < m_bytes.size()) {
    const size_t left = m_bytes.size() - m_next;
    // When free space is at or below the threshold, the push waits unless the rest fits. With a
    // threshold of 4096 and 1000 bytes writable, 800 bytes left are written, while 2000 wait for
    // more room.
    if (output->GetWritable() <= threshold && output->GetWritable() < left) return;
    // Only the contiguous part is written per pass; the next pass continues after the ring wraps.
    const size_t n = std::min(output->GetContiguousWritable(), left);
    if (n == 0) return;
    uint8_t* span = output->ReserveWrite(n);
    if (!span) return;
    std::memcpy(span, m_bytes.data() + m_next, n);
    m_next += n;
    m_position += static_cast<uint32_t>(n);
    output->CommitWrite(n);
  }
  // m_endSent keeps end-of-data from being signalled again when a later space notice runs Push
  // after the end.
  if (!m_endSent) {
    m_endSent = true;
    output->SetEndOfData(true);
  }
}

int CMemorySource::GetSongFileInfo(int, engine::CMediaFormat* format) {
  *format = m_format;
  return engine::kEngineOk;
}

int CMemorySource::GetCodecConfig(const uint8_t** config, size_t* length) {
  *config = m_config.empty() ? nullptr : m_config.data();
  *length = m_config.size();
  return engine::kEngineOk;
}

}  // namespace mediaconv
