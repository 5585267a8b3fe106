#include "app/preferences/performance_page.h"

#include <cstdio>
#include <string>

#include "foundation/player_settings.h"
#include "resources/preferences_ids.h"

namespace app {

namespace {

// The buffer in milliseconds: the trackbar's ends (labelled "1" and "12" seconds), its ticks and
// arrow-key step (a second), and its page (Page Up, Page Down, a click beside the thumb).
constexpr int kShortestBufferMs = 1000;
constexpr int kLongestBufferMs = 12000;
constexpr int kBufferStepMs = 1000;
constexpr int kBufferPageMs = 3000;

// "1 Second", "2 Seconds", "2.5 Seconds": the length under the trackbar, to a tenth of a second.
// A drag leaves the thumb at any millisecond; 4,980 reads "5 Seconds", as the ticks do.
std::string SecondsText(int ms) {
  const int tenths = (ms + 50) / 100;
  if (tenths == 10) return "1 Second";
  char text[32];
  if (tenths % 10 == 0) std::snprintf(text, sizeof text, "%d Seconds", tenths / 10);
  else std::snprintf(text, sizeof text, "%d.%d Seconds", tenths / 10, tenths % 10);
  return text;
}

}  // namespace

CPerformancePage::CPerformancePage(CPlayerSettings* settings) : CPreferencePage(IDD_PERFORMANCE_PAGE), m_settings(settings) {}

const framework::MessageMap* CPerformancePage::GetMessageMap() const {
  static const framework::MessageMap map(CPreferencePage::StaticMap(), {
      framework::MapMessage<CPerformancePage>(platform::WM_HSCROLL, &CPerformancePage::OnHScroll),
  });
  return &map;
}

bool CPerformancePage::OnInitDialog() {
  const bool result = CPreferencePage::OnInitDialog();
  m_buffer.Attach(GetDlgItem(IDC_BUFFER_SIZE));
  m_buffer.SetRange(kShortestBufferMs, kLongestBufferMs);
  m_buffer.SetTicFreq(kBufferStepMs);
  m_buffer.SetLineSize(kBufferStepMs);
  m_buffer.SetPageSize(kBufferPageMs);
  m_buffer.SetPos(m_settings->GetBufferMs());
  ShowBufferLength();
  // Once, when the page is first shown: a choice made before the user looked at another page
  // and came back stays.
  const bool better = m_settings->GetPerformanceTradeoff() != 0;
  CheckDlgButton(IDC_BETTER_QUALITY, better ? 1 : 0);
  CheckDlgButton(IDC_BETTER_PERFORMANCE, better ? 0 : 1);
  return result;
}

platform::LRESULT CPerformancePage::OnHScroll(platform::WPARAM, platform::LPARAM) {
  ShowBufferLength();
  return 0;
}

void CPerformancePage::ShowBufferLength() { SetDlgItemText(IDC_BUFFER_SECONDS, SecondsText(m_buffer.GetPos())); }

void CPerformancePage::OnOK() {
  m_settings->SetBufferMs(m_buffer.GetPos());
  m_settings->SetPerformanceTradeoff(IsDlgButtonChecked(IDC_BETTER_PERFORMANCE) ? 0 : 1);
  CPreferencePage::OnOK();
}

}  // namespace app
