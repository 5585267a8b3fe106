#pragma once
// When the renderer of a decoding chain starts: once playback has been asked for (Play, on the
// player's thread) and the decoder has written its start threshold (its run state, on the
// decode thread), by whichever of the two comes second. The state is one value under one lock,
// and the start runs with the lock held; Reset, which the chain calls before it stops anything,
// takes the lock too. So a start is either over before the stop begins or never happens, in
// whatever order the threads come, and however long the decoder's stop waits.
//
// Threads: Request and Reset on the player's thread (Reset also on the wave callback thread,
// when the end of playback stops the chain); DecoderCued on the decode thread.
#include "engine/wave_renderer.h"
#include "platform/critical_section.h"
#include "platform/thread_annotations.h"

namespace media {

class CRendererStartGate {
 public:
  // Playback is asked for. When the decoder is cued, starts the renderer now: true, with the
  // renderer's answer in *result. False while the start waits for the decoder.
  bool Request(engine::CWaveRenderer& renderer, int* result) EXCLUDES(m_lock);
  // The decoder is cued: starts the renderer when playback has been asked for.
  void DecoderCued(engine::CWaveRenderer* renderer) EXCLUDES(m_lock);
  // Forgets both sides; returns once a start under way on another thread has ended.
  void Reset() EXCLUDES(m_lock);

 private:
  enum class State { Idle, Requested, Cued, Started };

  // Re-entrant: a start that drains the renderer at once stops the chain from inside the start.
  platform::CriticalSection m_lock;
  State m_state GUARDED_BY(m_lock) = State::Idle;
};

}  // namespace media
