#pragma once
// CRecordProgressDlg: the modeless progress dialog (template 377) of a recording or a
// write-speed test. Timer 1 (100 ms) reads the recorder's progress and ends the conversion phase
// at 100 %; timer 2 (500 ms) blinks "Simulated"; during a speed test the device library moves
// progress bar 1090 itself. Cancel sets the recorder's cancel flag and aborts the conversion but
// leaves the dialog open: the recorder hides it when the phase ends. A headless run scripts that
// Cancel (recorder_ui.h).
//
// During a speed test the dialog blocks the program's other windows as a modal dialog does: the
// test holds the user-interface thread in the device library's waits, which paint the windows
// and take the user's input (to this dialog alone) at the toolkit's turns.
//
// Threads: the user-interface thread only. Its timers run wherever that thread dispatches
// messages (the recorder's wait loop, or the device library's waits during a speed test), and
// read only the recorder's atomic progress; the recorder's threads never touch the dialog.
#include <string>

#include "framework/dialog.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

class CCDRecorder;

class CRecordProgressDlg final : public framework::CDialog {
 public:
  // parent: the recorder's owner; the recorder creates the window without a parent (CreateModeless).
  CRecordProgressDlg(CCDRecorder* recorder, framework::CWnd* parent);
  ~CRecordProgressDlg() override;
  CRecordProgressDlg(const CRecordProgressDlg&) = delete;
  CRecordProgressDlg& operator=(const CRecordProgressDlg&) = delete;
  const framework::MessageMap* GetMessageMap() const override;

  // Makes the hidden modeless window; false when the template is missing.
  bool CreateModeless();
  bool OnInitDialog() override;

  void SetSongName(const std::string& name) { m_songName = name; }
  void StartConvert();
  void StartWrite(bool simulated);
  void StartSpeedTest(int factor);
  void Show();
  void Hide();
  // Cancel (the button or Escape).
  void OnCancel() override;
  // What the progress timer does at each tick: reads the recorder's progress and, at 100 %,
  // ends the conversion. Also called when the recorder learns early that the phase finished.
  void CheckProgress();

  // The progress bar's window, which the device library moves during a speed test.
  platform::HWND ProgressBar() const;
  int Position() const;
  bool IsVisible() const { return IsWindowVisible(); }
  bool IsFinished() const { return m_finished; }
  bool IsTimerRunning(uintptr_t timer) const { return timer < kTimerCount && m_timers[timer]; }
  std::string Caption() const { return GetWindowText(); }
  std::string Activity() const { return GetDlgItemText(IDC_CDR_ACTIVITY); }
  std::string SongText() const { return GetDlgItemText(IDC_CDR_SONG); }
  // What the blinking static shows now: "Simulated" or nothing.
  std::string BlinkText() const { return GetDlgItemText(IDC_CDR_BLINK); }

  enum Timer : uintptr_t { kProgressTimer = 1, kBlinkTimer = 2, kScriptedCancelTimer = 3, kTimerCount = 4 };

 private:
  platform::LRESULT OnTimer(platform::WPARAM wParam, platform::LPARAM lParam);
  void StartTimer(Timer timer, uint32_t ms);
  void StopTimer(Timer timer);
  void OnBlinkTick();
  void SetPosition(int position);
  // A scripted Cancel for the phase that starts now.
  void ArmScriptedCancel();

  CCDRecorder* const m_recorder;
  std::string m_songName;
  bool m_finished = false;
  bool m_blinkOn = true;
  bool m_writePhase = false;  // the bar follows a track going out to the disc
  bool m_timers[kTimerCount] = {};
};

}  // namespace cdrecord
