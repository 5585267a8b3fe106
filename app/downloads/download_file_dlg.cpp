/*
 * Fills the Download File dialog's list with one line per download entry the media object
 * describes, preselects one, and on OK keeps the selected list position for GetChosenIndex.
 */
#include "app/downloads/download_file_dlg.h"

#include <vector>

#include "app/downloads/download_entry_text.h"
#include "engine/media_format.h"
#include "engine/media_node.h"
#include "framework/control.h"
#include "framework/list_box.h"
#include "resources/download_ids.h"

namespace app {

CDownloadFileDlg::CDownloadFileDlg(engine::CMediaNode* media, framework::CWnd* parent)
    : framework::CDialog(IDD_DOWNLOAD_FILE, parent), m_media(media) {}

bool CDownloadFileDlg::OnInitDialog() {
  framework::CListBox list(GetControl(IDC_DOWNLOAD_ENTRIES));
  std::vector<DownloadEntry> entries;
  const int count = m_media ? m_media->GetDownloadEntryCount() : 0;
  for (int i = 0; i < count; ++i) {
    engine::CMediaFormat format;
    // An entry whose format cannot be read gets no line; the preselected index counts only entries
    // kept, so it matches the list positions.
    if (m_media->GetDownloadEntryFormat(i, &format) != 0) continue;
    entries.push_back(ReadDownloadEntry(format));
    list.AddString(FormatDownloadEntryLine(i, entries.back()));
  }
  if (!entries.empty()) list.SetCurSel(PreselectedDownloadEntry(entries));
  return true;
}

void CDownloadFileDlg::OnOK() {
  const int selected = framework::CListBox(GetControl(IDC_DOWNLOAD_ENTRIES)).GetCurSel();
  // With no selection m_chosen keeps its value, -1 unless an earlier OK set it.
  if (selected != framework::LB_ERR) m_chosen = selected;
  framework::CDialog::OnOK();
}

}  // namespace app
