/*
 * Carries a page through its life inside a sheet. The sheet makes the page's window on first
 * activation through CreatePage, then calls OnSetActive, OnKillActive and OnApply, while the page
 * reports its changes back with PSM_ messages.
 */
#include "framework/property_page.h"

#include "framework/control_messages.h"
#include "framework/dc.h"
#include "framework/property_sheet.h"
#include "framework/resource/resource_module.h"
#include "framework/sys_colors.h"

namespace framework {

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_captionId(captionId) {}

QWidget* CPropertyPage::CreateWidget(QWidget* parentWidget) { return CWnd::CreateWidget(parentWidget); }

void CPropertyPage::EraseBackground() { Surface().fill(QColor::fromRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)), GetBValue(GetSysColor(COLOR_BTNFACE)))); }

// m_sheet is set before the build so that handlers running during it or during WM_INITDIALOG can
// already reach the sheet through SetModified or GetSheet.
bool CPropertyPage::CreatePage(CPropertySheet* sheet, CPoint origin) {
  m_sheet = sheet;
  if (!BuildFromTemplate(sheet, true, origin)) return false;
  Invalidate(true);
  // Sent only once the template's controls exist.
  SendMessage(platform::WM_INITDIALOG);
  return true;
}

bool CPropertyPage::OnSetActive() {
  // The first activation follows WM_INITDIALOG in CreatePage; only later ones write the members
  // back into the controls.
  if (m_shownBefore) UpdateData(false);
  m_shownBefore = true;
  return true;
}

bool CPropertyPage::OnKillActive() { return UpdateData(true); }

bool CPropertyPage::OnApply() {
  OnOK();
  m_modified = false;
  return true;
}

void CPropertyPage::SetModified(bool changed) {
  m_modified = changed;
  // The sheet finds the page by this handle to set its modified flag and the Apply button.
  if (m_sheet && m_sheet->GetSafeHwnd()) m_sheet->SendMessage(changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// The string resource, else the template's caption, else empty.
std::string CPropertyPage::GetCaption() const {
  std::string text;
  if (m_captionId != 0) {
    if (LoadString(m_captionId, text)) return text;
  }
  auto module = AppResourceModule();
  const DialogResource* dialog = module ? module->FindDialog(TemplateId()) : nullptr;
  return dialog ? dialog->caption : std::string();
}

}  // namespace framework
