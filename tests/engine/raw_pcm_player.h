/*
 * Builds a playback chain for headerless PCM files the way the real players do, and an owner that
 * keeps a log of every report it receives. RawPcmPlayer::Open creates a RawPcmSource, a
 * CWaveRenderer and a CRingBuffer between them, connects both ends to the ring, then opens the
 * file and the renderer. Prepare, Play, Stop and Close drive the pieces in a fixed order, and
 * Close destroys the elements before the ring. RecordingService appends each report to a
 * mutex-guarded list and sets an event, so WaitForEvent can wake and count again.
 */
#pragma once
// Test doubles for playback: a source of headerless PCM files, a player built from it and the
// wave renderer the way the real players are, and an owner that records every report.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/file_source.h"
#include "engine/media_format.h"
#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/service_base.h"
#include "engine/wave_renderer.h"
#include "platform/event.h"

namespace engine::testing {

// 16-bit linear PCM of the given shape.
inline CMediaFormat Pcm16(uint32_t channels, uint32_t rate) {
  // Both the effective and the encoded rate take `rate`, and bytes per sample is fixed at 2 for
  // 16-bit samples.
  CMediaFormat f;
  f.SetEffectiveRate(rate);
  f.SetEncodedSampleRate(rate);
  f.SetChannels(channels);
  f.SetBytesPerSample(2);
  f.SetCodecType(kCodecLinearPcm);
  return f;
}

class RawPcmSource : public CFileSource {
 public:
  RawPcmSource(CMediaObject* owner, const CMediaFormat& format) : CFileSource(owner), m_format(format) {}
  // The whole file is data: offset 0, with the file's size read from m_path as the length. m_path
  // must therefore be set before the file is opened, which is why callers go through OpenPath.
  int ReadHeader() override {
    m_dataOffset = 0;
    m_dataLength = static_cast<uint32_t>(std::filesystem::file_size(m_path));
    m_songFileCount = 1;
    return 0;
  }
  // The path is stored first so that ReadHeader can find the file size.
  int OpenPath(const std::string& path) {
    m_path = path;
    return Open(path, 0);
  }
  // The device handed a played span back (the ring tells its producer).
  void OnSpaceAvailable() override {
    // The base handling runs before the event is set, so a test woken by spaceFreed sees the
    // source after it has reacted to the freed space.
    CFileSource::OnSpaceAvailable();
    spaceFreed.Set();
  }
  platform::Event spaceFreed{false, false};

  // The millisecond position becomes a byte offset from the stored format's sample size, rate and
  // channel count. That offset is then used as the source's start position.
  int SeekTo(uint32_t ms) override {
    return SetStartPosition(MillisecondsToBytes(ms, m_format.GetBytesPerSample(), m_format.GetSampleRate(),
                                                m_format.GetChannels()));
  }

 private:
  CMediaFormat m_format;
  std::string m_path;
};

// Owns the source, renderer and ring through unique_ptrs. It also publishes the source and
// renderer through the base's m_source and m_output, which Close clears before the objects are
// destroyed.
class RawPcmPlayer : public CMediaNode {
 public:
  RawPcmPlayer(CServiceBase* owner, const CMediaFormat& format, size_t ringBytes)
      : CMediaNode(owner), m_format(format), m_ringBytes(ringBytes) {}
  ~RawPcmPlayer() override { Close(); }

