#pragma once
// CDemoProgressDlg: the timed "Downloading, please wait." dialog of the player's demo mode
// (template 517). Its bar fills one step every 100 ms and the dialog ends by itself with IDOK
// after 50 steps. The step count belongs to all runs together: a run cancelled early leaves it
// where it stopped, and the next run continues from there. CDemoProgress is the application's
// holder of one such dialog.
//
// Threads: the user-interface thread.
#include <cstdint>
#include <memory>

#include "framework/dialog.h"
#include "framework/gdi_objects.h"

namespace cdrecord {

class CDemoProgressDlg : public framework::CDialog {
 public:
  explicit CDemoProgressDlg(framework::CWnd* parent = nullptr);
  const framework::MessageMap* GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnCancel() override;

  // The steps taken since the last run that ran to its end.
  static int StepCount() { return s_steps; }
  static void ResetStepCount() { s_steps = 0; }

  static constexpr int kSteps = 50;
  static constexpr uintptr_t kStepTimer = 1003;
  static constexpr uint32_t kStepMs = 100;

 protected:
  platform::LRESULT OnTimer(platform::WPARAM wParam, platform::LPARAM lParam);
  // Button 1116 shows the dialog's picture in every state.
  platform::LRESULT OnDrawItem(platform::WPARAM wParam, platform::LPARAM lParam);

 private:
  void StopTimer();

  std::unique_ptr<framework::CBitmap> m_picture;

  bool m_timerRunning = false;
  static inline uint16_t s_steps = 0;
};

class CDemoProgress {
 public:
  int DoModal() { return m_dialog.DoModal(); }

 private:
  CDemoProgressDlg m_dialog;
};

}  // namespace cdrecord
