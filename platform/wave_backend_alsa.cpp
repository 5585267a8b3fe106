#include <alsa/asoundlib.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/write_failure_signals.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/thread_annotations.h"
#include "platform/wave_out_backend.h"

namespace platform {
namespace {

// The device's latency and period asked for.
constexpr unsigned kLatencyUs = 100000;
constexpr unsigned kPeriodUs = kLatencyUs / 4;
// How long an open and set-up of the device is waited for.
constexpr int64_t kOpenWaitMs = 5000;

// A device opened and set up for playing, or why it could not be.
struct OpenedDevice {
  snd_pcm_t* pcm = nullptr;
  WaveResult result = kWaveNoDriver;
  std::string error;
  bool canPause = false;
  size_t periodFrames = 0;  // 0: the stream's own slice
};

// An open on its own thread: the caller takes what it gave, or leaves it behind, and the thread
// then closes what it opens.
struct PendingOpen {
  platform::Mutex lock;
  bool finished GUARDED_BY(lock) = false;
  bool leftBehind GUARDED_BY(lock) = false;
  OpenedDevice device GUARDED_BY(lock);
};

// A device whose periods come in steps of its own (powers of two bytes) refuses the exact period
// that snd_pcm_set_params asks for: the nearest buffer and period it has serve.
int SetParamsNear(snd_pcm_t* pcm, snd_pcm_format_t sampleFormat, const WaveFormat& format) {
  snd_pcm_hw_params_t* hw = nullptr;
  int err = snd_pcm_hw_params_malloc(&hw);
  if (err < 0) return err;
  unsigned buffer = kLatencyUs, period = kPeriodUs;
  int dir = 0;
  if ((err = snd_pcm_hw_params_any(pcm, hw)) >= 0 && (err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) >= 0 &&
      (err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) >= 0 &&
      (err = snd_pcm_hw_params_set_format(pcm, hw, sampleFormat)) >= 0 &&
      (err = snd_pcm_hw_params_set_channels(pcm, hw, format.channels)) >= 0 &&
      (err = snd_pcm_hw_params_set_rate(pcm, hw, format.samplesPerSec, 0)) >= 0 &&
      (err = snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, &dir)) >= 0 &&
      (err = snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, &dir)) >= 0)
    err = snd_pcm_hw_params(pcm, hw);
  snd_pcm_hw_params_free(hw);
  return err;
}

// Start as soon as one period is queued, so that a sound shorter than the device's buffer is
// heard too; and learn whether the device can pause.
void ConfigureStart(OpenedDevice& device) {
  snd_pcm_t* pcm = device.pcm;
  snd_pcm_uframes_t bufferSize = 0, periodSize = 0;
  if (snd_pcm_get_params(pcm, &bufferSize, &periodSize) < 0) periodSize = 1;
  device.periodFrames = periodSize > 1 ? periodSize : 0;
  snd_pcm_sw_params_t* sw = nullptr;
  if (snd_pcm_sw_params_malloc(&sw) == 0) {
    if (snd_pcm_sw_params_current(pcm, sw) == 0 && snd_pcm_sw_params_set_start_threshold(pcm, sw, periodSize ? periodSize : 1) == 0)
      snd_pcm_sw_params(pcm, sw);
    snd_pcm_sw_params_free(sw);
  }
  snd_pcm_hw_params_t* hw = nullptr;
  if (snd_pcm_hw_params_malloc(&hw) == 0) {
    if (snd_pcm_hw_params_current(pcm, hw) == 0) device.canPause = snd_pcm_hw_params_can_pause(hw) == 1;
    snd_pcm_hw_params_free(hw);
  }
}

