#include "platform/wave_out.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"
#include "platform/wave_out_backend.h"

namespace platform {
namespace {

thread_local std::string t_openError;

// A device that takes nothing for this long while it should be playing has failed.
constexpr uint32_t kStallLimitMs = 3000;
// A device call answers within a few hundred milliseconds (its wait for room is bounded): a gap
// this long between two answers means the player itself was held up (stopped from a terminal, a
// starved machine), which says nothing of the device.
constexpr uint32_t kHeldUpMs = 1000;
// How often the last buffer's wait asks the device how much it still holds, and how long the
// device may hold it without playing any before the wait ends.
constexpr uint32_t kDrainLookMs = 20;
constexpr uint32_t kDrainIdleMs = 200;
// A converter in front of a card (a rate converter of ALSA's plug) keeps the part of a period it
// cannot pass on without more audio, and loses it when the card runs dry. Once the device holds
// no more than this many of its periods of the last buffer, and no buffer has come for as long
// as they take to play (a writer that is only a little behind, as at a stream's start, is not
// taken for its end), a period of silence behind them pushes them out; the owner's stop at the
// end drops the silence.
constexpr uint64_t kDrainPadWithinPeriods = 2;

std::unique_ptr<WaveOutBackend> MakeConfiguredBackend() {
  std::string device = ConfiguredAudioDevice();
  if (device == "null") return MakeNullBackend();
  if (device.rfind("wav:", 0) == 0) return MakeWavFileBackend(device.substr(4));
  if (device.rfind("alsa:", 0) == 0) return MakeAlsaBackend(device.substr(5));
  return nullptr;
}

// Scales interleaved PCM by the stream volume; 0xFFFF is unity.
void ApplyVolume(uint8_t* data, size_t bytes, uint16_t bits, uint16_t channels, uint32_t volume) {
  uint32_t left = volume & 0xFFFF, right = volume >> 16;
  if (left == 0xFFFF && right == 0xFFFF) return;
  auto gain = [&](size_t index) { return (channels >= 2 && index % channels == 1) ? right : left; };
  if (bits == 16) {
    size_t count = bytes / 2;
    for (size_t i = 0; i < count; ++i) {
      int16_t s;
      std::memcpy(&s, data + 2 * i, 2);
      s = static_cast<int16_t>((static_cast<int32_t>(s) * static_cast<int32_t>(gain(i))) / 0xFFFF);
      std::memcpy(data + 2 * i, &s, 2);
    }
  } else if (bits == 8) {
    for (size_t i = 0; i < bytes; ++i) {
      int32_t s = static_cast<int32_t>(data[i]) - 128;
      data[i] = static_cast<uint8_t>(128 + s * static_cast<int32_t>(gain(i)) / 0xFFFF);
    }
  }
}

}  // namespace

std::string ConfiguredAudioDevice() {
  const char* value = std::getenv("TAVORO_AUDIO");
  if (!value || !*value) return "alsa:default";
  return value;
}

struct WaveOut::Impl {
  WaveOut* self = nullptr;
  WaveFormat format;
  WaveMessageQueue* callback = nullptr;

  Mutex lock;
  ConditionVariable wake;
  std::deque<WaveHeader*> queue GUARDED_BY(lock);
  size_t offset GUARDED_BY(lock) = 0;          // bytes of the front buffer already handed to the backend
  uint64_t framesPlayed GUARDED_BY(lock) = 0;  // handed to the backend since the last reset
  // Silence handed to the device behind the last buffer, and not yet followed by a buffer.
  uint64_t framesPadded GUARDED_BY(lock) = 0;
  uint32_t lastWriteMs GUARDED_BY(lock) = 0;  // when a buffer last came
  uint64_t generation GUARDED_BY(lock) = 0;    // raised by Reset, so the playback thread drops a stale chunk
  uint32_t volume GUARDED_BY(lock) = 0xFFFFFFFFu;
  bool paused GUARDED_BY(lock) = false;
  bool stopping GUARDED_BY(lock) = false;
  bool failed GUARDED_BY(lock) = false;
  std::string error GUARDED_BY(lock);

  // Serialises the backend between the playback thread and callers; taken after `lock` when
  // both are needed.
  Mutex backendLock ACQUIRED_AFTER(lock);
  std::unique_ptr<WaveOutBackend> backend PT_GUARDED_BY(backendLock);
  std::thread player;

  void Post(WaveMessageType type, WaveHeader* header) {
    if (callback) callback->Post(WaveMessage{type, self, header});
  }

