/*
 * Builds the About box. OnInitDialog sets the title, caption and version strings and places the
 * masked logo, then runs the base OnInitDialog. DoDataExchange ties the three strings to their
 * controls. GetFileVersion copies the short version form into a caller's buffer.
 */
#include "app/dialogs/about_dlg.h"

#include <cstring>

#include "faceplate/gdi_helpers.h"
#include "app/program_title.h"
#include "app/program_version.h"
#include "framework/data_exchange.h"
#include "framework/resource/resource_module.h"
#include "resources/face_bitmap_ids.h"
#include "resources/player_dialog_ids.h"
#include "resources/player_string_ids.h"

namespace app {

namespace {

constexpr size_t kVersionRoom = 100;
constexpr char kPreviewSuffix[] = "  Preview 1";

}  // namespace

CAboutDlg::CAboutDlg(framework::CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

bool CAboutDlg::GetFileVersion(char* buffer, size_t length) {
  const std::optional<std::string> text = ProgramFileVersionText();
  if (!text || !buffer || length == 0) return false;
  // Cutting to length - 1 leaves room for the terminator: a short form "5.260.1" with length 4
  // gives "5.2".
  const std::string shortForm = ShortVersionForm(*text).substr(0, length - 1);
  std::memcpy(buffer, shortForm.data(), shortForm.size());
  buffer[shortForm.size()] = '\0';
  return true;
}

void CAboutDlg::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Text(pDX, IDC_ABOUT_TITLE, m_title);
  framework::DDX_Text(pDX, IDC_ABOUT_VERSION, m_version);
  framework::DDX_Text(pDX, IDC_ABOUT_EXTRA, m_extra);
}

bool CAboutDlg::OnInitDialog() {
  m_title = LoadProgramTitle();
  std::string about;
  framework::LoadString(IDS_ABOUT, about);
  SetWindowText(about + " " + m_title);
  if (const std::optional<std::string> text = ProgramFileVersionText())
    m_version = DisplayVersionForm(*text, kVersionRoom) + kPreviewSuffix;
  // The logo's top-left corner is the control's screen corner turned into client coordinates;
  // without the control no logo is made.
  if (framework::CWnd* corner = GetDlgItem(IDC_ABOUT_PICTURE)) {
    framework::CRect place;
    corner->GetWindowRect(place);
    framework::CPoint origin{place.left, place.top};
    ScreenToClient(origin);
    m_picture.CreateAt(this, origin, LoadFaceplateBitmap(IDB_LOGO_AAC, nullptr), LoadFaceplateBitmap(IDB_LOGO_MASK, nullptr));
  }
  return CDialog::OnInitDialog();
}

}  // namespace app
