/*
 * Fills a read-only properties dialog from a track list. OnInitDialog copies the list's name,
 * path, file times, track count and total time into strings, and wraps the path to the width of
 * its field. DoDataExchange then moves those strings to the controls. The three formatting helpers
 * take plain values, so they work without a dialog.
 */
#include "organizer/window/track_list_properties_dlg.h"

#include <cstdio>

#include "framework/data_exchange.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"
#include "media/organizer_song_list.h"
#include "platform/ansi_text.h"
#include "resources/organizer_dialog_ids.h"

namespace organizer {

namespace {

// Bytes of the list's name shown, cut at a whole character.
constexpr size_t kShownNameMax = 40;

}  // namespace

// Hour 0 stays "00" AM, 12 is "12" PM and 13 becomes "01" PM; only the hour is adjusted, and the
// other fields print as given.
std::string FormatListFileTime(const platform::LocalDateTime& time) {
  int hour = time.hour;
  const bool afternoon = hour >= 12;
  if (hour > 12) hour -= 12;
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d%s", time.month, time.day, time.year, hour, time.minute,
                afternoon ? "PM" : "AM");
  return text;
}

std::string FormatListTotalTime(int64_t milliseconds) {
  // 4,505,000 ms gives 75 minutes and (4505 % 60) = 5 seconds, so "75:05"; minutes are never
  // turned into hours.
  const int64_t minutes = milliseconds / 60000;
  const int64_t seconds = (milliseconds / 1000) % 60;
  char text[48];
  std::snprintf(text, sizeof text, "%.2lld:%.2lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
  return text;
}

std::string WrapPathForTwoLines(const std::string& path, const std::function<bool(const std::string&)>& fits) {
  // If the whole path fits, nothing is cut and the rest is empty; if no character fits, length
  // reaches 0 and the whole path follows the "\n". A field taking 10 ASCII bytes and a 14-byte
  // path go 14, 13, 12, 11, 10 and split 10 and 4.
  size_t length = path.size();
  // A character at a time from the end: a cut inside one would show two broken halves.
  while (length > 0 && !fits(path.substr(0, length))) length = platform::AnsiCutLength(path, length - 1);
  return path.substr(0, length) + "\n" + path.substr(length);
}

CTrackListPropertiesDlg::CTrackListPropertiesDlg(const media::COrganizerSongList* list, framework::CWnd* parent)
    : CDialog(IDD_TRACK_LIST_PROPERTIES, parent),
      m_list(list),
      m_nameLabel(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::FW_BOLD, false, false) {}

void CTrackListPropertiesDlg::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Control(pDX, IDC_LIST_PROPERTIES_NAME, m_nameLabel);
  framework::DDX_Text(pDX, IDC_LIST_PROPERTIES_FILE, m_strFile);
  framework::DDX_Text(pDX, IDC_LIST_PROPERTIES_MODIFIED, m_strLastModified);
  // The name label draws itself: it is shown, never read.
  if (!pDX->m_bSaveAndValidate && m_nameLabel.GetSafeHwnd()) m_nameLabel.SetWindowText(m_strName);
  framework::DDX_Text(pDX, IDC_LIST_PROPERTIES_TRACKS, m_strTotalTracks);
  framework::DDX_Text(pDX, IDC_LIST_PROPERTIES_TIME, m_strTotalTime);
  framework::DDX_Text(pDX, IDC_LIST_PROPERTIES_CREATED, m_strCreated);
}

bool CTrackListPropertiesDlg::OnInitDialog() {
  if (m_list) {
    const std::string& name = m_list->GetName();
    // At most 40 bytes: a 41-byte ASCII name shows 40, and a two-byte character across that limit
    // is left out whole.
    m_strName = name.substr(0, platform::AnsiCutLength(name, kShownNameMax));
    m_strFile = m_list->GetPath();
    // Without file times, both time fields stay empty.
    if (std::optional<platform::FileTimes> times = platform::GetFileLocalTimes(m_strFile)) {
      m_strLastModified = FormatListFileTime(times->modified);
      m_strCreated = FormatListFileTime(times->created);
    }
    m_strTotalTracks = std::to_string(m_list->GetCount());
    m_strTotalTime = FormatListTotalTime(m_list->GetTotalTime());
    if (framework::CWnd* field = GetDlgItem(IDC_LIST_PROPERTIES_FILE)) {
      framework::CRect box;
      field->GetClientRect(box);
      framework::CClientDC dc(field);
      m_strFile = WrapPathForTwoLines(m_strFile, [&](const std::string& text) { return dc.GetTextExtent(text).cx <= box.Width(); });
    }
  }
  return CDialog::OnInitDialog();
}

}  // namespace organizer
