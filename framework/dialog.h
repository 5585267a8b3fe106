#pragma once
// Dialogs built from dialog templates: the dialog and its controls are laid out from the
// template's dialog units for the template's font, controls are found by id (GetDlgItem), and
// OK and Cancel end the dialog. DoModal in a headless run (test_answers.h) shows nothing: it
// runs OnInitDialog, types the text scripted under "type:ID", then presses the control the
// answer script names under "dlg:ID" (Cancel when none is left), ending the dialog with that id
// when the press did not end it. A dialog
// that does its work while it is open (RunsWhileHeadless) runs its loop headless too, until it
// ends itself; its scripted answer, when it has one, is pressed at PressScriptedAnswer.
#include <optional>
#include <string>

#include "framework/wnd.h"

class QWidget;

namespace framework {

class CControl;
class HeadlessLoop;
class CDataExchange;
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
  // For a modeless dialog: whether, while shown, it keeps the program's other windows from the
  // user as a modal dialog does (their input and their closing wait for it, and
  // CancelModalDialogs finds it). For a dialog shown while its thread is busy, which must be the
  // only window that answers. Takes effect at its next show.
  void SetBlocksOtherWindows(bool block);
  // The window the dialog is placed over and belongs to from its next DoModal or creation on (the
  // parent given at construction until then): for an owner chosen only when the dialog shows.
  void SetOwnerWindow(CWnd* owner) { m_parentWnd = owner; }
  void EndDialog(int result);
  // Shows the members in the controls (UpdateData(false)).
  virtual bool OnInitDialog();
  // Reads the controls; ends the dialog with IDOK when they hold valid data.
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(2); }

  // Runs DoDataExchange: false shows the members, true reads the controls into them. False
  // when a field failed (data_exchange.h).
  bool UpdateData(bool saveAndValidate = true);
  virtual void DoDataExchange(CDataExchange*) {}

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
  // Makes the window and its controls; dialogs build theirs from the template.
  virtual bool BuildWindow(CWnd* parent);
  // The template's window and controls; as a child window of parent (a property page) at
  // origin when child is true, else a top-level window of fixed size.
  bool BuildFromTemplate(CWnd* parent, bool child, CPoint origin = CPoint());
  // The key of the headless answers for this dialog ("dlg:ID").
  virtual std::string AnswerKey() const;
  // The control a headless answer clicks by id.
  virtual CControl* AnswerControl(UINT id) { return GetControl(id); }
  void ComputeBaseUnits(const DialogResource& dialog);
  bool IsEnded() const { return m_ended; }
  // Sends WM_INITDIALOG, then places the window over owner (dialog_placement.h) unless the
  // template or OnInitDialog placed it.
  void InitDialogOverOwner(QWidget* owner);
  // True for a dialog that must run in a headless run as it does on screen.
  virtual bool RunsWhileHeadless() const { return false; }
  // Headless: presses the scripted answer kept for a dialog that runs headless, once.
  void PressScriptedAnswer();

 private:
  // Clicks and presses what a scripted answer names ("ID ... ID"), Cancel without one.
  void PressAnswer(const std::optional<std::string>& answer);
  // Puts the text a "type:ID" answer gives ("CONTROL TEXT") into that control.
  void TypeScriptedText();

  UINT m_templateId;
  CWnd* m_parentWnd;
  CSize m_baseUnits{6, 13};
  bool m_ended = false;
  int m_result = 0;
  bool m_modalRunning = false;
  bool m_templatePlaced = false;
  std::optional<std::string> m_scriptedAnswer;
  HeadlessLoop* m_headlessLoop = nullptr;
};

}  // namespace framework
