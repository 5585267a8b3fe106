#pragma once
// One wave-output stream with its own callback thread. Callers queue PCM spans they own; the
// device hands each span back through OnBufferDone on the callback thread once it has been
// played. The renderer's variant releases the span in its ring buffer at that moment.
//
// Threads: the renderer's pump calls Write and HasFreeHeader; the callback thread frees headers,
// measures the level and calls OnBufferDone; the user-interface thread calls Open, Close,
// GetPosition and the volume and level queries. A header belongs to the writer while its user
// value is 0 and to the stream and callback thread while it carries the device pointer; the
// header list and the stream themselves are guarded by the device's lock, so that Close can
// run while the pump writes (the write then finds the device closing, or closed).
//
// Reset, Close and the destructor may be called from inside OnBufferDone (a renderer whose
// owner stops or closes from a report that the returned buffer raised): there they do not wait
// for the callback thread, which is the caller; it ends when OnBufferDone returns, without
// touching the device again, and the next Open, Close or the destructor on another thread joins
// it. Elsewhere they wait for it at most 2 x kCloseWaitMs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/critical_section.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/thread_annotations.h"
#include "platform/wave_message_queue.h"
#include "platform/wave_out.h"

namespace engine {

class CMediaFormat;
class CRingBuffer;

// Results of the device, passed up unchanged by the renderer.
enum WaveDeviceResult : int {
  kWaveDeviceCallFailed = -1001,    // a stream call failed after the open
  kWaveDeviceOpenFailed = -1002,    // the callback thread or the stream could not be started
  kWaveDeviceCloseFailed = -1003,   // closing the stream failed
  kWaveDeviceNotOpen = -1004,       // not open, closing, or nothing to write
  kWaveDeviceNoHeader = -1005,      // no free header (or none could be allocated)
  kWaveDevicePrepareFailed = -1006  // preparing a header failed
};

// A text for a device result, for messages.
const char* WaveDeviceResultText(int result);

class CWaveOutDevice {
 public:
  CWaveOutDevice();
  virtual ~CWaveOutDevice();
  CWaveOutDevice(const CWaveOutDevice&) = delete;
  CWaveOutDevice& operator=(const CWaveOutDevice&) = delete;

  int Open(const platform::WaveFormat& format, int headerCount);
  int OpenFormat(const CMediaFormat& format, int headerCount);
  int Close();
  int Pause();
  int Restart();
  int Reset();
  int Write(const uint8_t* data, int length) EXCLUDES(m_lock);
  int HasFreeHeader() const EXCLUDES(m_lock);
  int GetHeaderCount() const EXCLUDES(m_lock);
  // Played time in ms since the stream was opened or reset.
  uint32_t GetPosition();
  uint32_t MsToBytes(uint32_t ms) const;
  int SetVolume(const int* levels, int count);
  int GetVolume(int* levels, int count);
  int GetLevels(int* levels, int count) const;
  void SetMeterEnabled(bool enabled) { m_meterEnabled = enabled; }
  bool IsOpen() const EXCLUDES(m_lock);

  // How long Close waits for queued spans to come back, and for the callback thread to end.
  static constexpr uint32_t kCloseWaitMs = 1000;

  // Why the last Open failed, or the stream's own account of its last failure.
  std::string LastErrorText() const;

 protected:
  // Called on the callback thread after a buffer came back; its header is already free.
  virtual void OnBufferDone(const uint8_t* data, uint32_t length);

 private:
  // What one callback thread shares with the device: its message queue, and the mark that the
  // device no longer waits for it (it must not touch the device after its current call).
  struct CallbackLink {
    platform::WaveMessageQueue queue;
    std::atomic<bool> retired{false};
  };

  void ProbeVolume();
  void RunCallbackThread(const std::shared_ptr<CallbackLink>& link);
  void MeasureLevel(const uint8_t* data, uint32_t length);
  void StopCallbackThread();
  void ApplyStoredVolume() REQUIRES(m_lock);
  void FreeHeader(const platform::WaveHeader* header) EXCLUDES(m_lock);
  void FreeHeaderLocked(size_t index) REQUIRES(m_lock);
  bool OnCallbackThread() const;
  // Waits up to kCloseWaitMs until every queued span has come back and its OnBufferDone has
  // returned (not on the callback thread): what that call set off (a release in the ring, the
  // producer's next read) is over when the wait ends.
  void WaitForHeaders() EXCLUDES(m_lock, m_returnLock);
  void CountQueuedSpan(int change) EXCLUDES(m_returnLock);

  // Set by Open and Close on the user-interface thread.
  std::shared_ptr<CallbackLink> m_link;
  platform::Thread m_callbackThread;
  // Guarded by m_lock: the pump writes while the user-interface thread may close.
  std::unique_ptr<platform::WaveOut> m_stream GUARDED_BY(m_lock);
  std::vector<platform::WaveHeader> m_headers GUARDED_BY(m_lock);
  std::unique_ptr<std::atomic<bool>[]> m_busy GUARDED_BY(m_lock);  // a header is the writer's while its flag is clear
  // Set by Open while no span is queued.
  uint16_t m_channels = 2;
  uint32_t m_sampleRate = 22050;
  uint16_t m_bytesPerSample = 2;
  std::string m_openError;

  uint32_t m_volume GUARDED_BY(m_lock) = 0;  // low word left, high word right
  std::atomic<int> m_peakLeft{0};
  std::atomic<int> m_peakRight{0};
  std::atomic<bool> m_meterEnabled{false};
  std::atomic<bool> m_closing{false};
  std::atomic<uint64_t> m_callbackThreadId{0};
  // A callback thread that stopped itself (Close from inside OnBufferDone), still to be joined.
  bool m_joinPending = false;
  mutable platform::CriticalSection m_lock;
  // Spans written and not yet through OnBufferDone; the waits of Reset and Close end at zero.
  platform::Mutex m_returnLock;
  platform::ConditionVariable m_spansReturned;
  int m_queuedSpans GUARDED_BY(m_returnLock) = 0;
};

// The renderer's device: a returned span is released in the listener ring buffer, then the
// renderer hears that a header is free again (given at construction, so the callback thread
// reads it without a lock). Without that call a renderer whose producer has ended would never
// queue what was left behind for want of a header.
class CBufferedWaveOutDevice : public CWaveOutDevice {
 public:
  explicit CBufferedWaveOutDevice(std::function<void()> onSpanReturned = {}) : m_onSpanReturned(std::move(onSpanReturned)) {}
  // Closes while this part still exists: the callback thread calls OnBufferDone until then.
  ~CBufferedWaveOutDevice() override { Close(); }
  void SetListener(CRingBuffer* buffer) { m_listener.store(buffer); }
  CRingBuffer* GetListener() const { return m_listener.load(); }

 protected:
  void OnBufferDone(const uint8_t* data, uint32_t length) override;

 private:
  std::atomic<CRingBuffer*> m_listener{nullptr};
  const std::function<void()> m_onSpanReturned;
};

}  // namespace engine
