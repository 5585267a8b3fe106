#include "app/engine/player_sliders.h"

#include "app/engine/player_engine.h"
#include "engine/media_node.h"

namespace app {

int CSeekSlider::OnLButtonDown(CPoint point) {
  if (!CFaceplateSlider::OnLButtonDown(point)) return 0;
  m_engine->SetSeeking(true);
  engine::CMediaNode* media = m_engine->GetMedia();
  if (media && media->IsPlaying()) media->Stop();
  return 1;
}

int CSeekSlider::OnLButtonUp(CPoint point) {
  CFaceplateSlider::OnLButtonUp(point);
  if (GetValue() >= GetMaximum()) {
    // The thumb goes back to the start without a seek. The press stopped the media where it
    // stood; the track now stands stopped at its start, as the thumb shows it, not silent under
    // a playing display.
    SetValue(GetMinimum(), true);
    m_engine->Stop();
    return 1;
  }
  if (engine::CMediaNode* media = m_engine->GetMedia()) {
    media->Seek(static_cast<uint32_t>(GetValue()) * 100);
    if (m_engine->IsSeeking()) {
      media->Play();
      m_engine->ShowPlaying();
    }
  }
  m_engine->SetSeeking(false);
  return 1;
}

int CSeekSlider::OnMouseMove(CPoint point) {
  CFaceplateSlider::OnMouseMove(point);
  m_engine->DrawTimeNow(GetValue() / 10);
  return 1;
}

int CVolumeSlider::OnMouseMove(CPoint point) {
  CFaceplateSlider::OnMouseMove(point);
  m_engine->SetVolumeLevel(GetValue());
  return 1;
}

int CTrackListScrollSlider::OnMouseMove(CPoint point) {
  CFaceplateSlider::OnMouseMove(point);
  m_engine->ScrollTrackList(GetValue());
  return 1;
}

}  // namespace app
