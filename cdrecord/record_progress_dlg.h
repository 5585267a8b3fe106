#pragma once
// CRecordProgressDlg: the modeless progress dialog of a recording or a write-speed test, a
// stand-in without a face until the recording dialogs arrive: a window of the user-interface
// thread with the dialog's timers. Timer 1 (100 ms) reads the recorder's progress and ends the
// conversion phase at 100 %; timer 2 (500 ms) blinks "Simulated"; the device library moves its
// progress bar during a speed test. Its Cancel sets the recorder's cancel flag and aborts the
// conversion; a headless run scripts that Cancel (recorder_ui.h).
//
// Threads: the user-interface thread only; its timers run wherever that thread dispatches
// messages (the recorder's wait loop, or the device library's waits during a speed test).
#include <string>

#include "platform/window_types.h"

namespace cdrecord {

class CCDRecorder;

class CRecordProgressDlg final : public platform::WindowProcedure {
 public:
  explicit CRecordProgressDlg(CCDRecorder* recorder);
  ~CRecordProgressDlg();
  CRecordProgressDlg(const CRecordProgressDlg&) = delete;
  CRecordProgressDlg& operator=(const CRecordProgressDlg&) = delete;

  void SetSongName(const std::string& name) { m_songName = name; }
  void StartConvert();
  void StartWrite(bool simulated);
  void StartSpeedTest(int factor);
  void Show();
  void Hide();
  // Cancel (the button or Escape).
  void OnCancel();
  // What the progress timer does at each tick: reads the recorder's progress and, at 100 %,
  // ends the conversion. Also called when the recorder learns early that the phase finished.
  void CheckProgress();

  // The progress bar's window, which the device library moves during a speed test.
  platform::HWND ProgressBar() const { return m_hwnd; }
  int Position() const { return m_position; }
  bool IsVisible() const { return m_visible; }
  bool IsFinished() const { return m_finished; }
  const std::string& Caption() const { return m_caption; }
  const std::string& Activity() const { return m_activity; }
  // What the blinking static shows now: "Simulated" or nothing.
  const std::string& BlinkText() const { return m_blinkText; }

  platform::LRESULT WindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  enum Timer : uintptr_t { kProgressTimer = 1, kBlinkTimer = 2, kScriptedCancelTimer = 3 };
  void StartTimer(Timer timer, uint32_t ms);
  void StopTimer(Timer timer);
  void OnBlinkTick();
  // A scripted Cancel for the phase that starts now.
  void ArmScriptedCancel();

  CCDRecorder* const m_recorder;
  platform::HWND m_hwnd = nullptr;
  std::string m_songName;
  std::string m_caption;
  std::string m_activity;
  std::string m_songText;
  std::string m_blinkText;
  int m_position = 0;
  int m_range = 100;
  bool m_visible = false;
  bool m_finished = false;
  bool m_blinkOn = true;
  bool m_timers[4] = {};
};

}  // namespace cdrecord
