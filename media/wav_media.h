#pragma once
// CWavMedia: plays a WAV file: WAV reader, a ring of two seconds of audio, wave renderer at the
// file's own rate.
//
// Threads: the operations on the player's thread; the renderer's drain arrives on the wave
// callback thread.
#include <memory>
#include <string>

#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/wave_renderer.h"
#include "media/retired_parts.h"
#include "media/wav_reader.h"

namespace media {

class CWavMedia : public engine::CMediaNode {
 public:
  explicit CWavMedia(engine::CServiceBase* owner) : CMediaNode(owner) {}
  ~CWavMedia() override;

  // kErrInvalidFile or kErrFileOpenFailed (also told to the owner).
  int Open(const std::string& path) override;
  int Close() override;
  int Prepare() override;
  int Unprepare() override;
  int Play() override;
  int Stop() override;
  void OnElementRunState(engine::CMediaElement*) override {}
  void OnElementStarted(engine::CMediaElement*) override {}
  void OnElementFinished(engine::CMediaElement*) override {}
  // The renderer's drain ends playback and tells the owner OnMediaStopped.
  void OnElementDrained(engine::CMediaElement* element) override;

  CWavReader* Reader() const { return m_reader.get(); }
  engine::CWaveRenderer* Renderer() const { return m_renderer.get(); }
  engine::CRingBuffer* Ring() const { return m_ring.get(); }

 private:
  int Fail(int code);
  int StopChain(bool closeDevice);
  void Destroy();

  std::unique_ptr<CWavReader> m_reader;
  std::unique_ptr<engine::CWaveRenderer> m_renderer;
  std::unique_ptr<engine::CRingBuffer> m_ring;
  // A ring that Close, called from inside the report of its drain, cannot free yet.
  CRetiredParts m_retired;
};

}  // namespace media
