#pragma once
// Dialogs built from dialog templates: the dialog and its controls are laid out from the
// template's dialog units for the template's font, controls are found by id (GetDlgItem), and
// OK and Cancel end the dialog. DoModal in a headless run (test_answers.h) shows nothing: it
// runs OnInitDialog, then presses the control the answer script names under "dlg:ID" (Cancel
// when none is left), ending the dialog with that id when the press did not end it.
#include <string>

#include "framework/wnd.h"

namespace framework {

class CControl;
struct DialogResource;

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();

  // Shows the dialog modally; the value EndDialog was given, or -1 when the template is missing.
  virtual int DoModal();
  // Creates the dialog without running it (modeless); false when the template is missing.
  bool CreateFromTemplate(CWnd* parent = nullptr);
  void EndDialog(int result);
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(1); }
  virtual void OnCancel() { EndDialog(2); }

  // Dialog units to pixels for this dialog's font.
  void MapDialogRect(CRect& rect) const;
  CSize BaseUnits() const { return m_baseUnits; }
  CControl* GetControl(UINT id) const;
  std::string GetDlgItemText(UINT id) const;
  void SetDlgItemText(UINT id, const std::string& text);
  void CheckDlgButton(UINT id, int check);
  int IsDlgButtonChecked(UINT id) const;
  UINT TemplateId() const { return m_templateId; }

 protected:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  QWidget* CreateWidget(QWidget* parentWidget) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Build(CWnd* parent);
  void ComputeBaseUnits(const DialogResource& dialog);

  UINT m_templateId;
  CWnd* m_parentWnd;
  CSize m_baseUnits{6, 13};
  bool m_ended = false;
  int m_result = 0;
  bool m_modalRunning = false;
};

}  // namespace framework
