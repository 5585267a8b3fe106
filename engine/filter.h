#pragma once
// The pull-model filter framework. A decoding graph is a set of filters whose numbered input pins
// read numbered output pins of other filters. The decoder stage pulls the last filter; each filter
// pulls its inputs, works on what it gets and hands a CMediaBuffer back.
//
// Pull contract, for every Pull (pin, buffer):
// - *buffer == nullptr on entry: the filter makes a buffer and hands over one reference, which the
//   caller releases.
// - *buffer set on entry: the filter fills that buffer up to its capacity and sets its length
//   (only filters that say so accept this; the others answer QVFILT_WRONG_STATE).
// - The last buffer of a stream carries the end-of-stream flag; it may be empty.
// - The result is QVFILT_OK or an error; on an error the caller releases whatever *buffer holds.
//
// Threads: filters have no locks. One thread (the decode thread) pulls a graph; Start, Stop and
// deletion happen on the thread that owns the graph while the decode thread is stopped.
#include <cstdint>

#include "engine/media_buffer.h"
#include "engine/qvfilt_err.h"

namespace engine {

class CFilterBase {
 public:
  CFilterBase() = default;
  // Subclasses whose Stop must run at destruction call it from their own destructor (a virtual
  // call from here would reach only this class's Stop).
  virtual ~CFilterBase();
  CFilterBase(const CFilterBase&) = delete;
  CFilterBase& operator=(const CFilterBase&) = delete;

  virtual QVfiltErr Query(void* /*request*/) { return QVFILT_NOT_SUPPORTED; }
  // Resets per-stream state.
  virtual QVfiltErr Start() { return QVFILT_OK; }
  virtual QVfiltErr Stop() {
    m_running = 0;
    return QVFILT_OK;
  }

  bool IsRunning() const { return m_running != 0; }
  // Attributes of the last buffer this filter handed out (see CFilter::KeepAttributes).
  const CMediaBuffer* GetKeptAttributes() const { return m_kept; }

 protected:
  CMediaBuffer* m_kept = nullptr;
  uint8_t m_running = 1;
};

class CFilter : public CFilterBase {
 public:
  CFilter() = default;
  ~CFilter() override;

  virtual QVfiltErr Pull(uint32_t pin, CMediaBuffer** buffer) = 0;

  // Input pin `index` now reads output `pin` of `filter`; the pin table grows to index + 1
  // entries first when needed.
  QVfiltErr Connect(uint32_t index, CFilter* filter, uint32_t pin);
  // Pulls whatever input `index` is connected to. QVFILT_WRONG_STATE for a pin that does not exist
  // or is not connected.
  QVfiltErr PullFromPin(uint32_t index, CMediaBuffer** buffer);
  // The one entry other code uses to pull a filter: Pull, then keep the result's attributes.
  QVfiltErr PullOutput(uint32_t pin, CMediaBuffer** buffer);
  QVfiltErr KeepAttributes(const CMediaBuffer* buffer);

  uint32_t GetPinCount() const { return m_pinCount; }
  CFilter* GetInputFilter(uint32_t index) const { return index < m_pinCount ? m_inputs[index] : nullptr; }
  uint32_t GetInputPin(uint32_t index) const { return index < m_pinCount ? m_inputPins[index] : 0; }

 protected:
  QVfiltErr GrowPins(uint32_t count);

 private:
  uint32_t m_pinCount = 0;
  CFilter** m_inputs = nullptr;
  uint32_t* m_inputPins = nullptr;
};

// Runs `body` (a callable returning QVfiltErr) and turns a thrown QVfiltErr into its result, the
// catch point every filter's pull has.
template <typename Body>
QVfiltErr CatchFilterErrors(Body&& body) {
  try {
    return body();
  } catch (QVfiltErr error) {
    return error;
  }
}

}  // namespace engine
