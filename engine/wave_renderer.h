#pragma once
// The sink that plays PCM from its input ring buffer through a wave-output device without
// copying it: spans of the ring buffer are faded in place and lent to the device, which
// releases each span when the sound card is done with it. The renderer starts the sound once
// enough data has gathered, pauses the device when the buffer runs dry (status 6) and resumes
// it when the buffer has refilled (status 2).
//
// Threads: the pump runs on the thread that commits data into the input buffer (the decode
// thread for coded audio) and on the caller's thread in Prime; pumps never overlap: a pump
// asked for while another runs is folded into the running one. The device returns spans on its
// callback thread. Open, Start, Stop, Close and the queries run on the media object's thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/sink_element.h"
#include "engine/wave_out_device.h"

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
  int SetVolume(const int32_t* levels, int count) override;
  int GetVolume(int32_t* levels, int count) override;
  int GetLevels(int32_t* levels, int count) override;
  int PauseOutput() override;
  void SetFadeTimes(const CFadeTimes& fades) override;

  CBufferedWaveOutDevice* GetDevice() const { return m_device.get(); }
  uint32_t GetStartThreshold() const { return m_threshold; }
  uint32_t GetMinimumChunk() const { return m_minimumChunk; }
  uint32_t GetMaximumChunk() const { return m_maximumChunk; }

  static constexpr int kHeaderCountOfPlayers = 17;

 protected:
  // The millisecond clock; tests replace it.
  virtual uint32_t Now() const;

 private:
  void Pump();
  void RunPump();
  void CheckRebuffer();
  void ApplyFades(uint8_t* span, uint32_t length);

  // Set at construction; the device lives as long as the renderer.
  std::unique_ptr<CBufferedWaveOutDevice> m_device;
  // Set by Open and Prime on the media object's thread, read by the pump.
  uint32_t m_bytesPerSample = 2;
  uint32_t m_minimumChunk = 4096;
  uint32_t m_maximumChunk = 8192;
  uint32_t m_threshold = 4096;
  CFadeTimes m_fades;
  uint32_t m_fadeInLength = 0;
  uint32_t m_fadeOutLength = 0;
  uint32_t m_fadeOutStart = 0xFFFFFFFFu;
  uint32_t m_fadeOutEnd = 0xFFFFFFFFu;
  // Owned by the running pump.
  uint32_t m_skipBytes = 0;
  uint32_t m_bytesToEnd = 0xFFFFFFFFu;
  uint32_t m_playedBytes = 0;
  bool m_rebuffering = false;
  bool m_lateUnderrunReported = false;
  uint32_t m_lastResume = 0;
  // Read by the pump on the data thread, set by the media object's thread.
  std::atomic<bool> m_primed{false};
  std::atomic<bool> m_started{false};
  std::atomic<int> m_pumpRequests{0};
};

}  // namespace engine
