/*
 * Shows a recording warning only while its profile flag is nonzero, and lets its check box change
 * that flag. ShouldShow loads the flag into m_show; it must run before DoModal, or the first
 * toggle starts from 1.
 */
#include "cdrecord/recording_warnings.h"

#include <vector>

#include "cdrecord/recorder_settings.h"
#include "cdrecord/recorder_ui.h"
#include "foundation/app_profile.h"
#include "framework/message_box.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

bool CRecordingWarning::ShouldShow() {
  m_show = CAppProfile::Program().GetProfileInt(kSettingsSection, m_entry, 1);
  return m_show != 0;
}

void CRecordingWarning::OnDontShowAgain() {
  // A flag of 1 becomes 0 and 0 becomes 1; a stored 5 would become -4, which ShouldShow still
  // treats as shown.
  m_show = 1 - m_show;
  CAppProfile::Program().WriteProfileInt(kSettingsSection, m_entry, m_show);
}

int CRecordingWarning::DoModal() {
  std::vector<int> clicks;
  const int button = RecorderUi().Dialog(m_templateId, m_defaultButton, clicks);
  // Each click toggles and writes the flag, so two clicks leave the value as it was.
  for (int id : clicks)
    if (id == kDontShowAgain) OnDontShowAgain();
  return button;
}

CRecordWarningDlg::CRecordWarningDlg()
    : CRecordingWarning(IDD_CDR_RECORD_WARNING, kShowWarningEntry, framework::IDOK) {}

CAutoInsertWarningDlg::CAutoInsertWarningDlg()
    : CRecordingWarning(IDD_CDR_AUTO_INSERT_WARNING, kShowAutoInsertWarningEntry, framework::IDOK) {}

}  // namespace cdrecord
