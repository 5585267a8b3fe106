#include "engine/wave_out_device.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "platform/clock.h"
#include "platform/event.h"

namespace engine {
namespace {

constexpr uint32_t kMinimumProbedLevel = 0x1FFF;
constexpr uint32_t kFallbackVolume = 0x7FFF7FFF;

uint32_t LevelToVolume(int level) { return static_cast<uint32_t>(std::clamp(level, 0, 10000)) * 0xFFFFu / 10000u; }
int VolumeToLevel(uint32_t volume) { return static_cast<int>((volume & 0xFFFF) * 10000u / 0xFFFFu); }

}  // namespace

const char* WaveDeviceResultText(int result) {
  switch (result) {
    case 0: return "no error";
    case kWaveDeviceCallFailed: return "the sound device failed";
    case kWaveDeviceOpenFailed: return "the sound device could not be opened";
    case kWaveDeviceCloseFailed: return "the sound device could not be closed";
    case kWaveDeviceNotOpen: return "the sound device is not open";
    case kWaveDeviceNoHeader: return "the sound device has no free buffer";
    case kWaveDevicePrepareFailed: return "a buffer could not be prepared for the sound device";
    default: return "unknown sound device result";
  }
}

CWaveOutDevice::CWaveOutDevice() { ProbeVolume(); }

CWaveOutDevice::~CWaveOutDevice() {
  Close();
  StopCallbackThread();
}

// A new stream starts at the device's own volume, so reading that volume is what opening a
// probe stream would tell; no stream is opened just to look.
void CWaveOutDevice::ProbeVolume() {
  uint32_t volume = 0;
  platform::ScopedLock guard(m_lock);
  if (platform::WaveOut::GetMapperVolume(volume) != platform::kWaveOk) {
    m_volume = kFallbackVolume;
    return;
  }
  uint32_t left = std::max(volume & 0xFFFF, kMinimumProbedLevel);
  uint32_t right = std::max(volume >> 16, kMinimumProbedLevel);
  m_volume = left | (right << 16);
}

int CWaveOutDevice::Open(const platform::WaveFormat& format, int headerCount) {
  Close();
  StopCallbackThread();
  m_openError.clear();
  auto link = std::make_shared<CallbackLink>();
  // The thread holds the link itself: a thread the device stopped waiting for still has its
  // queue when it looks at it again.
  if (!m_callbackThread.Start([this, link] { RunCallbackThread(link); })) {
    m_openError = "cannot start the sound device's callback thread";
    return kWaveDeviceOpenFailed;
  }
  m_link = link;
  std::unique_ptr<platform::WaveOut> stream;
  if (platform::WaveOut::Open(stream, format, &link->queue) != platform::kWaveOk) {
    // The thread that waits for this stream's messages has nothing to wait for: end it.
    m_openError = platform::WaveOut::LastOpenError();
    link->queue.Shut();
    StopCallbackThread();
    return kWaveDeviceOpenFailed;
  }
  size_t count = static_cast<size_t>(std::max(headerCount, 2));
  m_channels = format.channels;
  m_sampleRate = format.samplesPerSec;
  m_bytesPerSample = static_cast<uint16_t>((format.bitsPerSample + 7) / 8);
  {
    platform::ScopedLock guard(m_lock);
    try {
      m_headers.assign(count, platform::WaveHeader{});
      m_busy = std::make_unique<std::atomic<bool>[]>(count);
    } catch (const std::bad_alloc&) {
      m_headers.clear();
      stream->Close();
      link->queue.Shut();
      StopCallbackThread();
      return kWaveDeviceNoHeader;
    }
    for (size_t i = 0; i < count; ++i) m_busy[i] = false;
    m_stream = std::move(stream);
    ApplyStoredVolume();
  }
  m_peakLeft = 0;
  m_peakRight = 0;
  return 0;
}

int CWaveOutDevice::OpenFormat(const CMediaFormat& media, int headerCount) {
  platform::WaveFormat format;
  format.formatTag = 1;
  format.channels = static_cast<uint16_t>(media.GetChannels());
  format.samplesPerSec = media.GetSampleRate();
  format.bitsPerSample = static_cast<uint16_t>(8 * media.GetBytesPerSample());
  format.blockAlign = static_cast<uint16_t>(media.GetBytesPerSample() * media.GetChannels());
  format.avgBytesPerSec = format.channels * format.samplesPerSec * media.GetBytesPerSample();
  return Open(format, headerCount);
}

bool CWaveOutDevice::IsOpen() const {
  platform::ScopedLock guard(m_lock);
  return m_stream != nullptr;
}

int CWaveOutDevice::GetHeaderCount() const {
  platform::ScopedLock guard(m_lock);
  return static_cast<int>(m_headers.size());
}

bool CWaveOutDevice::OnCallbackThread() const { return platform::CurrentThreadId() == m_callbackThreadId.load(); }

int CWaveOutDevice::Close() {
  bool open;
  {
    platform::ScopedLock guard(m_lock);
    open = m_stream != nullptr;
    if (open) {
      // From now on Write refuses; a Write already under way has finished, since it holds the
      // lock.
      m_closing = true;
      m_stream->Reset();
    }
  }
  if (!open) {
    // A callback thread that closed the device from inside itself is joined here.
    StopCallbackThread();
    return kWaveDeviceNotOpen;
  }
  WaitForHeaders();
  {
    platform::ScopedLock guard(m_lock);
    if (m_stream->Close() != platform::kWaveOk) {
      m_closing = false;
      return kWaveDeviceCloseFailed;
    }
  }
  // The stream posted its close message after every returned buffer: the callback thread
  // handles those, then ends.
  StopCallbackThread();
  {
    platform::ScopedLock guard(m_lock);
    m_stream.reset();
    m_headers.clear();
    m_busy.reset();
  }
  {
    // A span whose return the thread never got to is not waited for by the next stream.
    platform::MutexLock guard(m_returnLock);
    m_queuedSpans = 0;
  }
  m_closing = false;
  m_peakLeft = 0;
  m_peakRight = 0;
  return 0;
}

void CWaveOutDevice::StopCallbackThread() {
  std::shared_ptr<CallbackLink> link = std::move(m_link);
  if (!link && !m_joinPending) return;
  if (OnCallbackThread()) {
    // Called from inside OnBufferDone: the thread cannot wait for itself. It returns from
    // that call into its loop, sees the mark and ends without touching the device; the next
    // Open, Close or the destructor on another thread joins it, so that what it was still
    // inside (the renderer's ring buffer) is not freed under it.
    if (link) {
      link->retired = true;
      link->queue.Shut();
    }
    m_joinPending = true;
    return;
  }
  m_joinPending = false;
  if (m_callbackThread.Join(kCloseWaitMs)) {
    m_callbackThreadId = 0;
    return;
  }
  if (link) link->queue.Shut();
  if (m_callbackThread.Join(kCloseWaitMs)) {
    m_callbackThreadId = 0;
    return;
  }
  // Still inside an OnBufferDone that does not return: stop waiting, and let it end by
  // itself without touching the device again.
  if (link) link->retired = true;
  m_callbackThread.Detach();
}

int CWaveOutDevice::Pause() {
  platform::ScopedLock guard(m_lock);
  if (!m_stream) return kWaveDeviceNotOpen;
  m_peakLeft = 0;
  m_peakRight = 0;
  return m_stream->Pause() == platform::kWaveOk ? 0 : kWaveDeviceCallFailed;
}

int CWaveOutDevice::Restart() {
  platform::ScopedLock guard(m_lock);
  if (!m_stream) return kWaveDeviceNotOpen;
  return m_stream->Restart() == platform::kWaveOk ? 0 : kWaveDeviceCallFailed;
}

int CWaveOutDevice::Reset() {
  int result;
  {
    platform::ScopedLock guard(m_lock);
    if (!m_stream) return kWaveDeviceNotOpen;
    m_peakLeft = 0;
    m_peakRight = 0;
    result = m_stream->Reset() == platform::kWaveOk ? 0 : kWaveDeviceCallFailed;
  }
  // Every span is handed back before Reset returns, so that a caller that empties its buffer
  // next gets no late release.
  WaitForHeaders();
  return result;
}

void CWaveOutDevice::WaitForHeaders() {
  // The callback thread itself cannot wait for its own work.
  if (OnCallbackThread()) return;
  const auto deadline = platform::ConditionVariable::Clock::now() + std::chrono::milliseconds(kCloseWaitMs);
  platform::MutexLock guard(m_returnLock);
  while (m_queuedSpans > 0 && m_spansReturned.WaitUntil(guard, deadline)) {
  }
}

void CWaveOutDevice::CountQueuedSpan(int change) {
  platform::MutexLock guard(m_returnLock);
  m_queuedSpans = std::max(m_queuedSpans + change, 0);
  if (m_queuedSpans == 0) m_spansReturned.NotifyAll();
}

int CWaveOutDevice::Write(const uint8_t* data, int length) {
  platform::ScopedLock guard(m_lock);
  if (!m_stream || m_closing || length <= 0) return kWaveDeviceNotOpen;
  for (size_t i = 0; i < m_headers.size(); ++i) {
    if (m_busy[i].load(std::memory_order_acquire)) continue;
    platform::WaveHeader& header = m_headers[i];
    m_busy[i].store(true, std::memory_order_relaxed);
    header.user = reinterpret_cast<uintptr_t>(this);
    header.data = data;
    header.length = static_cast<uint32_t>(length);
    header.flags = 0;
    if (m_stream->Prepare(&header) != platform::kWaveOk) {
      FreeHeaderLocked(i);
      return kWaveDevicePrepareFailed;
    }
    // Counted before the stream has it: its return may come before Write returns.
    CountQueuedSpan(+1);
    if (m_stream->Write(&header) != platform::kWaveOk) {
      CountQueuedSpan(-1);
      m_stream->Unprepare(&header);
      FreeHeaderLocked(i);
      return kWaveDeviceCallFailed;
    }
    return 0;
  }
  return kWaveDeviceNoHeader;
}

void CWaveOutDevice::FreeHeader(const platform::WaveHeader* header) {
  platform::ScopedLock guard(m_lock);
  if (m_headers.empty() || header < m_headers.data() || header >= m_headers.data() + m_headers.size()) return;
  FreeHeaderLocked(static_cast<size_t>(header - m_headers.data()));
}

void CWaveOutDevice::FreeHeaderLocked(size_t index) {
  platform::WaveHeader& header = m_headers[index];
  header.user = 0;
  header.data = nullptr;
  header.length = 0;
  m_busy[index].store(false, std::memory_order_release);
}

int CWaveOutDevice::HasFreeHeader() const {
  platform::ScopedLock guard(m_lock);
  if (!m_stream) return 0;
  for (size_t i = 0; i < m_headers.size(); ++i)
    if (!m_busy[i].load(std::memory_order_acquire)) return 1;
  return 0;
}

uint32_t CWaveOutDevice::GetPosition() {
  platform::ScopedLock guard(m_lock);
  if (!m_stream || m_sampleRate == 0) return 0;
  platform::WavePosition position;
  if (m_stream->GetPosition(position) != platform::kWaveOk) return 0;
  uint64_t samples = position.value;
  switch (position.unit) {
    case platform::WavePositionUnit::Milliseconds:
      return position.value;
    case platform::WavePositionUnit::Bytes:
      samples = position.value / std::max<uint32_t>(1, m_channels) / std::max<uint32_t>(1, m_bytesPerSample);
      break;
    case platform::WavePositionUnit::Samples:
      break;
  }
  return static_cast<uint32_t>(samples * 1000 / m_sampleRate);
}

uint32_t CWaveOutDevice::MsToBytes(uint32_t ms) const {
  return MillisecondsToBytes(ms, m_bytesPerSample, m_sampleRate, m_channels);
}

void CWaveOutDevice::ApplyStoredVolume() {
  if (m_stream) m_stream->SetVolume(m_volume);
}

int CWaveOutDevice::SetVolume(const int* levels, int count) {
  platform::ScopedLock guard(m_lock);
  if (m_stream) m_stream->GetVolume(m_volume);
  if (count > 0 && levels[0] != -1) m_volume = (m_volume & 0xFFFF0000u) | LevelToVolume(levels[0]);
  if (count > 1 && levels[1] != -1) m_volume = (m_volume & 0x0000FFFFu) | (LevelToVolume(levels[1]) << 16);
  // Without a stream the level goes to the device itself, where the next stream opens at it.
  const platform::WaveResult set = m_stream ? m_stream->SetVolume(m_volume) : platform::WaveOut::SetMapperVolume(m_volume);
  return set == platform::kWaveOk ? 0 : kWaveDeviceCallFailed;
}

int CWaveOutDevice::GetVolume(int* levels, int count) {
  platform::ScopedLock guard(m_lock);
  if (m_stream) m_stream->GetVolume(m_volume);
  if (count > 0) levels[0] = VolumeToLevel(m_volume);
  if (count > 1) levels[1] = VolumeToLevel(m_volume >> 16);
  return 0;
}

int CWaveOutDevice::GetLevels(int* levels, int count) const {
  if (count > 0) levels[0] = m_peakLeft;
  if (count > 1) levels[1] = m_peakRight;
  return 0;
}

std::string CWaveOutDevice::LastErrorText() const {
  if (!m_openError.empty()) return m_openError;
  platform::ScopedLock guard(m_lock);
  return m_stream ? m_stream->LastError() : std::string();
}

void CWaveOutDevice::OnBufferDone(const uint8_t*, uint32_t) {}

void CWaveOutDevice::RunCallbackThread(const std::shared_ptr<CallbackLink>& link) {
  m_callbackThreadId = platform::CurrentThreadId();
  platform::WaveMessage message;
  while (link->queue.Get(message, platform::kInfinite)) {
    if (message.type == platform::WaveMessageType::Close) break;
    if (message.type != platform::WaveMessageType::Done || !message.header) continue;
    platform::WaveHeader* header = message.header;
    auto* device = reinterpret_cast<CWaveOutDevice*>(header->user);
    const uint8_t* data = header->data;
    uint32_t length = header->length;
    message.stream->Unprepare(header);
    FreeHeader(header);
    if (device) {
      device->MeasureLevel(data, length);
      device->OnBufferDone(data, length);
    }
    // The device was closed from inside that call, or gave up waiting: it may be gone.
    if (link->retired) return;
    if (device) device->CountQueuedSpan(-1);
  }
  // Thread ids are reused: a later thread with this id is not the callback thread.
  m_callbackThreadId = 0;
}

void CWaveOutDevice::MeasureLevel(const uint8_t* data, uint32_t length) {
  if (!m_meterEnabled || !data) return;
  uint32_t start = length <= 128 ? 0 : ((length - length / 4) & ~63u) & 0xFFFFFu;
  int left = 0, right = 0;
  if (m_bytesPerSample == 1) {
    for (uint32_t i = start; i + 1 < length; i += 2) {
      left = std::max(left, std::abs(static_cast<int>(data[i]) - 128));
      right = std::max(right, std::abs(static_cast<int>(data[i + 1]) - 128));
    }
    left <<= 8;
    right <<= 8;
  } else {
    for (uint32_t i = start; i + 3 < length; i += 4) {
      int16_t a, b;
      std::memcpy(&a, data + i, 2);
      std::memcpy(&b, data + i + 2, 2);
      left = std::max(left, std::abs(static_cast<int>(a)));
      right = std::max(right, std::abs(static_cast<int>(b)));
    }
  }
  if (m_channels == 1) left = right = std::max(left, right);
  m_peakLeft = left;
  m_peakRight = right;
}

void CBufferedWaveOutDevice::OnBufferDone(const uint8_t*, uint32_t length) {
  if (CRingBuffer* buffer = m_listener.load()) buffer->CommitRead(length);
  if (m_onSpanReturned) m_onSpanReturned();
}

}  // namespace engine
