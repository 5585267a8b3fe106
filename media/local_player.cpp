#include "media/local_player.h"

#include <new>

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
  const int wasPlaying = m_playing ? 1 : 0;
  if (wasPlaying) StopChain(false);
  if (m_owner) m_owner->OnMediaStopped(this, wasPlaying);
}

}  // namespace media
