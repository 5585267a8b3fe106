#pragma once
// The sink that plays PCM from its input ring buffer through a wave-output device without
// copying it: spans of the ring buffer are faded in place and lent to the device, which
// releases each span when the sound card is done with it. The renderer starts the sound once
// enough data has gathered, pauses the device when the buffer runs dry (status 6) and resumes
// it when the buffer has refilled (status 2).
//
// Threads: the pump runs on the thread that commits data into the input buffer (the decode
// thread for coded audio, the device's callback thread for PCM read straight from a file), on
// the device's callback thread whenever it returns a span, and on the caller's thread in Prime; pumps never overlap: a pump asked for while another runs is
// folded into the running one. The device returns spans on its callback thread. Open, Prime,
// Start, Stop, PauseOutput, Close and the queries run on the media object's thread, also while
// a pump runs: the pump's state is guarded by the renderer's lock, which the pump holds while
// it works and the others take to change it. A decoding chain may give Start on its decode
// thread instead, under a lock of its own that its stop takes first, so that no Start overlaps
// or follows a Stop. After Stop returns no pump queues another span until the renderer is
// primed again. The pump reports status and errors to the owner after it has let go of the
// lock.
//
// A device that fails after the open (kWaveDeviceCallFailed from a write, a pause or a restart
// of the pump: a sound card unplugged, a full disk under a WAV file) takes nothing more. The pump
// then writes no more in this run, reports the code once and tells the owner the drain, so that
// the owner ends playback as at the end of the data: a producer waiting for room that only
// playing makes would otherwise wait for ever. Open and Prime begin a new run.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/sink_element.h"
#include "engine/wave_out_device.h"
#include "platform/critical_section.h"
#include "platform/thread_annotations.h"

namespace engine {

class CMediaFormat;

class CWaveRenderer : public CSinkElement {
 public:
  explicit CWaveRenderer(CMediaObject* owner);
  ~CWaveRenderer() override;

  // Opens the device with headerCount + 2 headers, paused, and sets the start threshold from
  // "Buffer MS". The device's pause result, kErrWaveOpenFailed (also reported) or
  // kErrDeviceCreateFailed.
  int Open(const CMediaFormat& format, int headerCount);
  // Sizes the chunks and fades and queues the first spans on the paused device.
  int Prime();
  int Prepare() override { return Prime(); }
  int Start() override;
  int Stop() override;
  int GetTimePosition() override;
  int Close() override;
  void OnDataAvailable() override;
  // The input ran dry. Once started, or when not primed, the owner hears it at once; between
  // Prime and Start nothing has played yet, so the drain is held and told when Start comes
  // (a primed renderer whose input never held a byte has reached its end as it starts).
  void OnDrained() override;
  int SetVolume(const int32_t* levels, int count) override;
  int GetVolume(int32_t* levels, int count) override;
  int GetLevels(int32_t* levels, int count) override;
  int PauseOutput() override;
  void SetFadeTimes(const CFadeTimes& fades) override;
  std::string GetDeviceFailure() const override { return m_device->LastErrorText(); }

  CBufferedWaveOutDevice* GetDevice() const { return m_device.get(); }
  uint32_t GetStartThreshold() const EXCLUDES(m_lock);
  uint32_t GetMinimumChunk() const EXCLUDES(m_lock);
  uint32_t GetMaximumChunk() const EXCLUDES(m_lock);

  static constexpr int kHeaderCountOfPlayers = 17;

 protected:
  // The millisecond clock; tests replace it.
  virtual uint32_t Now() const;

 private:
  // What a pump has to tell the owner once it has let go of the lock, in order.
  struct Reports {
    int statuses[4] = {};
    int statusCount = 0;
    bool lateUnderrun = false;
    bool deviceFailed = false;
  };

  void OnSpanReturned();
  void Pump() EXCLUDES(m_lock);
  void RunPump(Reports& reports) REQUIRES(m_lock);
  void CheckRebuffer(Reports& reports) REQUIRES(m_lock);
  // True when a device result of the pump says that the device failed after the open; the first
  // of a run is reported.
  bool DeviceFailed(int result, Reports& reports) REQUIRES(m_lock);
  void ApplyFades(uint8_t* span, uint32_t length) REQUIRES(m_lock);
  void Send(const Reports& reports);

  // Set at construction; the device lives as long as the renderer.
  std::unique_ptr<CBufferedWaveOutDevice> m_device;
  mutable platform::CriticalSection m_lock;
  // Set by Open, Prime and SetFadeTimes, read by the pump.
  uint32_t m_bytesPerSample GUARDED_BY(m_lock) = 2;
  uint32_t m_frameBytes GUARDED_BY(m_lock) = 4;  // one sample of every channel
  uint32_t m_minimumChunk GUARDED_BY(m_lock) = 4096;
  uint32_t m_maximumChunk GUARDED_BY(m_lock) = 8192;
  uint32_t m_threshold GUARDED_BY(m_lock) = 4096;
  CFadeTimes m_fades GUARDED_BY(m_lock);
  uint32_t m_fadeInLength GUARDED_BY(m_lock) = 0;
  uint32_t m_fadeOutLength GUARDED_BY(m_lock) = 0;
  uint64_t m_fadeOutStart GUARDED_BY(m_lock) = UINT64_MAX;
  uint64_t m_fadeOutEnd GUARDED_BY(m_lock) = UINT64_MAX;
  // Advanced by the pump, reset by Open, Prime, Start and Stop.
  uint32_t m_skipBytes GUARDED_BY(m_lock) = 0;
  uint64_t m_bytesToEnd GUARDED_BY(m_lock) = UINT64_MAX;
  uint64_t m_playedBytes GUARDED_BY(m_lock) = 0;
  bool m_rebuffering GUARDED_BY(m_lock) = false;
  bool m_lateUnderrunReported GUARDED_BY(m_lock) = false;
  uint32_t m_lastResume GUARDED_BY(m_lock) = 0;
  // The device failed in this run: the pump queues nothing more.
  bool m_deviceFailed GUARDED_BY(m_lock) = false;
  // A drain that came between Prime and Start; cleared by Stop.
  bool m_drainHeld GUARDED_BY(m_lock) = false;
  // Written under the lock; read without it by OnDataAvailable to skip a pointless pump.
  std::atomic<bool> m_primed{false};
  std::atomic<bool> m_started{false};
  std::atomic<int> m_pumpRequests{0};
};

}  // namespace engine
