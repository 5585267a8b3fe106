#include "engine/filter.h"

#include <new>

namespace engine {

CFilterBase::~CFilterBase() {
  if (m_running) CFilterBase::Stop();
  CMediaBuffer::Release(m_kept);
}

CFilter::~CFilter() {
  delete[] m_inputs;
  delete[] m_inputPins;
}

QVfiltErr CFilter::GrowPins(uint32_t count) {
  if (count == m_pinCount) return QVFILT_OK;
  CFilter** inputs = nullptr;
  uint32_t* pins = nullptr;
  if (count != 0) {
    inputs = new (std::nothrow) CFilter*[count];
    pins = new (std::nothrow) uint32_t[count];
    if (inputs == nullptr || pins == nullptr) {
      delete[] inputs;
      delete[] pins;
      return QVFILT_NO_MEMORY;
    }
    for (uint32_t i = 0; i < count; ++i) {
      inputs[i] = i < m_pinCount ? m_inputs[i] : nullptr;
      pins[i] = i < m_pinCount ? m_inputPins[i] : 0;
    }
  }
  delete[] m_inputs;
  delete[] m_inputPins;
  m_inputs = inputs;
  m_inputPins = pins;
  m_pinCount = count;
  return QVFILT_OK;
}

QVfiltErr CFilter::Connect(uint32_t index, CFilter* filter, uint32_t pin) {
  if (index == UINT32_MAX) return QVFILT_WRONG_STATE;
  if (index >= m_pinCount) {
    const QVfiltErr error = GrowPins(index + 1);
    if (error != QVFILT_OK) return error;
  }
  m_inputs[index] = filter;
  m_inputPins[index] = pin;
  return QVFILT_OK;
}

QVfiltErr CFilter::PullFromPin(uint32_t index, CMediaBuffer** buffer) {
  // An unconnected entry is refused too: pulling nothing would crash.
  if (index >= m_pinCount || m_inputs[index] == nullptr) return QVFILT_WRONG_STATE;
  return m_inputs[index]->PullOutput(m_inputPins[index], buffer);
}

QVfiltErr CFilter::PullOutput(uint32_t pin, CMediaBuffer** buffer) {
  const QVfiltErr result = Pull(pin, buffer);
  const QVfiltErr kept = KeepAttributes(*buffer);
  return kept != QVFILT_OK ? kept : result;
}

QVfiltErr CFilter::KeepAttributes(const CMediaBuffer* buffer) {
  if (buffer == nullptr) {
    CMediaBuffer::Release(m_kept);
    m_kept = nullptr;
    return QVFILT_OK;
  }
  if (m_kept == nullptr) {
    QVfiltErr error = QVFILT_OK;
    m_kept = CMediaBuffer::New(0, nullptr, &error);
    if (m_kept == nullptr) return error;
  }
  m_kept->CopyAttributes(buffer);
  return QVFILT_OK;
}

}  // namespace engine
