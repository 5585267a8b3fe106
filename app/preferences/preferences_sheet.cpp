/*
 * Builds the sheet from five fixed pages and an optional CD Recording page, without an Apply
 * button. On OK the front page reads its fields first. Then each created preference page is asked
 * in order for a refusal, and only when none refuses does the base sheet's OnOK run.
 */
#include "app/preferences/preferences_sheet.h"

#include <initializer_list>

#include "framework/control_messages.h"
#include "framework/message_box.h"
#include "resources/resource.h"

namespace app {

CPreferencesSheet::CPreferencesSheet(CPlayerSettings* settings, int startPage, framework::CWnd* parent, bool cdRecording,
                                     int recorderDevice)
    : CPropertySheet(IDS_PREFERENCES_CAPTION, parent),
      m_general(settings),
      m_connection(settings),
      m_firewall(settings),
      m_performance(settings) {
  m_psh.dwFlags |= framework::PSH_NOAPPLYNOW;
  for (CPreferencePage* page : std::initializer_list<CPreferencePage*>{&m_general, &m_connection, &m_firewall, &m_performance, &m_fileTypes})
    AddPage(page);
  if (cdRecording) {
    // The CD Recording page is made only on request, and the sheet owns it.
    m_cdRecording = std::make_unique<cdrecord::CCDRecordingPage>(settings, recorderDevice);
    AddPage(m_cdRecording.get());
  }
  // An index the sheet lacks opens page 0; for example, 5 without the CD page, where the count is
  // 5.
  SetActivePage(startPage >= 0 && startPage < GetPageCount() ? startPage : 0);
}

const framework::MessageMap* CPreferencesSheet::GetMessageMap() const {
  static const framework::MessageMap map(CPropertySheet::StaticMap(), {});
  return &map;
}

bool CPreferencesSheet::PagesAgree() {
  for (int i = 0; i < GetPageCount(); ++i) {
    auto* page = dynamic_cast<CPreferencePage*>(GetPage(i));
    // Pages never shown have no window and still hold their constructor values, so they are not
    // asked; a page that is not a CPreferencePage is skipped.
    if (!page || !page->GetSafeHwnd()) continue;
    const std::optional<PageRefusal> refusal = page->FindRefusal();
    if (!refusal) continue;
    SetActivePage(i);
    framework::AfxMessageBox(refusal->message, framework::MB_OK | framework::MB_ICONEXCLAMATION);
    if (framework::CWnd* field = page->GetDlgItem(refusal->field)) {
      field->SetFocus();
      // The field's whole text is selected, so typing replaces it.
      field->SendMessage(framework::EM_SETSEL, 0, -1);
    }
    return false;
  }
  return true;
}

void CPreferencesSheet::OnOK() {
  // The page in front reads its fields first, so that its refusal sees what the user typed.
  framework::CPropertyPage* active = GetActivePage();
  // If the front page fails to read its fields, the sheet stays open and shows no message of its
  // own.
  if (active && active->GetSafeHwnd() && !active->OnKillActive()) return;
  if (PagesAgree()) CPropertySheet::OnOK();
}

}  // namespace app
