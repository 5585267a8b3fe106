/*
 * Supplies the abstract recorder's shared parts: the highest tested write speed, kept in the
 * program profile, and a progress dialog. The progress dialog is made on first use as a modeless
 * window, with the recorder's owner window as its parent.
 */
#include "cdrecord/cd_recorder.h"

#include "cdrecord/record_progress_dlg.h"
#include "cdrecord/recorder_settings.h"
#include "foundation/app_profile.h"
#include "framework/wnd.h"
#include "platform/window_registry.h"

namespace cdrecord {

CCDRecorder::CCDRecorder(platform::HWND owner) : m_owner(owner) {}

CCDRecorder::~CCDRecorder() = default;

int CCDRecorder::GetMaxSpeedTested() {
  // Reads 0 when the profile has no entry, as for a recorder that was never tested.
  return CAppProfile::Program().GetProfileInt(kSettingsSection, kMaxSpeedTestedEntry, 0);
}

void CCDRecorder::SetMaxSpeedTested(int factor) {
  CAppProfile::Program().WriteProfileIntFlush(kSettingsSection, kMaxSpeedTestedEntry, factor, true);
}

CRecordProgressDlg& CCDRecorder::ProgressDialog() {
  if (!m_progress) {
    // The owner becomes the dialog's parent only when its handle is still a live window whose
    // procedure belongs to a framework window; otherwise the dialog gets no parent.
    framework::CWnd* owner = m_owner && platform::IsWindow(m_owner) ? dynamic_cast<framework::CWnd*>(platform::WindowProcedureOf(m_owner)) : nullptr;
    m_progress = std::make_unique<CRecordProgressDlg>(this, owner);
    // Made once per recorder: later calls return the same dialog.
    m_progress->CreateModeless();
  }
  return *m_progress;
}

}  // namespace cdrecord
