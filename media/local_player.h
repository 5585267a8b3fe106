#pragma once
// The lifecycle that every player of a local file shares (track files, WAV, MP3): a source
// element feeding a wave renderer, possibly through a decoder stage and ring buffers. The end of
// playback (the renderer's drain, on the wave callback thread) stops the chain without closing
// the device and tells the owner OnMediaStopped; the owner may Stop and Close the player from
// inside that report, so the rings and the decoder stage that the reporting thread is still
// inside are retired here, not freed, until a later call on another thread or the destructor.
// The owner's Stop after the end finds nothing playing, but still closes the device that the
// drain left open, so that a stopped player holds no sound card.
//
// Threads: the operations on the player's (user-interface) thread; the drain on the wave
// callback thread. The chain is stopped by one thread at a time, under the stop lock: a stop of
// the player's thread waits for a drain's stop under way, and a drain that finds the player's
// thread stopping the chain leaves the stop to it and reports that nothing ran to its end.
#include <memory>

#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "engine/wave_renderer.h"
#include "media/retired_parts.h"
#include "platform/critical_section.h"

namespace media {

class CLocalPlayer : public engine::CMediaNode {
 public:
  explicit CLocalPlayer(engine::CServiceBase* owner) : CMediaNode(owner) {}

  void OnElementStarted(engine::CMediaElement*) override {}
  void OnElementFinished(engine::CMediaElement*) override {}
  // The renderer's drain ends playback: the chain stops with the device left open (closing it
  // here would wait for the very thread this runs on) and the owner hears OnMediaStopped.
  void OnElementDrained(engine::CMediaElement* element) override;

  engine::CWaveRenderer* Renderer() const { return m_renderer.get(); }

 protected:
  // Stops every element; closeDevice also closes the output device (never on its callback
  // thread). Called with the stop lock held.
  virtual int StopChain(bool closeDevice) = 0;
  // Closes the output device and what only it reads (StopChainOnce calls it with the stop lock
  // held).
  virtual void CloseOutput() = 0;
  // StopChain under the stop lock; unless always, only when the chain is playing or prepared,
  // else kErrMissing, after CloseOutput when closeDevice is set.
  int StopChainOnce(bool closeDevice, bool always = false);
  // Drops every element and buffer after a failed open.
  virtual void Destroy() = 0;
  // Destroy, then the owner hears of code unless tell is false; returns code.
  int Fail(int code, bool tell = true);
  // Makes the renderer when missing; false when it cannot be made.
  bool MakeRenderer();
  // A buffer or decoder stage that Close takes out of the chain: freed now unless the calling
  // thread is inside it, else at the next Retire, FreeRetired or with the player.
  void Retire(std::unique_ptr<engine::CRingBuffer> buffer) { m_retired.Retire(std::move(buffer)); }
  void Retire(std::unique_ptr<engine::CDecoderStage> stage) { m_retired.Retire(std::move(stage)); }
  void FreeRetired() { m_retired.FreeIdle(); }

  std::unique_ptr<engine::CWaveRenderer> m_renderer;

 private:
  // Re-entrant: the owner may stop the player from inside the end report.
  platform::CriticalSection m_stopLock;
  CRetiredParts m_retired;
};

}  // namespace media