  // Close runs first, so opening again tears down any previous chain. If the file fails to open,
  // the renderer is not opened and its code is returned. The built elements stay in place until
  // the next Close.
  int Open(const std::string& path) override {
    Close();
    m_rawSource = std::make_unique<RawPcmSource>(this, m_format);
    m_renderer = std::make_unique<CWaveRenderer>(this);
    m_ring = std::make_unique<CRingBuffer>(m_ringBytes, m_rawSource.get(), m_renderer.get());
    m_rawSource->ConnectOutput(m_ring.get());
    m_renderer->ConnectInput(m_ring.get());
    m_source = m_rawSource.get();
    m_output = m_renderer.get();
    if (int r = m_rawSource->OpenPath(path)) return r;
    return m_renderer->Open(m_format, CWaveRenderer::kHeaderCountOfPlayers);
  }
  // Returns at once when already prepared. The renderer's start time is set from the position
  // offset before the source prepares. The node is marked prepared once the source has prepared,
  // and Prime's code is passed back.
  int Prepare() override {
    if (IsPrepared()) return 0;
    m_renderer->SetStartTime(GetPositionOffset());
    if (int r = m_rawSource->Prepare()) return r;
    int r = m_renderer->Prime();
    SetPrepared(true);
    return r;
  }
  // Plays through Prepare, so calling Play on an unprepared player prepares it first. Any failure
  // is returned before the player is marked as playing.
  int Play() override {
    if (int r = Prepare()) return r;
    MarkPlaying();
    return m_renderer->Start();
  }
  // The flags are cleared before the renderer check, so a player that was never opened still ends
  // up neither playing nor prepared. The renderer stops before the source, and the ring is then
  // reset to drop buffered bytes.
  int Stop() override {
    SetPlaying(false);
    SetPrepared(false);
    if (!m_renderer) return 0;
    m_renderer->Stop();
    m_rawSource->Stop();
    m_ring->Reset();
    return 0;
  }
  // Without a renderer there is nothing open, so a Close from the destructor after an explicit
  // Close does nothing.
  int Close() override {
    if (!m_renderer) return 0;
    Stop();
    m_renderer->Close();
    m_source = nullptr;
    m_output = nullptr;
    // Elements before the buffer they are connected to.
    m_renderer.reset();
    m_rawSource.reset();
    m_ring.reset();
    return 0;
  }
  CWaveRenderer* Renderer() { return m_renderer.get(); }
  RawPcmSource* Source() { return m_rawSource.get(); }
  CRingBuffer* Ring() { return m_ring.get(); }

 private:
  CMediaFormat m_format;
  size_t m_ringBytes;
  std::unique_ptr<RawPcmSource> m_rawSource;
  std::unique_ptr<CWaveRenderer> m_renderer;
  std::unique_ptr<CRingBuffer> m_ring;
};

// Records the reports of media objects; reports arrive on several threads.
class RecordingService : public CServiceBase {
 public:
  // Returns whatever pointer a test stored in `settings`; it is null by default.
  CPlayerSettings* GetSettings() override { return settings; }
  void OnMediaStarted(CMediaObject*) override { Add("started"); }
  void OnMediaPlaying(CMediaObject*) override { Add("playing"); }
  // The record is added before `stopped` is set, so a thread woken by the event finds the
  // "stopped" entry already in the list.
  void OnMediaStopped(CMediaObject*, int wasPlaying) override {
    Add("stopped " + std::to_string(wasPlaying));
    stopped.Set();
  }
  void OnMediaSourceDrained(CMediaObject*) override { Add("source drained"); }
  void OnError(CMediaObject*, int code) override { Add("error " + std::to_string(code)); }
  void OnStateChange(CMediaObject*, int status, int value) override {
    Add("state " + std::to_string(status) + " " + std::to_string(value));
  }
  void OnStatusText(CMediaObject*, const std::string& text, StatusKind) override { Add("text " + text); }

  // Returns a copy taken under the lock, so callers can read it while reports keep arriving.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
  }
  // How often `event` has been reported.
  size_t Count(const std::string& event) {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<size_t>(std::count(m_events.begin(), m_events.end(), event));
  }
  // Waits up to timeoutMs until `event` has been reported `count` times.
  bool WaitForEvent(const std::string& event, size_t count, int64_t timeoutMs = 5000) {
    // The deadline is fixed once, so repeated wakeups by unrelated events do not extend the total
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(m_lock);
        if (static_cast<size_t>(std::count(m_events.begin(), m_events.end(), event)) >= count) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // m_added is set by every Add. The loop counts again after each wakeup and gives up when no
      // time is left or the wait ends without a signal.
      if (left.count() <= 0 || m_added.Wait(left.count()) != platform::WaitResult::Signaled) return false;
    }
  }

  CPlayerSettings* settings = nullptr;
  platform::Event stopped{true, false};

 private:
  // The event is set after the lock is released, so a woken waiter can take the lock at once to
  // count.
  void Add(const std::string& event) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_events.push_back(event);
    }
    m_added.Set();
  }
  platform::Event m_added{false, false};
  std::mutex m_lock;
  std::vector<std::string> m_events;
};

}  // namespace engine::testing
