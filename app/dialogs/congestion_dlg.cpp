/*
 * Carries out the congestion dialog's choices on the media object and the owner's settings.
 * OnInitDialog starts the polling timer and greys the lower-rate and TCP buttons where they cannot
 * apply. Every button stops the timer, acts, then calls End, which leaves the closing to the
 * owner's callback. A changed setting is put back right after its one Reconnect.
 */
#include "app/dialogs/congestion_dlg.h"

#include <utility>

#include "engine/media_node.h"
#include "engine/service_base.h"
#include "foundation/player_settings.h"
#include "framework/list_tree_messages.h"
#include "net/server_track_player.h"
#include "net/stream_stats.h"
#include "resources/network_dialog_ids.h"

namespace app {

namespace {

constexpr int kLowestRate = 14;  // kbit/s: nothing lower to step to
constexpr int kProtocolUdp = 1;
constexpr int kProtocolTcp = 2;

}  // namespace

CCongestionDlg::CCongestionDlg(engine::CServiceBase* owner, engine::CMediaNode* media, std::function<void()> stop,
                               std::function<void()> end, framework::CWnd* parent)
    : CDialog(IDD_CONGESTION, parent), m_owner(owner), m_media(media), m_stop(std::move(stop)), m_end(std::move(end)) {}

CPlayerSettings* CCongestionDlg::Settings() const { return m_owner ? m_owner->GetSettings() : nullptr; }

const framework::MessageMap* CCongestionDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<CCongestionDlg>(platform::WM_TIMER, &CCongestionDlg::OnTimer),
      framework::MapCommand<CCongestionDlg>(IDC_KEEP_PLAYING, &CCongestionDlg::OnKeepPlaying),
      framework::MapCommand<CCongestionDlg>(IDC_STOP_PLAYBACK, &CCongestionDlg::OnStopPlayback),
      framework::MapCommand<CCongestionDlg>(IDC_LOWER_RATE, &CCongestionDlg::OnLowerStreamingRate),
      framework::MapCommand<CCongestionDlg>(IDC_SWITCH_TCP, &CCongestionDlg::OnSwitchToTcp),
  });
  return &map;
}

int CCongestionDlg::StreamRate() const {
  // Only a server track player reports stream statistics; other media, or a failed read, give 0.
  auto* player = dynamic_cast<CServerTrackPlayer*>(m_media);
  if (player == nullptr) return 0;
  CStreamStats stats;
  if (player->GetStreamStats(&stats) != 0) return 0;
  return static_cast<int>(stats.rateKbps);
}

bool CCongestionDlg::OnInitDialog() {
  SetTimer(kTimer, kTimerMs);
  CPlayerSettings* settings = Settings();
  if (m_media) {
    int rate = StreamRate();
    // An unknown rate falls back to the configured bandwidth; at 14 kbit/s or less there is no
    // lower rate to step to.
    if (rate < 1 && settings) rate = settings->GetStreamingBandwidth();
    if (rate <= kLowestRate)
      if (CWnd* lower = GetDlgItem(IDC_LOWER_RATE)) lower->EnableWindow(false);
    if (settings && settings->GetProtocol() == kProtocolTcp)
      if (CWnd* tcp = GetDlgItem(IDC_SWITCH_TCP)) tcp->EnableWindow(false);
  }
  return true;
}

platform::LRESULT CCongestionDlg::OnTimer(platform::WPARAM, platform::LPARAM) {
  // The timer closes the dialog once playback has stopped some other way; with no media object,
  // only a button closes it.
  if (m_media && !m_media->IsPlaying()) {
    KillTimer(kTimer);
    End();
  }
  return 0;
}

void CCongestionDlg::End() {
  if (m_end) m_end();
}

bool CCongestionDlg::PreTranslateKey(platform::UINT virtualKey, bool control, bool shift, bool alt) {
  if (virtualKey == framework::VK_ESCAPE && !control && !shift && !alt) {
    OnCancel();
    return true;
  }
  return framework::CDialog::PreTranslateKey(virtualKey, control, shift, alt);
}

void CCongestionDlg::OnKeepPlaying() {
  KillTimer(kTimer);
  End();
}

void CCongestionDlg::OnStopPlayback() {
  KillTimer(kTimer);
  if (m_media && m_stop) m_stop();
  End();
}

void CCongestionDlg::OnLowerStreamingRate() {
  KillTimer(kTimer);
  CPlayerSettings* settings = Settings();
  if (m_media && settings) {
    const int rate = StreamRate();
    const int saved = settings->GetStreamingBandwidth();
    // A known rate of 14 or more replaces the configured bandwidth, so the step down starts from
    // the stream's real rate: at 32 with 64 configured it steps from 32, while a rate of 0 steps
    // from 64. The saved bandwidth returns after Reconnect, so only this restart is slower.
    if (rate > kLowestRate - 1) settings->SetStreamingBandwidth(rate);
    settings->LowerStreamingRate();
    m_media->Reconnect();
    settings->SetStreamingBandwidth(saved);
  }
  End();
}

void CCongestionDlg::OnSwitchToTcp() {
  KillTimer(kTimer);
  CPlayerSettings* settings = Settings();
  if (m_media && settings) {
    settings->SetProtocol(kProtocolTcp);
    m_media->Reconnect();
    // UDP is set again after the reconnect, so TCP lasts only for this one restart.
    settings->SetProtocol(kProtocolUdp);
  }
  End();
}

}  // namespace app
