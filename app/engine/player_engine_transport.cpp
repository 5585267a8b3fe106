// The player engine: play, pause, stop and seek, the status text, the 100 ms clock and the link
// actions of the current track.
#include <cstring>

#include "app/desktop_open.h"
#include "app/engine/player_engine.h"

#include "app/downloads/download_manager.h"
#include "app/player_errors.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "app/program_web_address.h"
#include "app/test_trace.h"
#include "engine/media_kinds.h"
#include "engine/engine_errors.h"
#include "engine/media_node.h"
#include "foundation/player_settings.h"
#include "faceplate/faceplate_manager.h"
#include "faceplate/gdi_helpers.h"
#include "framework/dc.h"
#include "framework/message_box.h"
#include "framework/sys_colors.h"
#include "framework/wnd.h"
#include "media/song_list.h"
#include "net/server_wait.h"
#include "platform/clock.h"
#include "resources/resource.h"

namespace app {

namespace {

using engine::kSourceStream;
using engine::StatusKind;
constexpr int kBlinkTicks = 5;

// A deadline of the tick clock has passed (readings compared by unsigned subtraction).
bool Passed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) > 0; }

}  // namespace

bool CPlayerEngine::IsPlaying() const { return m_media && m_media->IsPlaying() && !m_media->IsPaused(); }
bool CPlayerEngine::IsPaused() const { return m_media && m_media->IsPaused(); }

int CPlayerEngine::Play() {
  RedrawFacePart(FacePart::kTop);
  if (!m_playbackEnabled) {
    // A recording holds the sound: the press lit the button, which goes back to what plays.
    UpdateTransportButtons();
    return 0;
  }
  if (!m_media) {
    UpdateTransportButtons();
    SetStatusText(m_readyText, StatusKind::kSettled);
    return kErrNoMedia;
  }
  int result = 0;
  if (m_media->IsPaused()) {
    result = m_media->Play();
    ForgetBookmark();
  } else if (!m_media->IsPlaying()) {
    result = m_media->Play();
  }
  if (result != 0) {
    UpdateTransportButtons();
    SetStatusText(m_readyText, StatusKind::kSettled);
    return result;
  }
  if (m_media->GetSourceKind() != kSourceStream) SetStatusText(m_playingText, StatusKind::kSettled);
  UpdateTransportButtons();
  ForgetBookmark();
  return result;
}

void CPlayerEngine::Pause() {
  if (!m_media) {
    // The press lit the button; with nothing to pause it goes back.
    UpdateTransportButtons();
    return;
  }
  if (m_media->IsPaused()) {
    SetStatusText(m_playingText, StatusKind::kSettled);
    ForgetBookmark();
    m_media->Play();
  } else if (m_media->IsPlaying()) {
    m_media->Pause();
    SetStatusText("Paused", StatusKind::kBusy);
    SaveBookmark();
  }
  UpdateTransportButtons();
}

void CPlayerEngine::Stop() {
  if (m_media) {
    m_media->Stop();
    m_media->Seek(0);
    ForgetBookmark();
    UpdatePosition();
  }
  UpdateTransportButtons();
  SetStatusText(m_readyText, StatusKind::kSettled);
}

void CPlayerEngine::SeekTo(uint32_t ms) {
  if (!m_media) return;
  m_media->Seek(ms);
  UpdatePosition();
}

int CPlayerEngine::OnSpaceKey(unsigned key) {
  if (key != 32 || !m_media) return 0;
  if (IsPlaying()) Stop();
  else Play();
  return 1;
}

void CPlayerEngine::SetPlaybackEnabled(int enabled) {
  m_playbackEnabled = enabled != 0;
  if (!m_playbackEnabled) Stop();
}

void CPlayerEngine::SetStatusText(const std::string& text, StatusKind kind) {
  m_statusText = text;
  m_blink = kind == StatusKind::kBusy;
  // Every start, stop, pause, wait and end of the media shows a status: the clock has work again.
  WakeClock();
  TraceForTests("status " + text);
  if (m_face && m_window && m_window->m_hWnd) {
    framework::CClientDC dc(m_window);
    DrawStatusText(&dc);
  }
}