// Opens the device in non-blocking mode and sets it up for format.
OpenedDevice OpenDevice(const std::string& name, snd_pcm_format_t sampleFormat, const WaveFormat& format) {
  OpenedDevice device;
  int err = snd_pcm_open(&device.pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    device.pcm = nullptr;
    device.error = "cannot open ALSA device '" + name + "': " + snd_strerror(err);
    return device;
  }
  err = snd_pcm_set_params(device.pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.samplesPerSec, 1, kLatencyUs);
  if (err < 0) err = SetParamsNear(device.pcm, sampleFormat, format);
  if (err < 0) {
    device.error = "ALSA device '" + name + "' refuses " + std::to_string(format.samplesPerSec) + " Hz, " + std::to_string(format.channels) +
                   " channels: " + snd_strerror(err);
    snd_pcm_close(device.pcm);
    device.pcm = nullptr;
    device.result = kWaveBadFormat;
    return device;
  }
  ConfigureStart(device);
  device.result = kWaveOk;
  return device;
}

// Plays through an ALSA PCM in non-blocking mode, so that no call waits on a stalled device for
// longer than one poll; underruns and suspends are recovered.
class AlsaBackend : public WaveOutBackend {
 public:
  explicit AlsaBackend(std::string name) : m_name(std::move(name)) {}
  ~AlsaBackend() override { Close(); }

  WaveResult Open(const WaveFormat& format) override {
    snd_pcm_format_t sampleFormat;
    if (format.bitsPerSample == 8)
      sampleFormat = SND_PCM_FORMAT_U8;
    else if (format.bitsPerSample == 16)
      sampleFormat = SND_PCM_FORMAT_S16_LE;
    else {
      m_lastError = "unsupported sample size of " + std::to_string(format.bitsPerSample) + " bits";
      return kWaveBadFormat;
    }
    // A file plugin may write into a pipe whose reader goes away: the write fails, not the process.
    IgnoreBrokenPipes();
    // A plugin device connects to its sound server as it opens, and a file plugin opens its file
    // as it is set up: a server or a reader that does not answer would hold the caller (the
    // user-interface thread) for as long as the plugin waits, half a minute for PulseAudio's. The
    // device is opened and set up on a thread of its own and waited for at most kOpenWaitMs; a
    // device that comes later is closed by that thread.
    auto pending = std::make_shared<PendingOpen>();
    platform::Thread opener;
    const bool started = opener.Start([pending, name = m_name, sampleFormat, format] {
      OpenedDevice device = OpenDevice(name, sampleFormat, format);
      platform::MutexLock hold(pending->lock);
      if (pending->leftBehind) {
        if (device.pcm) snd_pcm_close(device.pcm);
        return;
      }
      pending->device = std::move(device);
      pending->finished = true;
    });
    if (!started) {
      m_lastError = "cannot start opening ALSA device '" + m_name + "'";
      return kWaveNoMemory;
    }
    const bool joined = opener.Join(kOpenWaitMs);
    platform::MutexLock hold(pending->lock);
    if (!joined && !pending->finished) {
      pending->leftBehind = true;
      opener.Detach();
      m_lastError = "ALSA device '" + m_name + "' did not answer within " + std::to_string(kOpenWaitMs / 1000) + " seconds";
      return kWaveNoDriver;
    }
    OpenedDevice& device = pending->device;
    if (device.result != kWaveOk) {
      m_lastError = device.error;
      return device.result;
    }
    m_pcm = std::exchange(device.pcm, nullptr);
    m_canPause = device.canPause;
    m_periodFrames = device.periodFrames;
    return kWaveOk;
  }

