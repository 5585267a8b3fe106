/*
 * Each folder is held three ways: the full path, the shortened text put in its field, and the
 * field's current text. A field whose text still equals the shortened text counts as untouched and
 * keeps the full path; any other text counts as typed. The download folder goes through the data
 * exchange and FindRefusal and ends in the settings. The faceplate field is set and read directly,
 * and its change goes to ChangeFaceplateFolder against the folder found at opening.
 */
#include "app/preferences/general_pref.h"

#include "app/preferences/faceplate_folder_change.h"
#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "foundation/program_folders.h"
#include "framework/browse_for_folder.h"
#include "framework/compact_path.h"
#include "framework/data_exchange.h"
#include "framework/dc.h"
#include "platform/file_system.h"
#include "resources/preferences_ids.h"

namespace app {

CGeneralPref::CGeneralPref(CPlayerSettings* settings)
    : CPreferencePage(IDD_GENERAL_PREF),
      m_settings(settings),
      m_expandedView(settings->GetViewMode() == kViewModeExpanded ? 1 : 0) {}

const framework::MessageMap* CGeneralPref::GetMessageMap() const {
  static const framework::MessageMap map(CPreferencePage::StaticMap(), {
      framework::MapCommand<CGeneralPref>(IDC_BROWSE_DOWNLOAD, &CGeneralPref::OnBrowseDownload),
      framework::MapCommand<CGeneralPref>(IDC_BROWSE_FACEPLATE, &CGeneralPref::OnBrowseFaceplate),
  });
  return &map;
}

std::string CGeneralPref::Shortened(unsigned field, const std::string& path) {
  std::string text = path;
  // Without the field the path comes back unshortened.
  if (framework::CWnd* edit = GetDlgItem(field)) {
    framework::CRect area;
    edit->GetClientRect(area);
    framework::CClientDC dc(edit);
    // The path is shortened to fit the field's client area, measured with the field's own device
    // context.
    framework::CompactPathToRect(area, &dc, text);
  }
  return text;
}

bool CGeneralPref::OnInitDialog() {
  m_downloadPath = m_settings->DownloadPathText().value_or(std::string());
  m_downloadShown = Shortened(IDC_DOWNLOAD_PATH, m_downloadPath);
  // Equal texts mark the download field as not typed in.
  m_downloadText = m_downloadShown;
  foundation::GetFaceplateDir(m_faceplateFolder);
  m_faceplateAtOpening = m_faceplateFolder;
  m_faceplateShown = Shortened(IDC_FACEPLATE_PATH, m_faceplateFolder);
  // The faceplate field is not in DoDataExchange, so its text is set here and read back in OnOK.
  SetDlgItemText(IDC_FACEPLATE_PATH, m_faceplateShown);
  // With no stored entry the prompt defaults to on.
  m_faceplateDownloading = CAppProfile::Program().GetProfileInt(kSettingsSection, kPromptFaceplateDownload, 1) ? 1 : 0;
  return CPreferencePage::OnInitDialog();
}

void CGeneralPref::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Text(pDX, IDC_DOWNLOAD_PATH, m_downloadText);
  framework::DDX_Check(pDX, IDC_FACEPLATE_DOWNLOADING, m_faceplateDownloading);
  framework::DDX_Check(pDX, IDC_EXPANDED_VIEW, m_expandedView);
}

std::optional<std::string> CGeneralPref::PickFolder(const std::string& start) {
  std::string folder = start;
  // Only a result of 1 counts as a choice; the picker starts in start.
  if (framework::BrowseForFolder(this, folder, std::string()) != 1) return std::nullopt;
  return folder;
}

void CGeneralPref::OnBrowseDownload() {
  // Browsing starts from the typed text when there is one, otherwise from the full path.
  const std::optional<std::string> folder = PickFolder(DownloadTextTyped() ? m_downloadText : m_downloadPath);
  if (!folder) return;
  m_downloadPath = *folder;
  m_downloadShown = Shortened(IDC_DOWNLOAD_PATH, m_downloadPath);
  // After a pick the field shows the new shortened text and counts as untouched again.
  m_downloadText = m_downloadShown;
  SetDlgItemText(IDC_DOWNLOAD_PATH, m_downloadShown);
}

void CGeneralPref::OnBrowseFaceplate() {
  const std::optional<std::string> folder = PickFolder(m_faceplateFolder);
  if (!folder) return;
  // The shown text becomes the reference too: the shortened text must never be taken for a
  // folder the user typed.
  m_faceplateFolder = *folder;
  m_faceplateShown = Shortened(IDC_FACEPLATE_PATH, m_faceplateFolder);
  SetDlgItemText(IDC_FACEPLATE_PATH, m_faceplateShown);
}

std::optional<PageRefusal> CGeneralPref::FindRefusal() {
  // A relative name would follow the current folder, which moves with the download folder.
  if (DownloadTextTyped() && (!platform::IsAbsolutePath(m_downloadText) || !platform::FolderExists(m_downloadText)))
    return PageRefusal{IDS_DOWNLOAD_PATH_INVALID, IDC_DOWNLOAD_PATH};
  return std::nullopt;
}

void CGeneralPref::OnOK() {
  // Typed text replaces the full path; an untouched field keeps the path behind the shortened
  // text.
  if (DownloadTextTyped()) m_downloadPath = m_downloadText;
  m_settings->SetDownloadPath(m_downloadPath.c_str());
  // The field is read directly because the data exchange does not cover it.
  const std::string faceplateText = GetDlgItemText(IDC_FACEPLATE_PATH);
  // An emptied field leaves the faceplate folder as it was.
  if (!faceplateText.empty()) {
    // A field left as shown, such as a shortened path with an ellipsis, keeps the full folder; any
    // edit makes the field's text the folder.
    if (faceplateText != m_faceplateShown) m_faceplateFolder = faceplateText;
    // Comparing against the folder at opening means browsing back to it changes nothing. Failures
    // are shown inside the call, so its result is not needed here.
    ChangeFaceplateFolder(CAppProfile::Program(), m_faceplateAtOpening, m_faceplateFolder);
  }
  // Both reach the profile when the settings are saved.
  m_settings->SetPromptFaceplateDownload(m_faceplateDownloading);
  m_settings->SetViewMode(m_expandedView ? kViewModeExpanded : kViewModeNormal);
  CPreferencePage::OnOK();
}

}  // namespace app
