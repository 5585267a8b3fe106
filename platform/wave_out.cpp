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
// How long a caller waits for the playback thread to carry out a pause, a restart, a drop or the
// close, and for the device to answer where it is. Only the playback thread tells the device to
// pause, drop or close, calls that a sound server which stopped answering can hold without end:
// a device that does not answer holds up the stream's own thread, never its caller. The longest
// call of a device that answers, a wait for room, lasts a tenth of a second.
constexpr uint32_t kDeviceAnswerMs = 500;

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
  using Clock = ConditionVariable::Clock;

  WaveOut* self = nullptr;
  WaveFormat format;

  Mutex lock;
  ConditionVariable wake;
  // The playback thread finished a call of the device, or ended.
  ConditionVariable answered;
  // Cleared once the stream is closed: a playback thread that outlives it posts nothing more.
  WaveMessageQueue* callback GUARDED_BY(lock) = nullptr;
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
  // What the playback thread has told the device: the last generation it dropped what it held
  // for, and whether it paused it. The thread carries out what callers asked for, in this order,
  // before it hands the device more.
  uint64_t droppedGeneration GUARDED_BY(lock) = 0;
  bool devicePaused GUARDED_BY(lock) = false;
  // While the playback thread is inside a call of the device: since when.
  bool inDeviceCall GUARDED_BY(lock) = false;
  Clock::time_point deviceCallStart GUARDED_BY(lock);
  // The playback thread has closed the device and ended.
  bool exited GUARDED_BY(lock) = false;
  // Frames the device held when a caller last asked, for a caller that cannot ask it now.
  uint64_t lastDelay GUARDED_BY(lock) = 0;

  // Serialises the backend between the playback thread and a caller asking where it is; never
  // waited for while `lock` is held.
  TimedMutex backendLock;
  std::unique_ptr<WaveOutBackend> backend PT_GUARDED_BY(backendLock);
  std::thread player;

  void Post(WaveMessageType type, WaveHeader* header) REQUIRES(lock) {
    if (callback) callback->Post(WaveMessage{type, self, header});
  }

  // Marks the start and the end of a call of the device by the playback thread, which makes the
  // call without `lock`; callers that wait for it see how long it has lasted.
  void BeginDeviceCall() REQUIRES(lock) {
    inDeviceCall = true;
    deviceCallStart = Clock::now();
  }
  void EndDeviceCall() REQUIRES(lock) {
    inDeviceCall = false;
    answered.NotifyAll();
  }

  // When a caller's wait for the device, begun at `start`, ends: kDeviceAnswerMs after it began,
  // or after the playback thread's call of the device under way began, whichever is first. A
  // thread held up inside the device for longer is waited for no more.
  Clock::time_point AnswerDeadline(Clock::time_point start) const REQUIRES(lock) {
    const Clock::time_point limit = start + std::chrono::milliseconds(kDeviceAnswerMs);
    return inDeviceCall ? std::min(limit, deviceCallStart + std::chrono::milliseconds(kDeviceAnswerMs)) : limit;
  }

  // What a caller waits for the playback thread to have done.
  enum class Awaited { Drop, Pause, Restart, End };
  bool Done(Awaited what, uint64_t dropGeneration) const REQUIRES(lock) {
    switch (what) {
      case Awaited::Drop: return droppedGeneration >= dropGeneration;
      case Awaited::Pause: return devicePaused || !paused;
      case Awaited::Restart: return !devicePaused || paused;
      case Awaited::End: return exited;
    }
    return true;
  }

  // Wakes the playback thread and waits until it has done `what`, bounded as AnswerDeadline
  // says; false when the wait ended first.
  bool AwaitDevice(MutexLock& guard, Awaited what, uint64_t dropGeneration = 0) REQUIRES(lock) {
    wake.NotifyAll();
    const Clock::time_point start = Clock::now();
    while (!Done(what, dropGeneration) && !exited)
      if (!answered.WaitUntil(guard, AnswerDeadline(start))) return Done(what, dropGeneration);
    return Done(what, dropGeneration);
  }

  // Requests that the playback thread has not carried out yet.
  bool DeviceRequested() const REQUIRES(lock) { return droppedGeneration != generation || devicePaused != paused; }

  // Tells the device what callers asked for: a drop of what it holds, else a pause or a restart.
  void TellDevice(bool drop, bool pause) EXCLUDES(backendLock) {
    TimedMutexLock device(backendLock);
    if (drop)
      backend->Drop();
    else if (pause)
      backend->Pause();
    else
      backend->Resume();
  }

  void CloseBackend() EXCLUDES(backendLock) {
    TimedMutexLock device(backendLock);
    backend->Close();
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

  // The backend's own text for its last failure; called on the playback thread.
  std::string BackendError() EXCLUDES(backendLock) {
    TimedMutexLock device(backendLock);
    return backend->LastError();
  }

  // Frames per Play: the device's period, else a short slice.
  size_t SliceFrames() EXCLUDES(backendLock) {
    size_t period;
    {
      TimedMutexLock device(backendLock);
      period = backend->PeriodFrames();
    }
    if (period == 0) period = std::max<size_t>(format.samplesPerSec * WaveOutBackend::kSliceMs / 1000, 1);
    return period;
  }

  uint32_t RestMs() EXCLUDES(backendLock) {
    TimedMutexLock device(backendLock);
    return backend->RestMs();
  }

  uint64_t HeldFrames() EXCLUDES(backendLock) {
    TimedMutexLock device(backendLock);
    return backend->Delay();
  }

  // The frames of sound the device holds by its own count, less the silence behind the last
  // buffer. A sound server's count is an estimate that can run a few milliseconds short: the
  // sound counts as heard once the device holds no more than half the silence.
  uint64_t SoundHeld(uint64_t held) const REQUIRES(lock) {
    const uint64_t silence = framesPadded - framesPadded / 2;
    return held > silence ? held - silence : 0;
  }

  // Hands the device up to `frames` frames of audio, after a wait for room when it has none;
  // the frames it took, or -1 when it failed.
  long PlayWithRoom(const uint8_t* data, size_t frames) EXCLUDES(backendLock) {
    WaveOutBackend* device;
    {
      TimedMutexLock hold(backendLock);
      const long taken = backend->Play(data, frames);
      if (taken != 0) return taken;
      device = backend.get();
    }
    // The wait holds no lock: a caller asking the position meanwhile is answered at once.
    device->WaitForRoom();
    TimedMutexLock hold(backendLock);
    return backend->Play(data, frames);
  }

  // Hands the device up to `frames` frames of silence; the frames it took.
  uint64_t PlaySilence(size_t frames) EXCLUDES(backendLock) {
    const size_t block = format.blockAlign ? format.blockAlign : 1;
    // 8-bit samples are unsigned, silent at their middle.
    const std::vector<uint8_t> silence(frames * block, format.bitsPerSample == 8 ? 0x80 : 0);
    const long taken = PlayWithRoom(silence.data(), frames);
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
    // The thread waited (a pause, an empty queue) since it last handed the device audio.
    bool waited = false;
    for (;;) {
      while (!stopping && !DeviceRequested() && (paused || failed || queue.empty())) {
        waited = true;
        wake.Wait(guard);
      }
      if (stopping) break;
      // What callers asked of the device comes before anything more is handed to it.
      if (DeviceRequested()) {
        const uint64_t dropFor = generation;
        const bool drop = droppedGeneration != dropFor;
        const bool pause = paused;
        BeginDeviceCall();
        guard.Unlock();
        TellDevice(drop, pause);
        guard.Lock();
        if (drop)
          droppedGeneration = dropFor;
        else
          devicePaused = pause;
        EndDeviceCall();
        continue;
      }
      // A wait (a pause, an empty queue) is no stall of the device: its clocks start afresh.
      if (waited) lastProgress = lastDrainProgress = TickCountMs();
      waited = false;
      // A device that paces by resting holds what it was handed until it has been heard; a
      // pause, reset or close ends the rest early and is looked at above.
      const uint64_t restGeneration = generation;
      BeginDeviceCall();
      guard.Unlock();
      const uint32_t rest = RestMs();
      guard.Lock();
      EndDeviceCall();
      // What came meanwhile (a reset, a pause, a close) is looked at afresh.
      if (generation != restGeneration || paused || failed || queue.empty() || DeviceRequested()) continue;
      if (rest > 0) {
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
          BeginDeviceCall();
          guard.Unlock();
          const uint64_t held = HeldFrames();
          guard.Lock();
          EndDeviceCall();
          // A reset meanwhile gave the buffer back already; the queue is looked at afresh.
          if (generation != drainGeneration || queue.empty() || queue.front() != header) continue;
          if (held < lastHeld) lastDrainProgress = TickCountMs();
          lastHeld = held;
          // Once the device holds only the silence behind the buffer, its frames have been heard.
          const bool holdsSound = SoundHeld(held) > 0;
          const bool writerQuiet = static_cast<uint32_t>(TickCountMs() - lastWriteMs) >= padQuietMs;
          if (mayPad && holdsSound && !padTried && !paused && writerQuiet && held <= kDrainPadWithinPeriods * sliceFrames) {
            padTried = true;
            BeginDeviceCall();
            guard.Unlock();
            const uint64_t padded = PlaySilence(sliceFrames);
            guard.Lock();
            EndDeviceCall();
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
      BeginDeviceCall();
      guard.Unlock();
      const long taken = PlayWithRoom(scratch.data(), frames);
      guard.Lock();
      EndDeviceCall();
      if (taken < 0) {
        failed = true;
        guard.Unlock();
        std::string failure = BackendError();
        guard.Lock();
        error = std::move(failure);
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
    // Stopped: the device is closed here, where a device that does not answer holds up only
    // this thread.
    BeginDeviceCall();
    guard.Unlock();
    CloseBackend();
    guard.Lock();
    exited = true;
    EndDeviceCall();
  }
};

WaveOut::WaveOut(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) { m_impl->self = this; }

// Ends the playback thread, which closes the device; a thread held up inside the device is left
// to end by itself once the device answers, and keeps what it uses.
void WaveOut::EndPlayback() {
  bool ended;
  {
    MutexLock guard(m_impl->lock);
    if (m_impl->stopping) return;  // closed already
    m_impl->stopping = true;
    m_impl->callback = nullptr;
    // A stream whose thread never started closes its device here.
    ended = !m_impl->player.joinable() || m_impl->AwaitDevice(guard, Impl::Awaited::End);
  }
  if (!m_impl->player.joinable()) {
    TimedMutexLock device(m_impl->backendLock);
    m_impl->backend->Close();
    return;
  }
  if (ended)
    m_impl->player.join();
  else
    m_impl->player.detach();
}

WaveOut::~WaveOut() {
  if (m_impl) EndPlayback();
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
  auto impl = std::make_shared<Impl>();
  impl->format = format;
  {
    // Not shared with any other thread yet; held so that the analysis sees every use guarded.
    MutexLock guard(impl->lock);
    impl->callback = callback;
    GetMapperVolume(impl->volume);
  }
  {
    TimedMutexLock device(impl->backendLock);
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
  std::unique_ptr<WaveOut> created(new WaveOut(impl));
  try {
    // The thread holds the stream's state too: a thread held up inside the device outlives the
    // stream's close.
    impl->player = std::thread([impl] { impl->Run(); });
  } catch (const std::system_error&) {
    t_openError = "cannot start the playback thread";
    return kWaveNoMemory;
  }
  {
    MutexLock guard(impl->lock);
    impl->Post(WaveMessageType::Open, nullptr);
  }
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

// The device is told by the playback thread; the caller waits for that at most as long as
// AnswerDeadline allows. A device that does not answer pauses, restarts or drops once it does.
WaveResult WaveOut::Pause() {
  MutexLock guard(m_impl->lock);
  if (m_impl->failed) return kWaveError;
  m_impl->paused = true;
  // The wake also ends a rest over a buffer that now waits for the restart.
  m_impl->AwaitDevice(guard, Impl::Awaited::Pause);
  return kWaveOk;
}

WaveResult WaveOut::Restart() {
  MutexLock guard(m_impl->lock);
  if (m_impl->failed) return kWaveError;
  if (!m_impl->paused) return kWaveOk;
  m_impl->paused = false;
  m_impl->AwaitDevice(guard, Impl::Awaited::Restart);
  return kWaveOk;
}

WaveResult WaveOut::Reset() {
  MutexLock guard(m_impl->lock);
  m_impl->generation++;
  m_impl->ReturnAll();
  m_impl->framesPlayed = 0;
  m_impl->framesPadded = 0;
  // The wake also ends a rest over a buffer that is gone.
  m_impl->AwaitDevice(guard, Impl::Awaited::Drop, m_impl->generation);
  return m_impl->failed ? kWaveError : kWaveOk;
}

WaveResult WaveOut::Close() {
  {
    MutexLock guard(m_impl->lock);
    if (!m_impl->queue.empty()) return kWaveStillPlaying;
    m_impl->Post(WaveMessageType::Close, nullptr);
  }
  EndPlayback();
  return kWaveOk;
}

WaveResult WaveOut::GetPosition(WavePosition& position) {
  uint64_t played, padded;
  Impl::Clock::time_point deadline;
  {
    MutexLock guard(m_impl->lock);
    played = m_impl->framesPlayed;
    padded = m_impl->framesPadded;
    deadline = m_impl->AnswerDeadline(Impl::Clock::now());
  }
  // A device held up in a call of the playback thread is not asked: what it held when it last
  // answered is where it still is.
  uint64_t delay;
  if (m_impl->backendLock.TryLockUntil(deadline)) {
    delay = m_impl->backend->Delay();
    m_impl->backendLock.Unlock();
    MutexLock guard(m_impl->lock);
    m_impl->lastDelay = delay;
  } else {
    MutexLock guard(m_impl->lock);
    delay = m_impl->lastDelay;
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
  // A device held up in a call has nothing newer to tell.
  if (!m_impl->backendLock.TryLockUntil(Impl::Clock::now())) return {};
  std::string text = m_impl->backend->LastError();
  m_impl->backendLock.Unlock();
  return text;
}

std::string WaveOut::LastOpenError() { return t_openError; }

}  // namespace platform
