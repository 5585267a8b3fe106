/*
 * Runs the Scan for Tracks dialog. OnInitDialog fills an extended combo with the fixed items (the
 * all-drives item, then each drive), adds the recent folders read from the profile, and restores
 * the stored selection. Browse and a default folder go through InsertRecentFolder, and OnOK writes
 * the recent folders, their count and the selection back. Because the fixed items come first,
 * m_nFixedItems is also the index of the newest recent folder. DoDataExchange only copies the
 * combo's edit text out when saving.
 */
#include "organizer/window/scan_tracks_dlg.h"

#include <algorithm>

#include "framework/browse_for_folder.h"
#include "framework/control.h"
#include "framework/control_messages.h"
#include "framework/data_exchange.h"
#include "framework/gdi_objects.h"
#include "framework/win_app.h"
#include "resources/organizer_scan_ids.h"

namespace organizer {
namespace {

// The image list cuts the folder bitmap into images of this size.
constexpr int kImageWidth = 17;
constexpr int kImageHeight = 16;
// Profile value names; ListEntry takes an index after it, as in ListEntry0.
constexpr const char* kCountValue = "Num Entries";
constexpr const char* kEntryValue = "ListEntry";
constexpr const char* kSelectionValue = "LastSelection";

}  // namespace

// Joined with commas and no spaces: drives "/a" and "/b" give "Local hard drives (/a,/b)".
std::string LocalHardDrivesItemText(const std::vector<std::string>& drives) {
  std::string joined;
  for (const std::string& drive : drives) joined += (joined.empty() ? "" : ",") + drive;
  return "Local hard drives (" + joined + ")";
}

CScanTracksDlg::CScanTracksDlg(std::vector<std::string> drives, framework::CWnd* parent)
    : CDialog(IDD_SCAN_TRACKS, parent), m_drives(std::move(drives)) {}

framework::CComboBoxEx* CScanTracksDlg::Combo() const { return dynamic_cast<framework::CComboBoxEx*>(GetControl(IDC_SCAN_FOLDER_COMBO)); }

// The text is copied into a buffer because pszText is not const; an index of -1 appends. Returns
// the new item's index, or -1 when there is no combo.
int CScanTracksDlg::InsertItem(const std::string& text, int image, int index) {
  framework::CComboBoxEx* combo = Combo();
  if (!combo) return -1;
  std::string buffer = text;
  framework::COMBOBOXEXITEM item;
  item.mask = framework::CBEIF_TEXT | framework::CBEIF_IMAGE | framework::CBEIF_SELECTEDIMAGE;
  item.iItem = index;
  item.pszText = buffer.data();
  item.iImage = image;
  item.iSelectedImage = image;
  return combo->InsertItem(item);
}

bool CScanTracksDlg::OnInitDialog() {
  if (!m_strCaption.empty()) SetWindowText(m_strCaption);
  framework::CComboBoxEx* combo = Combo();
  if (!combo) return CDialog::OnInitDialog();
  framework::CBitmap bitmap;
  // Blue pixels become transparent. If creating the list or loading the bitmap fails, the list is
  // still given to the combo.
  if (m_images.Create(kImageWidth, kImageHeight, framework::ILC_MASK, 3, 1) && bitmap.LoadBitmap(IDB_SCAN_FOLDER_IMAGES))
    m_images.Add(&bitmap, framework::RGB(0, 0, 255));
  combo->SetImageList(&m_images);

  framework::CWinApp* app = framework::AfxGetApp();
  const int stored = app ? app->GetProfileInt(kSection, kCountValue, 0) : 0;
  for (const std::string& drive : m_drives) InsertItem(drive, kDriveImage, -1);
  // The drives are appended first, then the summary goes in at index 0. With two drives,
  // m_nFixedItems is 3.
  if (!m_drives.empty()) InsertItem(LocalHardDrivesItemText(m_drives), kDriveImage, 0);
  m_nFixedItems = combo->GetCount();
  // Stored in reverse, each at the top of the folders, so that ListEntry0 ends up first. A
  // count from the profile is held to what the combo shows.
  m_nFolderCount = 0;
  // With 7 stored and kMaxFolders 5, i runs from 4 down to 0. Empty entries are skipped and not
  // counted.
  for (int i = std::min(stored, kMaxFolders) - 1; i >= 0; --i) {
    const std::string folder = m_foldersAsStored.Read(*app, kSection, kEntryValue + std::to_string(i));
    if (folder.empty()) continue;
    InsertItem(folder, kFolderImage, m_nFixedItems);
    ++m_nFolderCount;
  }
  m_nSelection = app ? app->GetProfileInt(kSection, kSelectionValue, 0) : 0;
  // A stored selection outside the combo falls back to the first item.
  if (m_nSelection < 0 || m_nSelection >= combo->GetCount()) m_nSelection = 0;
  combo->SetCurSel(m_nSelection);
  // The default folder goes in after the selection is restored, so it becomes the selection and
  // may push out the oldest folder.
  if (!m_strDefaultFolder.empty()) InsertRecentFolder(m_strDefaultFolder);
  return CDialog::OnInitDialog();
}

void CScanTracksDlg::InsertRecentFolder(const std::string& folder) {
  framework::CComboBoxEx* combo = Combo();
  if (!combo) return;
  // A folder already listed is not looked for, so it can appear twice. With 3 fixed items and 5
  // folders, the insert makes 9 items and index 8, the oldest, is deleted.
  const int index = InsertItem(folder, kFolderImage, m_nFixedItems);
  if (index < 0) return;
  if (m_nFolderCount >= kMaxFolders) {
    combo->DeleteItem(combo->GetCount() - 1);
  } else {
    ++m_nFolderCount;
  }
  combo->SetCurSel(index);
  m_nSelection = index;
}

void CScanTracksDlg::DoDataExchange(framework::CDataExchange* pDX) {
  // Only the saving direction does anything; the combo is filled by OnInitDialog.
  if (!pDX->m_bSaveAndValidate) return;
  if (framework::CComboBoxEx* combo = Combo()) m_strChosen = combo->GetEditText();
}

bool CScanTracksDlg::OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) {
  const framework::UINT id = framework::LOWORD(wParam);
  const framework::UINT code = framework::HIWORD(wParam);
  // Handled commands return true so that the base class does not also act on them.
  if (id == IDC_SCAN_BROWSE && code == framework::BN_CLICKED) {
    OnBrowse();
    return true;
  }
  if (id == IDC_SCAN_FOLDER_COMBO && code == framework::CBN_SELCHANGE) {
    if (framework::CComboBoxEx* combo = Combo()) m_nSelection = combo->GetCurSel();
    return true;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CScanTracksDlg::OnBrowse() {
  std::string folder;
  // Only a result of 1 adds the chosen folder.
  if (framework::BrowseForFolder(this, folder, "Scan Directory") == 1) InsertRecentFolder(folder);
}

void CScanTracksDlg::OnOK() {
  framework::CComboBoxEx* combo = Combo();
  // -1 for a typed folder: the caller then walks the combo's text, not every drive.
  if (combo) m_nSelection = combo->GetCurSel();
  framework::CWinApp* app = framework::AfxGetApp();
  // Nothing is written when there are no recent folders, not even the selection. Otherwise the
  // folders are rewritten as ListEntry0 onward, in the combo's order, newest first.
  if (combo && app && m_nFixedItems < combo->GetCount()) {
    m_nFolderCount = combo->GetCount() - m_nFixedItems;
    std::vector<std::pair<std::string, std::string>> folders;
    for (int j = 0; j < m_nFolderCount; ++j) folders.emplace_back(kEntryValue + std::to_string(j), combo->GetItemText(m_nFixedItems + j));
    m_foldersAsStored.Write(*app, kSection, folders);
    app->WriteProfileInt(kSection, kCountValue, m_nFolderCount);
    app->WriteProfileInt(kSection, kSelectionValue, m_nSelection);
  }
  CDialog::OnOK();
}

}  // namespace organizer
