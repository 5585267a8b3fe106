#include "engine/media_buffer.h"

#include <cstring>
#include <new>

namespace engine {

CMediaBuffer* CMediaBuffer::New(uint32_t capacity, uint8_t* external, QVfiltErr* error) {
  QVfiltErr status = QVFILT_OK;
  auto* buffer = new (std::nothrow) CMediaBuffer(capacity, external, &status);
  if (buffer == nullptr) status = QVFILT_NO_MEMORY;
  if (status != QVFILT_OK) {
    Release(buffer);
    buffer = nullptr;
  }
  if (error != nullptr) *error = status;
  return buffer;
}

CMediaBuffer::CMediaBuffer(uint32_t capacity, uint8_t* external, QVfiltErr* error) {
  if (error != nullptr) *error = QVFILT_OK;
  if (external != nullptr) {
    m_base = m_data = external;
    m_capacity = capacity;
    return;
  }
  m_ownsData = 1;
  if (capacity == 0) return;
  m_base = new (std::nothrow) uint8_t[capacity];
  if (m_base == nullptr) {
    if (error != nullptr) *error = QVFILT_NO_MEMORY;
    return;
  }
  m_data = m_base;
  m_capacity = capacity;
}

CMediaBuffer::~CMediaBuffer() {
  if (m_ownsData) delete[] m_base;
}

void CMediaBuffer::Release(CMediaBuffer* buffer) {
  if (buffer == nullptr) return;
  if (buffer->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete buffer;
}

QVfiltErr CMediaBuffer::SetLength(uint32_t n) {
  if (n > m_capacity) return QVFILT_NO_MEMORY;
  m_length = n;
  return QVFILT_OK;
}

void CMediaBuffer::Consume(uint32_t n) {
  if (n > m_length) return;
  m_data += n;
  m_length -= n;
  m_capacity -= n;
}

QVfiltErr CMediaBuffer::Append(const CMediaBuffer* source, uint32_t n) {
  if (source == this || GetRefCount() != 1) return QVFILT_NO_MEMORY;
  if (m_capacity - m_length < n) {
    const uint64_t wanted = uint64_t{m_length} + n;
    if (wanted > UINT32_MAX) return QVFILT_NO_MEMORY;
    auto* block = new (std::nothrow) uint8_t[wanted];
    if (block == nullptr) return QVFILT_NO_MEMORY;
    if (m_length != 0) std::memcpy(block, m_data, m_length);
    if (m_ownsData) delete[] m_base;
    m_base = m_data = block;
    m_ownsData = 1;
    m_capacity = static_cast<uint32_t>(wanted);
  }
  if (n != 0) std::memcpy(m_data + m_length, source->m_data, n);
  m_length += n;
  return QVFILT_OK;
}

void CMediaBuffer::CopyAttributes(const CMediaBuffer* source) {
  if (source == this || source == nullptr) return;
  m_startTime = source->m_startTime;
  m_startTimeValid = source->m_startTimeValid;
  m_duration = source->m_duration;
  m_sequence = source->m_sequence;
  m_flags = source->m_flags;
}

CMediaBuffer* CMediaBuffer::MakeWritable(QVfiltErr* error) {
  if (error != nullptr) *error = QVFILT_OK;
  if (GetRefCount() == 1) return this;
  QVfiltErr status = QVFILT_OK;
  CMediaBuffer* copy = New(m_length, nullptr, &status);
  if (copy == nullptr) {
    if (error != nullptr) *error = status;
    return nullptr;
  }
  copy->CopyAttributes(this);
  if (m_length != 0) std::memcpy(copy->m_data, m_data, m_length);
  copy->m_length = m_length;
  Release(this);
  return copy;
}

}  // namespace engine