  long Play(const uint8_t* data, size_t frames) override {
    if (!m_pcm) return -1;
    // A recovery from an underrun (the writer was held up: a stopped or starved process) gets
    // one more write: a recovered device takes audio at once, and a write that takes nothing
    // counts towards the writer's stall limit.
    bool recovered = false;
    for (;;) {
      snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, data, frames);
      if (n >= 0) return static_cast<long>(n);
      if (n == -EAGAIN) return 0;
      if (recovered) return 0;
      recovered = true;
      int err = snd_pcm_recover(m_pcm, static_cast<int>(n), 1);
      if (err < 0) {
        m_lastError = "ALSA device '" + m_name + "' failed: " + snd_strerror(err);
        return -1;
      }
    }
  }

  void Pause() override {
    if (!m_pcm) return;
    if (m_canPause && snd_pcm_state(m_pcm) == SND_PCM_STATE_RUNNING && snd_pcm_pause(m_pcm, 1) == 0) return;
    // A device without pause (dmix, most plugins) is left to play what it holds, at most its
    // latency, and then runs dry: a drop would lose that much of the sound at every pause. It is
    // prepared again when playing resumes.
  }

  void Resume() override {
    if (!m_pcm) return;
    snd_pcm_state_t state = snd_pcm_state(m_pcm);
    if (state == SND_PCM_STATE_PAUSED)
      snd_pcm_pause(m_pcm, 0);
    else if (state == SND_PCM_STATE_SETUP || state == SND_PCM_STATE_XRUN)
      snd_pcm_prepare(m_pcm);
  }

  void Drop() override {
    if (!m_pcm) return;
    snd_pcm_drop(m_pcm);
    snd_pcm_prepare(m_pcm);
  }

  uint64_t Delay() override {
    if (!m_pcm) return 0;
    snd_pcm_sframes_t delay = 0;
    int err;
    {
      MutexLock calls(m_besideWaitLock);
      err = snd_pcm_delay(m_pcm, &delay);
    }
    if (err < 0 || delay < 0) return 0;
    return static_cast<uint64_t>(delay);
  }

  // The device wakes its writer once a period has room: a period at a time fills it.
  size_t PeriodFrames() const override { return m_periodFrames; }

  void Close() override {
    if (!m_pcm) return;
    snd_pcm_close(m_pcm);
    m_pcm = nullptr;
  }

  // Waits at most kRoomWaitMs for the device to have room. A Delay may be asked meanwhile: the
  // calls on the device made here and by Delay take m_besideWaitLock, since alsa-lib's own
  // locking of a device's calls can be turned off (LIBASOUND_THREAD_SAFE=0); the poll itself is
  // made without it. A plugin device (dmix, the sound servers' plugins, a converter) says what a
  // wake of its descriptors means only through snd_pcm_poll_descriptors_revents, which also takes
  // the wake back: descriptors polled without it stay ready, and the writer would spin a core for
  // the whole track. snd_pcm_wait would start its time again at each wake that brings no room,
  // and a device that keeps waking without taking audio would hold the stream (and every caller
  // of the device) for ever.
  void WaitForRoom() override {
    static constexpr int kRoomWaitMs = 100;
    std::vector<pollfd> descriptors;
    int count = 0;
    {
      MutexLock calls(m_besideWaitLock);
      const int wanted = snd_pcm_poll_descriptors_count(m_pcm);
      if (wanted <= 0) return;
      descriptors.resize(static_cast<size_t>(wanted));
      count = snd_pcm_poll_descriptors(m_pcm, descriptors.data(), static_cast<unsigned>(wanted));
    }
    if (count <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRoomWaitMs);
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return;
      const int ready = poll(descriptors.data(), static_cast<nfds_t>(count), static_cast<int>(left));
      if (ready == 0) return;
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      unsigned short events = 0;
      int err;
      {
        MutexLock calls(m_besideWaitLock);
        err = snd_pcm_poll_descriptors_revents(m_pcm, descriptors.data(), static_cast<unsigned>(count), &events);
      }
      if (err < 0) return;
      // Room, or a state the next write reports and recovers from.
      if (events & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) return;
    }
  }

 private:
  std::string m_name;
  snd_pcm_t* m_pcm = nullptr;
  bool m_canPause = false;
  size_t m_periodFrames = 0;
  // Serialises the device calls of WaitForRoom with those of Delay, the two that may meet.
  Mutex m_besideWaitLock;
};

}  // namespace

std::unique_ptr<WaveOutBackend> MakeAlsaBackend(const std::string& pcmName) {
  return std::make_unique<AlsaBackend>(pcmName);
}

}  // namespace platform
