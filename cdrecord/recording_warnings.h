#pragma once
// The two warnings before a recording: "exit other applications" (template 488, OK or Cancel)
// and the Auto Insert Notification warning (template 491, Yes (IDOK) or No (IDCANCEL)). Each is shown only while its profile value
// is 1; its check box "Don't show this warning again." flips that value at every click.
//
// Threads: the user-interface thread.
#include "platform/window_types.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

class CRecordingWarning {
 public:
  CRecordingWarning(unsigned templateId, const char* entry, int defaultButton)
      : m_templateId(templateId), m_entry(entry), m_defaultButton(defaultButton) {}
  // Reads the show flag; true when the warning is to be shown.
  bool ShouldShow();
  // Runs the dialog; the button that closed it.
  int DoModal();

  // The check box's id in both templates.
  static constexpr int kDontShowAgain = IDC_CDR_DONT_SHOW_AGAIN;

 private:
  void OnDontShowAgain();

  const unsigned m_templateId;
  const char* const m_entry;
  const int m_defaultButton;
  int m_show = 1;
};

class CRecordWarningDlg : public CRecordingWarning {
 public:
  CRecordWarningDlg();
};

class CAutoInsertWarningDlg : public CRecordingWarning {
 public:
  CAutoInsertWarningDlg();
};

}  // namespace cdrecord
