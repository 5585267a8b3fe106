#pragma once
// "Scan for Tracks": where a scan walks. The combo lists "Local hard drives (...)" (every local
// hard drive), each local hard drive, then the recent folders of the profile section "Scan
// Directories" (at most five, most recent first); Browse... adds a folder at the top of the
// recent ones. Scan writes the recent folders and the selection back; Cancel writes nothing.
// The caller reads m_nSelection (0: every local hard drive; -1: a folder typed in the combo's
// field) and m_strChosen.
#include <string>
#include <vector>

#include "framework/combo_box_ex.h"
#include "framework/dialog.h"
#include "framework/image_list.h"
#include "framework/stored_profile_texts.h"

namespace organizer {

class CScanTracksDlg : public framework::CDialog {
 public:
  static constexpr const char* kSection = "Scan Directories";
  static constexpr int kMaxFolders = 5;
  static constexpr int kFolderImage = 0;
  static constexpr int kDriveImage = 2;

  // drives: the local hard drives' folders, in the order they are listed.
  explicit CScanTracksDlg(std::vector<std::string> drives, framework::CWnd* parent = nullptr);

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
  void OnOK() override;

  std::string m_strChosen;         // the combo's text when the dialog closed with Scan
  int m_nFixedItems = 0;           // the "Local hard drives" item and the drives
  int m_nSelection = 0;
  int m_nFolderCount = 0;          // recent folders shown, at most kMaxFolders
  framework::StoredProfileTexts m_foldersAsStored;  // the recent folders as read, for OK to keep their letters
  std::string m_strCaption;        // empty keeps the template's
  std::string m_strDefaultFolder;  // put at the top of the recent folders

 protected:
  bool OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) override;

 private:
  framework::CComboBoxEx* Combo() const;
  int InsertItem(const std::string& text, int image, int index);
  // A folder at the top of the recent ones (the last one dropped when there are five), selected.
  void InsertRecentFolder(const std::string& folder);
  void OnBrowse();

  std::vector<std::string> m_drives;
  framework::CImageList m_images;
};

// The combo's first item for the drives: "Local hard drives (A,B)".
std::string LocalHardDrivesItemText(const std::vector<std::string>& drives);

}  // namespace organizer
