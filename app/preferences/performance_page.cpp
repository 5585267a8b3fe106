#include "app/preferences/performance_page.h"

#include "foundation/player_settings.h"
#include "resources/preferences_ids.h"

namespace app {

namespace {

// The buffer in milliseconds: the trackbar's ends (labelled "1" and "12" seconds), its ticks and
// its page.
constexpr int kShortestBufferMs = 1000;
constexpr int kLongestBufferMs = 12000;
constexpr int kBufferStepMs = 1000;

}  // namespace

CPerformancePage::CPerformancePage(CPlayerSettings* settings) : CPreferencePage(IDD_PERFORMANCE_PAGE), m_settings(settings) {}

const framework::MessageMap* CPerformancePage::GetMessageMap() const {
  static const framework::MessageMap map(CPreferencePage::StaticMap(), {});
  return &map;
}

bool CPerformancePage::OnInitDialog() {
  const bool result = CPreferencePage::OnInitDialog();
  m_buffer.Attach(GetDlgItem(IDC_BUFFER_SIZE));
  m_buffer.SetRange(kShortestBufferMs, kLongestBufferMs);
  m_buffer.SetTicFreq(kBufferStepMs);
  m_buffer.SetPageSize(kBufferStepMs);
  m_buffer.SetPos(m_settings->GetBufferMs());
  // Once, when the page is first shown: a choice made before the user looked at another page
  // and came back stays.
  const bool better = m_settings->GetPerformanceTradeoff() != 0;
  CheckDlgButton(IDC_BETTER_QUALITY, better ? 1 : 0);
  CheckDlgButton(IDC_BETTER_PERFORMANCE, better ? 0 : 1);
  return result;
}

void CPerformancePage::OnOK() {
  m_settings->SetBufferMs(m_buffer.GetPos());
  m_settings->SetPerformanceTradeoff(IsDlgButtonChecked(IDC_BETTER_PERFORMANCE) ? 0 : 1);
  CPreferencePage::OnOK();
}

}  // namespace app
