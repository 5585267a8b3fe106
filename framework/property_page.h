#pragma once
// A property page: one tab of a property sheet, a child dialog made from its template when its
// tab is first shown. The sheet asks it to let go of the focus (OnKillActive, which reads its
// controls), to take it (OnSetActive), and to store its data (OnApply). SetModified tells the
// sheet that the page holds changes, which enables Apply.
#include <string>

#include "framework/dialog.h"

namespace framework {

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  // captionId: the string of the tab's text; 0 takes the template's caption.
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  // True when the page may be shown; the base shows its members again after the first time.
  virtual bool OnSetActive();
  // True when the page may be left: its controls hold valid data (UpdateData(true)).
  virtual bool OnKillActive();
  // Stores the page's data: OnOK, and the page is no longer modified. False keeps the sheet open.
  virtual bool OnApply();
  // Pages do not end dialogs: OK and Cancel are the sheet's.
  void OnOK() override {}
  void OnCancel() override {}
  virtual bool OnQueryCancel() { return true; }

  // PSM_CHANGED (changed) or PSM_UNCHANGED to the sheet.
  void SetModified(bool changed = true);
  bool IsModified() const { return m_modified; }
  std::string GetCaption() const;
  CPropertySheet* GetSheet() const { return m_sheet; }

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void EraseBackground() override;

 private:
  friend class CPropertySheet;
  // Makes the page's window inside the sheet with its top-left corner at origin.
  bool CreatePage(CPropertySheet* sheet, CPoint origin);

  UINT m_captionId;
  CPropertySheet* m_sheet = nullptr;
  bool m_modified = false;
  bool m_shownBefore = false;
};

}  // namespace framework
