#include "cdrecord/record_progress_dlg.h"

#include "cdrdevice/caller_windows.h"
#include "cdrecord/cd_recorder.h"
#include "cdrecord/recorder_ui.h"
#include "framework/resource/resource_module.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

namespace {
constexpr uint32_t kProgressMs = 100;
constexpr uint32_t kBlinkMs = 500;
}  // namespace

CRecordProgressDlg::CRecordProgressDlg(CCDRecorder* recorder) : m_recorder(recorder) {
  m_hwnd = platform::CreateMessageWindow(this, false);
}

CRecordProgressDlg::~CRecordProgressDlg() {
  for (Timer timer : {kProgressTimer, kBlinkTimer, kScriptedCancelTimer}) StopTimer(timer);
  if (m_hwnd) platform::DestroyWindow(m_hwnd);
}

void CRecordProgressDlg::StartTimer(Timer timer, uint32_t ms) {
  if (m_hwnd && platform::SetTimer(m_hwnd, timer, ms)) m_timers[timer] = true;
}

void CRecordProgressDlg::StopTimer(Timer timer) {
  if (m_timers[timer] && m_hwnd) platform::KillTimer(m_hwnd, timer);
  m_timers[timer] = false;
}

void CRecordProgressDlg::ArmScriptedCancel() {
  if (RecorderUi().CancelsPhase(IDD_CDR_PROGRESS)) StartTimer(kScriptedCancelTimer, 1);
}

void CRecordProgressDlg::StartConvert() {
  m_finished = false;
  StartTimer(kProgressTimer, kProgressMs);
  m_position = 0;
  framework::LoadString(IDS_CDR_WRITING_TO_DISC, m_caption);
  m_songText = framework::FormatString(IDS_CDR_SONG, m_songName);
  framework::LoadString(IDS_CDR_CONVERTING, m_activity);
  ArmScriptedCancel();
}

void CRecordProgressDlg::StartWrite(bool simulated) {
  m_position = 0;
  framework::LoadString(IDS_CDR_WRITING_SONG, m_activity);
  StartTimer(kProgressTimer, kProgressMs);
  if (simulated) StartTimer(kBlinkTimer, kBlinkMs);
  m_finished = false;
  ArmScriptedCancel();
}

void CRecordProgressDlg::StartSpeedTest(int factor) {
  m_finished = false;
  m_position = 0;
  m_caption = framework::FormatString(IDS_CDR_TESTING_SPEED, std::to_string(factor));
  m_songText.clear();
  m_activity.clear();
  StartTimer(kBlinkTimer, kBlinkMs);
  ArmScriptedCancel();
}

void CRecordProgressDlg::Show() { m_visible = true; }

void CRecordProgressDlg::Hide() {
  m_visible = false;
  StopTimer(kBlinkTimer);
  // A scripted Cancel given for this phase counts even when the phase ended before the loop
  // dispatched its timer (a fast drive on a busy machine): a press is never lost.
  const bool cancelPending = m_timers[kScriptedCancelTimer];
  StopTimer(kScriptedCancelTimer);
  if (cancelPending) OnCancel();
  m_blinkText.clear();
  m_blinkOn = true;
}

void CRecordProgressDlg::OnCancel() {
  StopTimer(kProgressTimer);
  StopTimer(kBlinkTimer);
  m_recorder->SetCancelled(1);
  m_recorder->AbortConversion();
}

void CRecordProgressDlg::CheckProgress() {
  if (m_finished) return;
  const int percent = m_recorder->GetProgressPercent();
  m_position = percent;
  if (percent == 100) {
    m_finished = true;
    StopTimer(kProgressTimer);
    m_recorder->StopConversion(0);
  }
}

void CRecordProgressDlg::OnBlinkTick() {
  if (m_blinkOn) {
    framework::LoadString(IDS_CDR_SIMULATED, m_blinkText);
  } else {
    m_blinkText.clear();
  }
  m_blinkOn = !m_blinkOn;
}

platform::LRESULT CRecordProgressDlg::WindowProc(platform::HWND, platform::UINT message, platform::WPARAM wParam,
                                                 platform::LPARAM lParam) {
  if (message == platform::WM_TIMER) {
    switch (wParam) {
      case kProgressTimer: CheckProgress(); break;
      case kBlinkTimer: OnBlinkTick(); break;
      case kScriptedCancelTimer:
        StopTimer(kScriptedCancelTimer);
        OnCancel();
        break;
      default: break;
    }
  } else if (message == dravik::kPbmSetRange) {
    m_range = static_cast<int>((lParam >> 16) & 0xFFFF);
  } else if (message == dravik::kPbmSetPos) {
    m_position = static_cast<int>(wParam);
  }
  return 0;
}

}  // namespace cdrecord
