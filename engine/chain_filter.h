#pragma once
// A composite filter that hides a small inner graph behind one filter: its input 0 feeds the entry
// filter's input 0, and its outputs are the exit filter's. The decoder chains (AAC, AC-3, MP3) are
// chain filters of three inner filters: packet scheduler, decoder filter, output adapter.
#include <cstdint>

#include "engine/filter.h"

namespace engine {

class CChainFilter : public CFilter {
 public:
  explicit CChainFilter(uint32_t innerCount);
  // Stops and deletes the inner filters.
  ~CChainFilter() override;

  QVfiltErr Query(void* /*request*/) override { return QVFILT_NOT_SUPPORTED; }
  // Start / Stop every present inner filter in order; the first non-zero result (all are called).
  QVfiltErr Start() override;
  QVfiltErr Stop() override;
  QVfiltErr Pull(uint32_t pin, CMediaBuffer** buffer) override;

  void DeleteInner();
  // QVFILT_NO_MEMORY when the inner array is missing.
  QVfiltErr CheckInner() const { return m_inner == nullptr ? QVFILT_NO_MEMORY : QVFILT_OK; }

  uint32_t GetInnerCount() const { return m_innerCount; }
  CFilter* GetInner(uint32_t i) const { return m_inner != nullptr && i < m_innerCount ? m_inner[i] : nullptr; }

 protected:
  // Takes ownership of `filter` as inner filter i (deleting one already there).
  void SetInner(uint32_t i, CFilter* filter);
  void SetEntry(CFilter* filter) { m_entry = filter; }
  void SetExit(CFilter* filter) { m_exit = filter; }

 private:
  uint32_t m_innerCount;
  CFilter** m_inner;
  CFilter* m_entry = nullptr;
  CFilter* m_exit = nullptr;
};

}  // namespace engine
