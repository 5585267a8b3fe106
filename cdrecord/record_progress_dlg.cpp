#include "cdrecord/record_progress_dlg.h"

#include "cdrecord/cd_recorder.h"
#include "cdrecord/recorder_ui.h"
#include "framework/progress_ctrl.h"
#include "framework/resource/resource_module.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

namespace {
constexpr uint32_t kProgressMs = 100;
constexpr uint32_t kBlinkMs = 500;
constexpr int kPercentRange = 100;
}  // namespace

CRecordProgressDlg::CRecordProgressDlg(CCDRecorder* recorder, framework::CWnd* parent)
    : CDialog(IDD_CDR_PROGRESS, parent), m_recorder(recorder) {}

CRecordProgressDlg::~CRecordProgressDlg() {
  for (Timer timer : {kProgressTimer, kBlinkTimer, kScriptedCancelTimer}) StopTimer(timer);
  if (GetSafeHwnd()) DestroyWindow();
}

const framework::MessageMap* CRecordProgressDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<CRecordProgressDlg>(platform::WM_TIMER, &CRecordProgressDlg::OnTimer),
  });
  return &map;
}

bool CRecordProgressDlg::CreateModeless() { return CreateFromTemplate(nullptr); }

bool CRecordProgressDlg::OnInitDialog() {
  framework::CProgressCtrl(GetDlgItem(IDC_CDR_PROGRESS_BAR)).SetRange(0, kPercentRange);
  return CDialog::OnInitDialog();
}

platform::HWND CRecordProgressDlg::ProgressBar() const {
  framework::CWnd* bar = GetDlgItem(IDC_CDR_PROGRESS_BAR);
  return bar ? bar->GetSafeHwnd() : nullptr;
}

int CRecordProgressDlg::Position() const {
  return framework::CProgressCtrl(GetDlgItem(IDC_CDR_PROGRESS_BAR)).GetPos();
}

void CRecordProgressDlg::SetPosition(int position) { framework::CProgressCtrl(GetDlgItem(IDC_CDR_PROGRESS_BAR)).SetPos(position); }

void CRecordProgressDlg::StartTimer(Timer timer, uint32_t ms) {
  if (GetSafeHwnd() && SetTimer(timer, ms)) m_timers[timer] = true;
}

void CRecordProgressDlg::StopTimer(Timer timer) {
  if (m_timers[timer] && GetSafeHwnd()) KillTimer(timer);
  m_timers[timer] = false;
}

void CRecordProgressDlg::ArmScriptedCancel() {
  if (RecorderUi().CancelsPhase(IDD_CDR_PROGRESS)) StartTimer(kScriptedCancelTimer, 1);
}

void CRecordProgressDlg::StartConvert() {
  SetBlocksOtherWindows(false);
  m_finished = false;
  m_writePhase = false;
  StartTimer(kProgressTimer, kProgressMs);
  SetPosition(0);
  std::string caption;
  framework::LoadString(IDS_CDR_WRITING_TO_DISC, caption);
  SetWindowText(caption);
  SetDlgItemText(IDC_CDR_SONG, framework::FormatString(IDS_CDR_SONG, m_songName));
  std::string activity;
  framework::LoadString(IDS_CDR_CONVERTING, activity);
  SetDlgItemText(IDC_CDR_ACTIVITY, activity);
  ArmScriptedCancel();
}

void CRecordProgressDlg::StartWrite(bool simulated) {
  SetBlocksOtherWindows(false);
  SetPosition(0);
  std::string activity;
  framework::LoadString(IDS_CDR_WRITING_SONG, activity);
  SetDlgItemText(IDC_CDR_ACTIVITY, activity);
  StartTimer(kProgressTimer, kProgressMs);
  if (simulated) StartTimer(kBlinkTimer, kBlinkMs);
  m_finished = false;
  m_writePhase = true;
  ArmScriptedCancel();
}

void CRecordProgressDlg::StartSpeedTest(int factor) {
  // The test holds this thread in the device library's waits: the dialog's Cancel is all the user
  // may reach meanwhile.
  SetBlocksOtherWindows(true);
  m_finished = false;
  m_writePhase = false;
  SetPosition(0);
  SetWindowText(framework::FormatString(IDS_CDR_TESTING_SPEED, std::to_string(factor)));
  SetDlgItemText(IDC_CDR_SONG, std::string());
  SetDlgItemText(IDC_CDR_ACTIVITY, std::string());
  StartTimer(kBlinkTimer, kBlinkMs);
  ArmScriptedCancel();
}

void CRecordProgressDlg::Show() {
  ShowWindow(framework::SW_SHOW);
  // Shown again for each phase (a speed test, the write) over the organizer it stands for, which
  // is disabled meanwhile: raised and given the keyboard, so that Escape cancels as its button does.
  SetForegroundWindow();
}

void CRecordProgressDlg::Hide() {
  ShowWindow(framework::SW_HIDE);
  StopTimer(kBlinkTimer);
  // A scripted Cancel given for this phase counts even when the phase ended before the loop
  // dispatched its timer (a fast drive on a busy machine): a press is never lost.
  const bool cancelPending = m_timers[kScriptedCancelTimer];
  StopTimer(kScriptedCancelTimer);
  if (cancelPending) OnCancel();
  SetDlgItemText(IDC_CDR_BLINK, std::string());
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
  SetPosition(percent);
  if (percent == kPercentRange) {
    m_finished = true;
    StopTimer(kProgressTimer);
    m_recorder->StopConversion(0);
  }
}

void CRecordProgressDlg::OnBlinkTick() {
  std::string text;
  if (m_blinkOn) framework::LoadString(IDS_CDR_SIMULATED, text);
  SetDlgItemText(IDC_CDR_BLINK, text);
  m_blinkOn = !m_blinkOn;
}

platform::LRESULT CRecordProgressDlg::OnTimer(platform::WPARAM wParam, platform::LPARAM) {
  switch (wParam) {
    case kProgressTimer: CheckProgress(); break;
    case kBlinkTimer: OnBlinkTick(); break;
    case kScriptedCancelTimer:
      // A scripted Cancel of a track's writing is pressed once the bar has moved, as a person
      // watching the track go out presses it.
      if (m_writePhase && m_recorder->GetProgressPercent() == 0) break;
      StopTimer(kScriptedCancelTimer);
      OnCancel();
      break;
    default: break;
  }
  return 0;
}

}  // namespace cdrecord
