/*
 * Owns the inner filters in an array allocated without throwing, and passes the filter lifecycle
 * and pulls on to them. Pull rewires the entry filter to this filter's own input before it asks
 * the exit filter for output.
 */
#include "engine/chain_filter.h"

#include <new>

namespace engine {

CChainFilter::CChainFilter(uint32_t innerCount)
    : m_innerCount(innerCount), m_inner(new (std::nothrow) CFilter*[innerCount]()) {
  // A failed allocation leaves a count of 0, so every loop and SetInner treat the chain as empty,
  // and CheckInner reports the missing array.
  if (m_inner == nullptr) m_innerCount = 0;
}

CChainFilter::~CChainFilter() {
  // The inner filters are stopped before DeleteInner frees them.
  CChainFilter::Stop();
  DeleteInner();
  delete[] m_inner;
}

QVfiltErr CChainFilter::Start() {
  QVfiltErr first = QVFILT_OK;
  for (uint32_t i = 0; i < m_innerCount; ++i) {
    if (m_inner[i] == nullptr) continue;
    const QVfiltErr error = m_inner[i]->Start();
    if (first == QVFILT_OK) first = error;
  }
  return first;
}

QVfiltErr CChainFilter::Stop() {
  CFilterBase::Stop();
  QVfiltErr first = QVFILT_OK;
  for (uint32_t i = 0; i < m_innerCount; ++i) {
    if (m_inner[i] == nullptr) continue;
    const QVfiltErr error = m_inner[i]->Stop();
    if (first == QVFILT_OK) first = error;
  }
  return first;
}

QVfiltErr CChainFilter::Pull(uint32_t pin, CMediaBuffer** buffer) {
  if (m_exit == nullptr) return QVFILT_WRONG_STATE;
  // Only with a pin count of 1, the entry filter's input 0 is reconnected to this filter's input 0
  // on every pull.
  if (GetPinCount() == 1) {
    if (m_entry == nullptr) return QVFILT_WRONG_STATE;
    const QVfiltErr error = m_entry->Connect(0, GetInputFilter(0), GetInputPin(0));
    if (error != QVFILT_OK) return error;
  }
  return m_exit->PullOutput(pin, buffer);
}

void CChainFilter::DeleteInner() {
  for (uint32_t i = 0; i < m_innerCount; ++i) {
    delete m_inner[i];
    m_inner[i] = nullptr;
  }
  m_entry = m_exit = nullptr;
}

void CChainFilter::SetInner(uint32_t i, CFilter* filter) {
  // An index out of range still takes ownership: the filter is deleted, not leaked.
  if (i >= m_innerCount) {
    delete filter;
    return;
  }
  delete m_inner[i];
  m_inner[i] = filter;
}

}  // namespace engine
