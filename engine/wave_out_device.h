#pragma once
// One wave-output stream with its own callback thread. Callers queue PCM spans they own; the
// device hands each span back through OnBufferDone on the callback thread once it has been
// played. The renderer's variant releases the span in its ring buffer at that moment.
//
// Threads: the renderer's pump calls Write and HasFreeHeader; the callback thread frees headers,
// measures the level and calls OnBufferDone; the user-interface thread calls Open, Close,
// GetPosition and the volume and level queries. A header belongs to the writer while its user
// value is 0 and to the stream and callback thread while it carries the device pointer.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/critical_section.h"
#include "platform/thread.h"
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
  int Write(const uint8_t* data, int length);
  int HasFreeHeader() const;
  int GetHeaderCount() const { return static_cast<int>(m_headers.size()); }
  // Played time in ms since the stream was opened or reset.
  uint32_t GetPosition();
  uint32_t MsToBytes(uint32_t ms) const;
  int SetVolume(const int* levels, int count);
  int GetVolume(int* levels, int count);
  int GetLevels(int* levels, int count) const;
  void SetMeterEnabled(bool enabled) { m_meterEnabled = enabled; }
  bool IsOpen() const { return m_stream != nullptr; }

  // Why the last Open failed, or the stream's own account of its last failure.
  std::string LastErrorText() const;

 protected:
  // Called on the callback thread after a buffer came back; its header is already free.
  virtual void OnBufferDone(const uint8_t* data, uint32_t length);

 private:
  void ProbeVolume();
  void RunCallbackThread(platform::WaveMessageQueue* queue);
  void MeasureLevel(const uint8_t* data, uint32_t length);
  void StopCallbackThread();
  void ApplyStoredVolume();
  void FreeHeader(size_t index);
  bool HasBusyHeader() const;
  // Waits up to a second for every queued span to come back.
  void WaitForHeaders();

  // Set by Open and Close on the user-interface thread.
  std::unique_ptr<platform::WaveOut> m_stream;
  std::unique_ptr<platform::WaveMessageQueue> m_queue;
  platform::Thread m_callbackThread;
  std::vector<platform::WaveHeader> m_headers;
  std::unique_ptr<std::atomic<bool>[]> m_busy;  // a header is the writer's while its flag is clear
  uint16_t m_channels = 2;
  uint32_t m_sampleRate = 22050;
  uint16_t m_bytesPerSample = 2;
  std::string m_openError;

  uint32_t m_volume = 0;  // low word left, high word right
  std::atomic<int> m_peakLeft{0};
  std::atomic<int> m_peakRight{0};
  std::atomic<bool> m_meterEnabled{false};
  std::atomic<bool> m_closing{false};
  std::atomic<uint64_t> m_callbackThreadId{0};
  mutable platform::CriticalSection m_lock;  // around closing the stream and reading the position
};

// The renderer's device: a returned span is released in the listener ring buffer.
class CBufferedWaveOutDevice : public CWaveOutDevice {
 public:
  // Closes while this part still exists: the callback thread calls OnBufferDone until then.
  ~CBufferedWaveOutDevice() override { Close(); }
  void SetListener(CRingBuffer* buffer) { m_listener.store(buffer); }
  CRingBuffer* GetListener() const { return m_listener.load(); }

 protected:
  void OnBufferDone(const uint8_t* data, uint32_t length) override;

 private:
  std::atomic<CRingBuffer*> m_listener{nullptr};
};

}  // namespace engine