void CPlayerEngine::ShowPlaying() { ShowTransport(true); }

void CPlayerEngine::ShowStopped() { ShowTransport(false); }

void CPlayerEngine::ShowTransport(bool playing) {
  if (m_face && m_face->play) {
    m_face->play->SetState(playing ? kStatePressed : kStateNormal);
    m_face->stop->SetState(playing ? kStateNormal : kStatePressed);
    m_face->pause->SetState(kStateNormal);
  }
  SetStatusText(playing ? m_playingText : m_readyText, StatusKind::kSettled);
}

void CPlayerEngine::UpdatePosition() {
  if (m_seeking) return;
  const uint32_t position = m_media ? m_media->GetPosition() : 0;
  const int second = static_cast<int>(position / 1000);
  if (second != m_lastSecond) {
    m_lastSecond = second;
    DrawTimeNow(second);
  }
  if (m_face && m_face->seek) m_face->seek->SetValue(static_cast<int>(position / 100), true);
}

void CPlayerEngine::OnMediaError(engine::CMediaObject* media, int code, const std::string& reason) {
  // Congestion and underruns hinder a stream without ending it; a cancelled open is no failure.
  const bool hinders = code == kErrCongestion || code == engine::kErrRepeatedUnderrun || code == kErrCancelled;
  const bool current = media && media == static_cast<engine::CMediaObject*>(m_media);
  if (current && !hinders) {
    m_mediaFailed = true;
    if (m_playList && m_currentIndex < m_playList->GetCount()) m_failedEntries.insert(m_currentIndex);
  }
  // A delivery service out of reach answers nothing: the player stops at once, as its wait for
  // the server would have stopped it later, so that the face does not claim to play and Play
  // connects again.
  if (current && code == kErrServiceUnavailable) Stop();
  if (m_host) m_host->ShowMediaError(media, code, reason);
  // In a list download the refused entry is given up and the list goes on with the next one.
  if (code == kErrInvalidVoucher && m_listDownload) RemoveEntryAndPlayNext();
}

void CPlayerEngine::OnMediaFinished(engine::CMediaObject* media) {
  // A report of an object that an open has replaced meanwhile moves nothing.
  if (!media || media != static_cast<engine::CMediaObject*>(m_media)) return;
  // The end was posted from the output thread; a Play since then (a seek and play, a space key)
  // has started the object again, and this report must not stop or step the new playback.
  if (m_media->IsPlaying()) return;
  TraceForTests("finished");
  NextTrack();
}

void CPlayerEngine::OnTimer() {
  if (m_firstTickPending) {
    m_firstTickPending = false;
    OfferPendingDownload();
  }
  if (!m_media || !m_window) {
    m_blinkCounter = 0;
    SetStatusIcon(0);
    return;
  }
  UpdateLevelMeter();
  const uint32_t now = platform::TickCountMs();
  if (!m_media->IsAwaitingReply()) {
    m_serverWaitDeadline = 0;
  } else if (m_serverWaitDeadline == 0) {
    m_serverWaitDeadline = now + net::ServerWaitMs();
  } else if (Passed(now, m_serverWaitDeadline)) {
    Stop();
    m_serverWaitDeadline = 0;
    if (m_media) m_media->SetAwaitingReply(0);
    if (TryAlternateProtocol() != 0) framework::AfxMessageBox(IDS_SERVER_TIMEOUT);
  }
  if (m_panelRestoreDeadline != 0 && Passed(now, m_panelRestoreDeadline)) {
    m_panelRestoreDeadline = 0;
    m_panel = m_savedPanel;
    UpdatePanelButtons();
    UpdatePanel();
  }
  if (m_seeking && !(m_face && m_face->capture)) {
    // A drag that ended without its release reaching the slider: play on.
    m_seeking = false;
    if (m_media) {
      m_media->Play();
      ShowPlaying();
    }
  }
  if (!m_media) return;
  const uint32_t position = m_media->GetPosition();
  const int second = static_cast<int>(position / 1000);
  if (second != m_lastSecond && !m_seeking) {
    m_lastSecond = second;
    DrawTimeNow(second);
  }
  if (m_blink) {
    if (++m_blinkCounter >= kBlinkTicks) {
      m_blinkCounter = 0;
      SetStatusIcon(m_face ? 1 - m_face->statusIcon : 0);
    }
  } else {
    m_blinkCounter = 0;
    SetStatusIcon(0);
  }
  if (m_media->IsPlaying() && !m_seeking && m_face && m_face->seek) m_face->seek->SetValue(static_cast<int>(position / 100), true);
}

