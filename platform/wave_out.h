#pragma once
// The wave-output model the engine's device class is written against: open a stream with a PCM
// format and a callback queue, prepare caller-owned buffers, write them to be played in order,
// and be told on the callback queue of every buffer the stream is done with. Pause, restart,
// reset, position and volume behave as the design's waveOut stream does.
//
// Backends, chosen by TAVORO_AUDIO: "alsa:NAME" (default "alsa:default"), "null" (consumes in
// real time, no sound), "wav:PATH" (writes what is played to a WAV file, as fast as it comes).
//
// Threads: any thread may call the stream's operations; the stream's own playback thread hands
// buffers to the backend and posts WOM_DONE messages. A buffer belongs to the stream from Write
// until its WOM_DONE message has been posted. Only the playback thread tells the device to pause,
// restart, drop what it holds or close, calls that a device which stopped answering (a sound
// server that was stopped) can hold without end: Pause, Restart, Reset, Close and GetPosition wait
// for it at most half a second, and not at all while it is held up in the device for longer.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/wave_message_queue.h"

namespace platform {

struct WaveFormat {
  uint16_t formatTag = 1;  // 1: PCM, the only tag the stream accepts
  uint16_t channels = 2;
  uint32_t samplesPerSec = 44100;
  uint32_t avgBytesPerSec = 176400;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
};

enum WaveHeaderFlags : uint32_t {
  kWaveHeaderPrepared = 1,
  kWaveHeaderDone = 2,
  kWaveHeaderInQueue = 4,
};

struct WaveHeader {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  uintptr_t user = 0;  // free for the caller
  uint32_t flags = 0;  // WaveHeaderFlags, kept by the stream
};

// Results, with the values of the multimedia system so callers can show them.
enum WaveResult : int {
  kWaveOk = 0,
  kWaveError = 1,          // MMSYSERR_ERROR: the device failed
  kWaveNotEnabled = 3,     // MMSYSERR_NOTENABLED
  kWaveInvalidHandle = 5,  // MMSYSERR_INVALHANDLE
  kWaveNoDriver = 6,       // MMSYSERR_NODRIVER: no such device
  kWaveNoMemory = 7,       // MMSYSERR_NOMEM
  kWaveInvalidParam = 11,  // MMSYSERR_INVALPARAM
  kWaveBadFormat = 32,     // WAVERR_BADFORMAT
  kWaveStillPlaying = 33,  // WAVERR_STILLPLAYING
  kWaveUnprepared = 34,    // WAVERR_UNPREPARED
};

enum class WavePositionUnit { Samples, Milliseconds, Bytes };

struct WavePosition {
  WavePositionUnit unit = WavePositionUnit::Samples;
  uint32_t value = 0;
};

class WaveOutBackend;

class WaveOut {
 public:
  // Opens a stream on the configured device. With a callback queue, WOM_OPEN is posted at once,
  // WOM_DONE for every finished buffer, and WOM_CLOSE when the stream closes.
  static WaveResult Open(std::unique_ptr<WaveOut>& stream, const WaveFormat& format, WaveMessageQueue* callback);
  ~WaveOut();

  WaveResult Prepare(WaveHeader* header);
  WaveResult Unprepare(WaveHeader* header);
  WaveResult Write(WaveHeader* header);
  WaveResult Pause();
  WaveResult Restart();
  // Stops playback, returns every queued buffer (done) and sets the position back to 0.
  WaveResult Reset();
  // Fails with kWaveStillPlaying while buffers are queued; after success the stream is unusable.
  WaveResult Close();
  WaveResult GetPosition(WavePosition& position);
  // Volume: low word left, high word right, 0 to 0xFFFF each. Setting a stream's volume sets
  // the device's (below) too.
  WaveResult GetVolume(uint32_t& volume);
  WaveResult SetVolume(uint32_t volume);

  // A human-readable account of the last failure of the device, for messages.
  std::string LastError() const;
  // Why the calling thread's last Open failed.
  static std::string LastOpenError();

  // The volume of the device itself: every stream opens at it. It is kept for the user in the
  // registry (HKEY_CURRENT_USER, kDeviceVolumeKey, value kDeviceVolumeValue), so the next start
  // of a program plays at the volume the last one left; full volume until one was set.
  // wave_device_volume.cpp.
  static WaveResult GetMapperVolume(uint32_t& volume);
  static WaveResult SetMapperVolume(uint32_t volume);
  static constexpr const char* kDeviceVolumeKey = "Software\\Tavoro\\Wave Output";
  static constexpr const char* kDeviceVolumeValue = "Volume";

  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;

 private:
  struct Impl;
  explicit WaveOut(std::shared_ptr<Impl> impl);
  void EndPlayback();
  std::shared_ptr<Impl> m_impl;
};

// The device TAVORO_AUDIO names: "alsa:NAME", "null" or "wav:PATH"; unset means "alsa:default".
std::string ConfiguredAudioDevice();

}  // namespace platform
