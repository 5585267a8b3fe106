/*
 * Polls the engine's current media object on a timer and copies its figures into eleven fields.
 * Refresh gathers every value first, then compares each with m_shown and writes only the fields
 * that changed, counting ticks and writes. OnCancel stops the timer before calling the owner's
 * close callback.
 */
#include "app/dialogs/connection_stats_dlg.h"

#include <cstdio>
#include <utility>

#include "app/engine/player_engine.h"
#include "engine/media_node.h"
#include "net/server_track_player.h"
#include "net/stream_stats.h"
#include "resources/network_dialog_ids.h"

namespace app {

const std::array<platform::UINT, CConnectionStatsDlg::kFieldCount> CConnectionStatsDlg::kFieldIds = {
    IDC_STAT_PACKETS,         IDC_STAT_BYTES,          IDC_STAT_LOST,           IDC_STAT_GAP,
    IDC_STAT_RECOVERED,       IDC_STAT_FIRST_TIMESTAMP, IDC_STAT_LATEST_TIMESTAMP, IDC_STAT_FIRST_SEQUENCE,
    IDC_STAT_LATEST_SEQUENCE, IDC_STAT_LENGTH,         IDC_STAT_DURATION};

CConnectionStatsDlg::CConnectionStatsDlg(std::function<void()> close, CPlayerEngine* engine)
    : CDialog(IDD_CONNECTION_STATS, nullptr), m_close(std::move(close)), m_engine(engine) {
  m_shown.fill(-1);
}

const framework::MessageMap* CConnectionStatsDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<CConnectionStatsDlg>(platform::WM_TIMER, &CConnectionStatsDlg::OnTimer),
  });
  return &map;
}

bool CConnectionStatsDlg::Create(platform::UINT) {
  if (!CreateFromTemplate(nullptr)) return false;
  // m_timerSet records whether the timer exists, so OnCancel kills only a timer that was set.
  m_timerSet = SetTimer(kTimer, kTimerMs) != 0;
  return true;
}

platform::LRESULT CConnectionStatsDlg::OnTimer(platform::WPARAM id, platform::LPARAM) {
  if (id != kTimer) return 0;
  ++m_ticks;
  Refresh();
  return 0;
}

void CConnectionStatsDlg::Refresh() {
  // Values not read this tick count as 0.
  std::array<int64_t, kFieldCount> values{};
  engine::CMediaNode* media = m_engine ? m_engine->GetMedia() : nullptr;
  if (media) {
    // Indexes follow kFieldIds: 9 is the data length, 10 the duration, and 0 to 8 the stream
    // statistics.
    values[10] = media->GetDuration();
    values[9] = media->GetDataLength();
    CStreamStats stats;
    auto* player = dynamic_cast<CServerTrackPlayer*>(media);
    if (player && player->GetStreamStats(&stats) == 0) {
      const auto all = stats.Values();
      // The first nine; the rate is not shown here.
      for (size_t i = 0; i < 9; ++i) values[i] = all[i];
    }
  }
  for (size_t i = 0; i < values.size(); ++i) {
    // Unchanged fields are skipped, so a steady value costs no write and m_writes counts only real
    // changes.
    if (values[i] == m_shown[i]) continue;
    char text[16];
    // Only the low 32 bits are shown, read as signed: a value of 4294967295 prints as -1, and the
    // widest result fits the 16-character buffer.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<uint32_t>(values[i])));
    SetDlgItemText(kFieldIds[i], text);
    m_shown[i] = values[i];
    ++m_writes;
  }
}

void CConnectionStatsDlg::OnCancel() {
  if (m_timerSet) KillTimer(kTimer);
  m_timerSet = false;
  if (m_close) m_close();
}

}  // namespace app
