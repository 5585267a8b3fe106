#include "engine/wave_renderer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/service_base.h"
#include "foundation/player_settings.h"
#include "platform/clock.h"

namespace engine {
namespace {

constexpr uint32_t kDefaultBufferMs = 2000;
constexpr uint32_t kSmallestMinimumChunk = 4096;
constexpr uint32_t kLongestChunkMs = 125;
// Counted in 64 bits: a decoded track of hours plays more than 4 GiB, and a 32-bit end or fade
// point would wrap back into the track.
constexpr uint64_t kUnlimitedToEnd = UINT64_MAX - 179;  // a + 178 stays below it
constexpr uint64_t kNoFadeOut = UINT64_MAX;
constexpr uint32_t kLateUnderrunWindowMs = 40000;
constexpr int kStatusPlaying = 2;
constexpr int kStatusRebuffering = 6;

uint32_t DownTo4(uint32_t value) { return value & ~3u; }

}  // namespace

CWaveRenderer::CWaveRenderer(CMediaObject* owner) : CSinkElement(owner) {
  m_device.reset(new (std::nothrow) CBufferedWaveOutDevice([this] { OnSpanReturned(); }));
}

CWaveRenderer::~CWaveRenderer() {
  Stop();
  Close();
}

uint32_t CWaveRenderer::Now() const { return platform::TickCountMs(); }

int CWaveRenderer::Open(const CMediaFormat& format, int headerCount) {
  if (!m_device) {
    m_device.reset(new (std::nothrow) CBufferedWaveOutDevice([this] { OnSpanReturned(); }));
    if (!m_device) return kErrDeviceCreateFailed;
  }
  m_device->SetListener(m_input);
  if (m_device->OpenFormat(format, headerCount + 2) != 0) {
    ReportError(kErrWaveOpenFailed);
    return kErrWaveOpenFailed;
  }
  int result = m_device->Pause();
  m_device->SetMeterEnabled(true);

  uint32_t bufferMs = kDefaultBufferMs;
  if (auto* node = dynamic_cast<CMediaNode*>(m_owner); node && node->GetOwner())
    if (CPlayerSettings* settings = node->GetOwner()->GetSettings())
      bufferMs = static_cast<uint32_t>(std::max(0, settings->GetBufferMs()));
  const uint32_t capacity = m_input ? static_cast<uint32_t>(m_input->GetCapacity()) : 0;

  platform::ScopedLock lock(m_lock);
  m_bytesPerSample = format.GetBytesPerSample();
  m_frameBytes = std::max<uint32_t>(1, format.GetBytesPerSample() * format.GetChannels());
  m_skipBytes = 0;
  m_primed = false;
  m_started = false;
  m_rebuffering = false;
  m_lastResume = 0;
  m_lateUnderrunReported = false;
  m_deviceFailed = false;
  m_threshold = m_device->MsToBytes(bufferMs);
  if (m_threshold + 2 * m_minimumChunk > capacity) {
    m_threshold = capacity > 2 * m_minimumChunk ? capacity - 2 * m_minimumChunk : 0;
    m_threshold = std::max(m_threshold, capacity / 2);
  }
  return result;
}

int CWaveRenderer::Prime() {
  if (!m_device || !m_input) return kErrNoDevice;
  int result;
  {
    platform::ScopedLock lock(m_lock);
    if (m_primed) return 0;
    m_deviceFailed = false;
    result = m_device->Pause();
    uint32_t capacity = static_cast<uint32_t>(m_input->GetCapacity());
    uint32_t n = static_cast<uint32_t>(std::max(m_device->GetHeaderCount() - 1, 2));
    m_minimumChunk = DownTo4(std::max((capacity + n / 2) / n, kSmallestMinimumChunk));
    m_maximumChunk = DownTo4(std::min((capacity + 3) / 4, m_device->MsToBytes(kLongestChunkMs)));
    if (m_minimumChunk > m_maximumChunk) m_minimumChunk = m_maximumChunk;

    m_skipBytes = m_skipTime ? m_device->MsToBytes(m_skipTime) : 0;
    m_bytesToEnd = m_playLength ? m_device->MsToBytes(m_playLength) : kUnlimitedToEnd;
    m_playedBytes = m_startTime > 0 ? m_device->MsToBytes(m_startTime) : 0;
    m_fadeInLength = m_fades.fadeInMs > 0 ? m_device->MsToBytes(m_fades.fadeInMs) : 0;
    // A fade-out ends at the play length: without one the end is not known here.
    if (m_fades.fadeOutMs > 0 && m_playLength) {
      m_fadeOutLength = m_device->MsToBytes(m_fades.fadeOutMs);
      m_fadeOutEnd = m_bytesToEnd + m_playedBytes;
      m_fadeOutStart = m_fadeOutEnd - m_fadeOutLength;
    } else {
      m_fadeOutLength = 0;
      m_fadeOutStart = kNoFadeOut;
      m_fadeOutEnd = kNoFadeOut;
    }
    // Marked before the first pump: the pump only runs on a primed renderer, and data that
    // arrives on another thread meanwhile is folded into this pump.
    m_primed = true;
    // An input that was drained before the renderer was primed (a producer that ended on the
    // priming thread) was told to the owner before anything played: the start tells it again.
    m_drainHeld = m_input->IsDrained();
  }
  Pump();
  return result;
}

int CWaveRenderer::Start() {
  if (!m_device) return kErrNoDevice;
  {
    platform::ScopedLock lock(m_lock);
    m_rebuffering = false;
    m_lastResume = 0;
    m_lateUnderrunReported = false;
  }
  if (!m_primed) Prime();
  int result;
  bool drained = false;
  {
    // The device starts and the renderer counts as started in one step: a short input that
    // drains on the callback thread the moment the device runs is told there, not held for
    // this thread, where an owner that waits in its end report for Play to return would wait
    // for itself.
    platform::ScopedLock lock(m_lock);
    result = m_device->Restart();
    m_started = true;
    drained = std::exchange(m_drainHeld, false);
  }
  // The input drained before the start (nothing to play): playback ends as it starts, and the
  // end is told on this thread, after the lock, as every drain.
  if (drained) CSinkElement::OnDrained();
  return result;
}

void CWaveRenderer::OnDrained() {
  {
    platform::ScopedLock lock(m_lock);
    if (m_primed && !m_started) {
      m_drainHeld = true;
      return;
    }
  }
  CSinkElement::OnDrained();
}

int CWaveRenderer::Stop() {
  {
    // Waits for a running pump; a later one finds the renderer not primed and queues nothing.
    platform::ScopedLock lock(m_lock);
    m_primed = false;
    m_started = false;
    m_skipBytes = 0;
    m_drainHeld = false;
  }
  if (!m_device) return kErrNoDevice;
  // Outside the lock: the spans come back on the callback thread, whose release may pump.
  return m_device->Reset();
}

uint32_t CWaveRenderer::GetStartThreshold() const {
  platform::ScopedLock lock(m_lock);
  return m_threshold;
}

uint32_t CWaveRenderer::GetMinimumChunk() const {
  platform::ScopedLock lock(m_lock);
  return m_minimumChunk;
}

uint32_t CWaveRenderer::GetMaximumChunk() const {
  platform::ScopedLock lock(m_lock);
  return m_maximumChunk;
}

int CWaveRenderer::PauseOutput() { return m_device ? m_device->Pause() : kErrNoDevice; }

int CWaveRenderer::Close() {
  if (!m_device) return 0;
  int result = m_device->Close();
  m_device->SetListener(nullptr);
  return result == kWaveDeviceNotOpen ? 0 : result;
}

void CWaveRenderer::OnDataAvailable() {
  if (m_device && m_input && m_primed) Pump();
}

// On the callback thread: a free header may be all that the rest of the input waited for.
void CWaveRenderer::OnSpanReturned() {
  if (m_primed) Pump();
}

int CWaveRenderer::GetTimePosition() { return m_device ? static_cast<int>(m_device->GetPosition()) : 0; }

int CWaveRenderer::SetVolume(const int32_t* levels, int count) {
  return m_device ? m_device->SetVolume(levels, count) : kErrMissing;
}

int CWaveRenderer::GetVolume(int32_t* levels, int count) {
  return m_device ? m_device->GetVolume(levels, count) : kErrMissing;
}

int CWaveRenderer::GetLevels(int32_t* levels, int count) {
  if (!m_device) {
    if (count > 0) levels[0] = 0;
    if (count > 1) levels[1] = 0;
    return kErrMissing;
  }
  return m_device->GetLevels(levels, count);
}

void CWaveRenderer::SetFadeTimes(const CFadeTimes& fades) {
  platform::ScopedLock lock(m_lock);
  m_fades = fades;
}

// Runs the pump unless one is running already, in which case that one runs once more. This
// keeps two threads out of the pump without a lock that a listener call inside the ring
// buffer's lock could deadlock on.
void CWaveRenderer::Pump() {
  if (m_pumpRequests.fetch_add(1) != 0) return;
  int handled;
  do {
    handled = m_pumpRequests.load();
    Reports reports;
    {
      platform::ScopedLock lock(m_lock);
      if (m_primed) RunPump(reports);
    }
    Send(reports);
  } while (m_pumpRequests.fetch_sub(handled) != handled);
}

void CWaveRenderer::Send(const Reports& reports) {
  for (int i = 0; i < reports.statusCount; ++i) {
    ReportStatus(reports.statuses[i], 0);
    if (reports.statuses[i] == kStatusRebuffering && reports.lateUnderrun) ReportError(kErrRepeatedUnderrun);
  }
  if (reports.deviceFailed) {
    ReportError(kWaveDeviceCallFailed);
    // Nothing more will play: the owner ends playback as at the end of the data.
    OnDrained();
  }
}

bool CWaveRenderer::DeviceFailed(int result, Reports& reports) {
  if (result != kWaveDeviceCallFailed) return false;
  if (!std::exchange(m_deviceFailed, true)) reports.deviceFailed = true;
  return true;
}

void CWaveRenderer::CheckRebuffer(Reports& reports) {
  if (!m_started) return;
  int64_t capacity = static_cast<int64_t>(m_input->GetCapacity());
  int64_t queued = capacity - static_cast<int64_t>(m_input->GetReadable() + m_input->GetFree());
  bool endOfData = m_input->IsEndOfData();
  if (queued <= 0 && !endOfData) {
    if (m_rebuffering) return;  // already paused and reported
    if (DeviceFailed(PauseOutput(), reports)) return;
    m_rebuffering = true;
    reports.statuses[reports.statusCount++] = kStatusRebuffering;
    if (m_lastResume != 0 && !m_lateUnderrunReported &&
        static_cast<uint32_t>(Now() - m_lastResume) < kLateUnderrunWindowMs) {
      m_lateUnderrunReported = true;
      reports.lateUnderrun = true;
    }
  } else if (m_rebuffering &&
             (queued >= static_cast<int64_t>(m_threshold) || endOfData || m_input->GetContiguousWritable() == 0)) {
    // A full input ends the wait too: the threshold was fitted to the buffer with the smallest
    // chunk, so the bytes short of a larger chunk, or those the headers cannot take, may keep it
    // out of reach, and the producer waits for room that only playing makes.
    if (DeviceFailed(m_device->Restart(), reports)) return;
    m_rebuffering = false;
    m_lastResume = Now();
    if (m_lastResume == 0) m_lastResume = 1;  // 0 means no resume in this run
    reports.statuses[reports.statusCount++] = kStatusPlaying;
  }
}

void CWaveRenderer::RunPump(Reports& reports) {
  if (!m_device || !m_input || m_deviceFailed) return;
  CheckRebuffer(reports);
  if (m_deviceFailed) return;
  for (;;) {
    // Looked at afresh each round, the end mark first: the producer goes on writing meanwhile,
    // and a count taken before its last bytes came, read with the end mark set after them,
    // would pass a piece shorter than a frame as the stream's tail, which the device cannot
    // play.
    const bool ended = m_input->IsEndOfData();
    const uint32_t available = static_cast<uint32_t>(m_input->GetReadable());
    if (available < m_minimumChunk && !ended && uint64_t{available} + 178u < m_bytesToEnd) break;
    if (!m_device->HasFreeHeader()) break;
    uint32_t chunk = std::min(static_cast<uint32_t>(m_input->GetContiguousReadable()), m_maximumChunk);
    if (m_skipBytes) {
      chunk = std::min(chunk, m_skipBytes);
    } else if (uint32_t whole = chunk - chunk % m_frameBytes; whole != 0) {
      // The device plays whole frames: a span cut inside one would lose its tail and shift
      // every later byte.
      chunk = whole;
    } else if (available >= m_frameBytes) {
      chunk = m_frameBytes;  // the frame goes on past the wrap: the buffer hands a joined copy
    } else if (!ended) {
      break;  // the rest of the frame is still to come
    }
    if (chunk == 0) break;
    uint8_t* span = m_input->ReserveRead(chunk);
    if (!span) break;
    if (m_skipBytes) {
      m_skipBytes -= chunk;
      m_input->CommitRead(chunk);
    } else {
      ApplyFades(span, chunk);
      if (const int written = m_device->Write(span, static_cast<int>(chunk)); written != 0) {
        m_input->CancelRead();
        if (DeviceFailed(written, reports)) return;
        break;
      }
      m_bytesToEnd = chunk > m_bytesToEnd ? 0 : m_bytesToEnd - chunk;
    }
  }
  CheckRebuffer(reports);
}

void CWaveRenderer::ApplyFades(uint8_t* span, uint32_t length) {
  uint64_t p = m_playedBytes;
  m_playedBytes += length;
  if (m_bytesPerSample < 2) return;
  auto scale = [](uint8_t* at, uint64_t percent) {
    int16_t s;
    std::memcpy(&s, at, 2);
    s = static_cast<int16_t>(static_cast<int64_t>(s) * static_cast<int64_t>(percent) / 100);
    std::memcpy(at, &s, 2);
  };
  if (p < m_fadeInLength) {
    for (uint32_t i = 0; i + 1 < length && p + i < m_fadeInLength; i += 2)
      scale(span + i, (p + i) * 100 / m_fadeInLength);
  }
  if (m_fadeOutLength && p + length > m_fadeOutStart) {
    uint64_t from = std::max<uint64_t>(m_fadeOutStart, p);
    for (uint64_t at = from; at + 1 < p + length; at += 2) {
      uint64_t r = at < m_fadeOutEnd ? m_fadeOutEnd - at : 0;
      scale(span + (at - p), r * 100 / m_fadeOutLength);
    }
  }
}

}  // namespace engine