  // Marks every queued buffer done and posts it back, in order.
  void ReturnAll() REQUIRES(lock) {
    while (!queue.empty()) {
      WaveHeader* header = queue.front();
      queue.pop_front();
      header->flags = (header->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
      Post(WaveMessageType::Done, header);
    }
    offset = 0;
  }

  // The backend's own text for its last failure.
  std::string BackendError() EXCLUDES(backendLock) {
    MutexLock device(backendLock);
    return backend->LastError();
  }

  // Frames per Play: the device's period, else a short slice.
  size_t SliceFrames() EXCLUDES(backendLock) {
    size_t period;
    {
      MutexLock device(backendLock);
      period = backend->PeriodFrames();
    }
    if (period == 0) period = std::max<size_t>(format.samplesPerSec * WaveOutBackend::kSliceMs / 1000, 1);
    return period;
  }

  uint32_t RestMs() EXCLUDES(backendLock) {
    MutexLock device(backendLock);
    return backend->RestMs();
  }

  uint64_t HeldFrames() EXCLUDES(backendLock) {
    MutexLock device(backendLock);
    return backend->Delay();
  }

  // The frames of sound the device holds by its own count, less the silence behind the last
  // buffer. A sound server's count is an estimate that can run a few milliseconds short: the
  // sound counts as heard once the device holds no more than half the silence.
  uint64_t SoundHeld(uint64_t held) const REQUIRES(lock) {
    const uint64_t silence = framesPadded - framesPadded / 2;
    return held > silence ? held - silence : 0;
  }

  // Hands the device up to `frames` frames of silence; the frames it took.
  uint64_t PlaySilence(size_t frames) EXCLUDES(backendLock) {
    const size_t block = format.blockAlign ? format.blockAlign : 1;
    // 8-bit samples are unsigned, silent at their middle.
    const std::vector<uint8_t> silence(frames * block, format.bitsPerSample == 8 ? 0x80 : 0);
    MutexLock device(backendLock);
    const long taken = backend->Play(silence.data(), frames);
    return taken > 0 ? static_cast<uint64_t>(taken) : 0;
  }

  void Run() EXCLUDES(lock, backendLock) {
    std::vector<uint8_t> scratch;
    uint32_t lastProgress = TickCountMs();
    const size_t sliceFrames = SliceFrames();
    // While the last buffer waits to be heard: when the device last played some of it.
    uint32_t lastDrainProgress = TickCountMs();
    uint64_t lastHeld = 0;
    // Silence goes only to a device that plays in periods: one that takes whole buffers paces
    // itself and keeps nothing back.
    const bool mayPad = sliceFrames != WaveOutBackend::kWholeBuffer;
    bool padTried = false;  // for the last buffer now waited for
    const uint32_t padQuietMs =
        mayPad ? static_cast<uint32_t>(std::max<uint64_t>(kDrainPadWithinPeriods * sliceFrames * 1000 / std::max<uint32_t>(format.samplesPerSec, 1), 1)) : 0;
    // When the device last answered a write.
    uint32_t lastAnswer = TickCountMs();
    MutexLock guard(lock);
    for (;;) {
      bool waited = false;
      while (!stopping && (paused || failed || queue.empty())) {
        waited = true;
        wake.Wait(guard);
      }
      if (stopping) return;
      // A wait (a pause, an empty queue) is no stall of the device: its clocks start afresh.
      if (waited) lastProgress = lastDrainProgress = TickCountMs();
      // A device that paces by resting holds what it was handed until it has been heard; a
      // pause, reset or close ends the rest early and is looked at above.
      if (const uint32_t rest = RestMs(); rest > 0) {
        const uint64_t restGeneration = generation;
        const auto until = ConditionVariable::Clock::now() + std::chrono::milliseconds(rest);
        while (!stopping && !paused && generation == restGeneration && wake.WaitUntil(guard, until)) {
        }
        continue;
      }
      WaveHeader* header = queue.front();
      size_t block = format.blockAlign ? format.blockAlign : 1;
      size_t remaining = header->length - offset;
      size_t frames = std::min(remaining / block, sliceFrames);
      if (frames == 0) {  // played whole, or a tail shorter than one frame, which cannot be played
        // The last buffer comes back once the device has played what it holds: its owner ends
        // the stream when every buffer is back, and the drop that follows would cut the end of
        // the sound. A device that plays none of it for a while is not waited for.
        if (queue.size() == 1) {
          const uint64_t drainGeneration = generation;
          guard.Unlock();
          const uint64_t held = HeldFrames();
          guard.Lock();
          // A reset meanwhile gave the buffer back already; the queue is looked at afresh.
          if (generation != drainGeneration || queue.empty() || queue.front() != header) continue;
          if (held < lastHeld) lastDrainProgress = TickCountMs();
          lastHeld = held;
          // Once the device holds only the silence behind the buffer, its frames have been heard.
          const bool holdsSound = SoundHeld(held) > 0;
          const bool writerQuiet = static_cast<uint32_t>(TickCountMs() - lastWriteMs) >= padQuietMs;
          if (mayPad && holdsSound && !padTried && !paused && writerQuiet && held <= kDrainPadWithinPeriods * sliceFrames) {
            padTried = true;
            guard.Unlock();
            const uint64_t padded = PlaySilence(sliceFrames);
            guard.Lock();
            if (generation != drainGeneration) continue;
            framesPadded += padded;
            lastDrainProgress = TickCountMs();
            continue;
          }
          if (holdsSound && queue.size() == 1 && static_cast<uint32_t>(TickCountMs() - lastDrainProgress) <= kDrainIdleMs) {
            const uint64_t heldMs = SoundHeld(held) * 1000 / std::max<uint32_t>(format.samplesPerSec, 1);
            const auto until = ConditionVariable::Clock::now() + std::chrono::milliseconds(std::clamp<uint64_t>(heldMs, 1, kDrainLookMs));
            while (!stopping && !paused && generation == drainGeneration && queue.size() == 1 && wake.WaitUntil(guard, until)) {
            }
            continue;
          }
        }
        lastHeld = 0;
        padTried = false;
        queue.pop_front();
        offset = 0;
        header->flags = (header->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
        Post(WaveMessageType::Done, header);
        continue;
      }
      scratch.assign(header->data + offset, header->data + offset + frames * block);
      ApplyVolume(scratch.data(), scratch.size(), format.bitsPerSample, format.channels, volume);
      uint64_t startGeneration = generation;
      guard.Unlock();
      long taken;
      {
        MutexLock device(backendLock);
        taken = backend->Play(scratch.data(), frames);
      }
      guard.Lock();
      if (taken < 0) {
        failed = true;
        error = BackendError();
        ReturnAll();
        continue;
      }
      const uint32_t answered = TickCountMs();
      if (static_cast<uint32_t>(answered - lastAnswer) > kHeldUpMs) lastProgress = answered;
      lastAnswer = answered;
      if (taken == 0) {
        if (!paused && static_cast<uint32_t>(TickCountMs() - lastProgress) > kStallLimitMs) {
          failed = true;
          error = "the sound device stopped taking audio";
          ReturnAll();
        }
        continue;
      }
      lastProgress = lastDrainProgress = TickCountMs();
      if (generation != startGeneration) continue;  // reset meanwhile: the buffer is gone
      framesPlayed += static_cast<uint64_t>(taken);
      offset += static_cast<size_t>(taken) * block;
      // A header handed over whole is done once the device has rested over it (at the top).
    }
  }
};

WaveOut::WaveOut(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { m_impl->self = this; }

WaveOut::~WaveOut() {
  if (!m_impl) return;
  {
    MutexLock guard(m_impl->lock);
    m_impl->stopping = true;
  }
  m_impl->wake.NotifyAll();
  if (m_impl->player.joinable()) m_impl->player.join();
  MutexLock device(m_impl->backendLock);
  m_impl->backend->Close();
}

WaveResult WaveOut::Open(std::unique_ptr<WaveOut>& stream, const WaveFormat& format, WaveMessageQueue* callback) {
  stream.reset();
  t_openError.clear();
  if (format.formatTag != 1 || format.channels == 0 || format.samplesPerSec == 0 ||
      (format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
      format.blockAlign != format.channels * format.bitsPerSample / 8) {
    t_openError = "unsupported wave format";
    return kWaveBadFormat;
  }
  auto impl = std::make_unique<Impl>();
  impl->format = format;
  impl->callback = callback;
  {
    // Not shared with any other thread yet; held so that the analysis sees every use guarded.
    MutexLock guard(impl->lock);
    GetMapperVolume(impl->volume);
  }
  {
    MutexLock device(impl->backendLock);
    impl->backend = MakeConfiguredBackend();
    if (!impl->backend) {
      t_openError = "TAVORO_AUDIO names no known device: " + ConfiguredAudioDevice();
      return kWaveNoDriver;
    }
    WaveResult opened = impl->backend->Open(format);
    if (opened != kWaveOk) {
      t_openError = impl->backend->LastError();
      return opened;
    }
  }
  std::unique_ptr<WaveOut> created(new WaveOut(std::move(impl)));
  Impl* raw = created->m_impl.get();
  try {
    raw->player = std::thread([raw] { raw->Run(); });
  } catch (const std::system_error&) {
    t_openError = "cannot start the playback thread";
    return kWaveNoMemory;
  }
  raw->Post(WaveMessageType::Open, nullptr);
  stream = std::move(created);
  return kWaveOk;
}

WaveResult WaveOut::Prepare(WaveHeader* header) {
  if (!header) return kWaveInvalidParam;
  header->flags |= kWaveHeaderPrepared;
  return kWaveOk;
}

WaveResult WaveOut::Unprepare(WaveHeader* header) {
  if (!header) return kWaveInvalidParam;
  MutexLock guard(m_impl->lock);
  if (header->flags & kWaveHeaderInQueue) return kWaveStillPlaying;
  header->flags &= ~kWaveHeaderPrepared;
  return kWaveOk;
}

WaveResult WaveOut::Write(WaveHeader* header) {
  if (!header) return kWaveInvalidParam;
  if (!(header->flags & kWaveHeaderPrepared)) return kWaveUnprepared;
  {
    MutexLock guard(m_impl->lock);
    if (header->flags & kWaveHeaderInQueue) return kWaveStillPlaying;
    if (m_impl->failed) return kWaveError;
    header->flags = (header->flags & ~kWaveHeaderDone) | kWaveHeaderInQueue;
    m_impl->queue.push_back(header);
    m_impl->lastWriteMs = TickCountMs();
    // Silence handed behind an earlier last buffer now lies before this one: the device's count
    // of what it holds takes it in as sound until it is heard.
    m_impl->framesPadded = 0;
  }
  // Every write wakes the playback thread: a wake it did not need costs it one turn, a wake it
  // missed would leave the buffer unplayed until the next write.
  m_impl->wake.NotifyAll();
  return kWaveOk;
}

WaveResult WaveOut::Pause() {
  {
    MutexLock guard(m_impl->lock);
    if (m_impl->failed) return kWaveError;
    m_impl->paused = true;
  }
  {
    MutexLock device(m_impl->backendLock);
    m_impl->backend->Pause();
  }
  m_impl->wake.NotifyAll();  // ends a rest over a buffer that now waits for the restart
  return kWaveOk;
}

WaveResult WaveOut::Restart() {
  {
    MutexLock guard(m_impl->lock);
    if (m_impl->failed) return kWaveError;
    if (!m_impl->paused) return kWaveOk;
    m_impl->paused = false;
    MutexLock device(m_impl->backendLock);
    m_impl->backend->Resume();
  }
  m_impl->wake.NotifyAll();
  return kWaveOk;
}

WaveResult WaveOut::Reset() {
  bool failed;
  {
    MutexLock guard(m_impl->lock);
    m_impl->generation++;
    m_impl->ReturnAll();
    m_impl->framesPlayed = 0;
    m_impl->framesPadded = 0;
    failed = m_impl->failed;
  }
  {
    MutexLock device(m_impl->backendLock);
    m_impl->backend->Drop();
  }
  m_impl->wake.NotifyAll();  // ends a rest over a buffer that is gone
  return failed ? kWaveError : kWaveOk;
}

WaveResult WaveOut::Close() {
  {
    MutexLock guard(m_impl->lock);
    if (!m_impl->queue.empty()) return kWaveStillPlaying;
    m_impl->stopping = true;
  }
  m_impl->wake.NotifyAll();
  if (m_impl->player.joinable()) m_impl->player.join();
  {
    MutexLock device(m_impl->backendLock);
    m_impl->backend->Close();
  }
  m_impl->Post(WaveMessageType::Close, nullptr);
  m_impl->callback = nullptr;
  return kWaveOk;
}

WaveResult WaveOut::GetPosition(WavePosition& position) {
  uint64_t played, padded;
  {
    MutexLock guard(m_impl->lock);
    played = m_impl->framesPlayed;
    padded = m_impl->framesPadded;
  }
  uint64_t delay;
  {
    MutexLock device(m_impl->backendLock);
    delay = m_impl->backend->Delay();
  }
  // The silence behind the last buffer is held before it is heard, and is no part of the sound.
  delay -= std::min(delay, padded);
  position.unit = WavePositionUnit::Samples;
  position.value = static_cast<uint32_t>(played > delay ? played - delay : 0);
  return kWaveOk;
}

WaveResult WaveOut::GetVolume(uint32_t& volume) {
  MutexLock guard(m_impl->lock);
  volume = m_impl->volume;
  return kWaveOk;
}

WaveResult WaveOut::SetVolume(uint32_t volume) {
  {
    MutexLock guard(m_impl->lock);
    m_impl->volume = volume;
  }
  // The stream plays on the device: its volume is the device's from now on.
  return SetMapperVolume(volume);
}

std::string WaveOut::LastError() const {
  {
    MutexLock guard(m_impl->lock);
    if (!m_impl->error.empty()) return m_impl->error;
  }
  return m_impl->BackendError();
}

std::string WaveOut::LastOpenError() { return t_openError; }

}  // namespace platform
