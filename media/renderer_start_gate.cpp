/*
 * Starts the renderer only once both Request and DecoderCued have happened, whichever comes
 * second, with the state and the start under one lock. Reset puts the gate back to Idle.
 */
#include "media/renderer_start_gate.h"

namespace media {

bool CRendererStartGate::Request(engine::CWaveRenderer& renderer, int* result) {
  platform::ScopedLock lock(m_lock);
  if (m_state == State::Idle || m_state == State::Requested) {
    m_state = State::Requested;
    return false;
  }
  m_state = State::Started;
  *result = renderer.Start();
  return true;
}

void CRendererStartGate::DecoderCued(engine::CWaveRenderer* renderer) {
  platform::ScopedLock lock(m_lock);
  if (m_state == State::Idle) {
    m_state = State::Cued;
    return;
  }
  // Already Cued or Started: a further cue starts nothing.
  if (m_state != State::Requested) return;
  m_state = State::Started;
  if (renderer) renderer->Start();
}

void CRendererStartGate::Reset() {
  platform::ScopedLock lock(m_lock);
  m_state = State::Idle;
}

}  // namespace media
