#pragma once
// "Track List Properties": a track list's name, file (wrapped onto the two lines of its
// field), number of tracks, total time and the file's creation and last-write times.
#include <cstdint>
#include <functional>
#include <string>

#include "framework/color_label.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "framework/static_ctrl.h"
#include "platform/file_times.h"

namespace media {
class COrganizerSongList;
}

namespace organizer {

// "MM/DD/YYYY hh:mmAM" on a 12-hour clock whose morning hours stay as they are (00:30AM) and
// whose afternoon hours above 12 lose 12 (12:15PM, 01:15PM).
std::string FormatListFileTime(const platform::LocalDateTime& time);
// Minutes and seconds, at least two digits each: 75:05, 100:00.
std::string FormatListTotalTime(int64_t milliseconds);
// The path cut where it stops fitting: the longest beginning of whole characters that fits,
// "\n", and the rest (an empty rest when the whole path fits).
std::string WrapPathForTwoLines(const std::string& path, const std::function<bool(const std::string&)>& fits);

class CTrackListPropertiesDlg : public framework::CDialog {
 public:
  // The list is shown, not owned; null shows empty fields.
  explicit CTrackListPropertiesDlg(const media::COrganizerSongList* list, framework::CWnd* parent = nullptr);

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;

  std::string m_strName;
  std::string m_strFile;
  std::string m_strTotalTracks;
  std::string m_strTotalTime;
  std::string m_strCreated;
  std::string m_strLastModified;

 private:
  const media::COrganizerSongList* m_list;
  // The list's name in window-text colour and bold.
  framework::CColorLabel m_nameLabel;
};

}  // namespace organizer
