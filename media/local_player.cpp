#include "media/local_player.h"

#include <new>

#include "engine/engine_errors.h"
#include "engine/service_base.h"

namespace media {

int CLocalPlayer::Fail(int code, bool tell) {
  Destroy();
  if (m_owner && tell) m_owner->OnError(this, code);
  return code;
}

bool CLocalPlayer::MakeRenderer() {
  if (!m_renderer) m_renderer.reset(new (std::nothrow) engine::CWaveRenderer(this));
  return m_renderer != nullptr;
}

void CLocalPlayer::OnElementDrained(engine::CMediaElement* element) {
  if (element != m_output || !m_output) {
    CMediaNode::OnElementDrained(element);
    return;
  }
  // Only StopChainOnce holds the stop lock on another thread, and only the player's own thread
  // calls it (Stop, and so Seek and Close; a song file choice): a stop that ends this playback
  // itself. So a drain that finds the lock held leaves nothing unended and reports no finish,
  // as that stop asked. It must not wait: the stop waits, with the lock held, for the device to
  // hand back its buffers on the very thread this runs on.
  int wasPlaying = 0;
  if (m_stopLock.TryEnter()) {
    wasPlaying = TakePlaying() ? 1 : 0;
    if (wasPlaying) StopChain(false);
    m_stopLock.Leave();
  }
  // Told outside the lock: the owner may stop and close the player from inside the report.
  if (m_owner) m_owner->OnMediaStopped(this, wasPlaying);
}

int CLocalPlayer::StopChainOnce(bool closeDevice, bool always) {
  platform::ScopedLock lock(m_stopLock);
  if (!always && !IsPlaying() && !IsPrepared()) {
    // The end of playback stopped the chain with the device left open.
    if (closeDevice) CloseOutput();
    return engine::kErrMissing;
  }
  return StopChain(closeDevice);
}

}  // namespace media