bool CPlayerEngine::ClockCanSleep() const {
  if (m_firstTickPending || m_blink || m_seeking || m_serverWaitDeadline != 0 || m_panelRestoreDeadline != 0) return false;
  if (m_face && (m_face->statusIcon != 0 || m_face->meterHeights[0] != 0 || m_face->meterHeights[1] != 0)) return false;
  if (!m_media) return true;
  if (m_media->IsAwaitingReply() || (m_media->IsPlaying() && !m_media->IsPaused())) return false;
  // The time shows the position the last tick read; a stopped or paused one stays there.
  return static_cast<int>(m_media->GetPosition() / 1000) == m_lastSecond;
}

void CPlayerEngine::SetStatusIcon(int icon) {
  if (!m_face || m_face->statusIcon == icon) return;
  m_face->statusIcon = icon;
  if (!m_window || !m_window->m_hWnd || !m_face->statusIcons[icon]) return;
  int width = 0, height = 0;
  GetFaceSize(&width, &height);
  framework::CClientDC dc(m_window);
  const int top = height - m_face->geometry.stripHeight + 2;
  const framework::CSize size = m_face->statusIcons[icon]->GetSize();
  dc.FillSolidRect(framework::CRect{1, top, 1 + size.cx, top + size.cy}, framework::GetSysColor(framework::COLOR_BTNFACE));
  CBitmap* mask = m_face->statusMasks[icon].get();
  DrawBitmap(&dc, m_face->statusIcons[icon].get(), nullptr, 1, top, -1, -1, 0, 0, mask && mask->GetSize() == size ? mask : nullptr);
}

int CPlayerEngine::HasFreeDownload() const { return m_media && m_media->GetDownloadEntryCount() > 0 ? 1 : 0; }

void CPlayerEngine::OpenTextItem(int key) {
  const std::string address = TextItem(key);
  if (IsWebAddress(address)) OpenWithDesktop(address);
}

void CPlayerEngine::OpenPromo() {
  CPlayerSettings* settings = Settings();
  if (settings && settings->GetDemoMode()) {
    // The demonstration promotion page is a profile value the demo setup writes.
    return;
  }
  if (m_media) {
    OpenTextItem(kItemPromo);
    return;
  }
  std::string address = ProgramWebText(IDS_PROMO_ADDRESS);
  if (CFaceplateManager* manager = TheFaceplateManager()) {
    char text[260] = {};
    if (manager->LoadString(IDS_PROMO_ADDRESS, text, sizeof text, true) > 0) address.assign(text, strnlen(text, sizeof text));
  }
  if (IsWebAddress(address)) OpenWithDesktop(address);
}

void CPlayerEngine::OnFreeDownload() {
  CPlayerSettings* settings = Settings();
  if (settings && settings->GetDemoMode()) {
    Stop();
    if (m_host) m_host->ShowDemoProgress();
    Play();
    return;
  }
  if (!m_media) return;
  const int entries = m_media->GetDownloadEntryCount();
  if (entries <= 0) return;
  if (!m_downloadManager) m_downloadManager = std::make_unique<CDownloadManager>(GetDownloadHost());
  m_downloadManager->StartDownload(m_media, entries > 1 ? 1 : 0);
}

}  // namespace app
