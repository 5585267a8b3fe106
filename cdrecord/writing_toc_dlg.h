#pragma once
// CWritingTocDlg: the modeless "Please Wait ..." dialog (template 450) shown while a disc's
// table of contents is written. While shown, a disc spins at (175, 20) of its client area: every
// 350 ms the next of two frames is drawn there through their shared mask, on a child window of
// the frame's size (a dialog shows its controls, not a drawing of its own).
//
// Threads: the user-interface thread. Its timer runs while the device library dispatches that
// thread's messages during the write, and the library's waits paint it.
#include <memory>

#include "framework/dialog.h"
#include "framework/gdi_objects.h"

namespace cdrecord {

class CWritingTocDlg final : public framework::CDialog {
 public:
  explicit CWritingTocDlg(framework::CWnd* parent = nullptr);
  ~CWritingTocDlg() override;
  CWritingTocDlg(const CWritingTocDlg&) = delete;
  CWritingTocDlg& operator=(const CWritingTocDlg&) = delete;
  const framework::MessageMap* GetMessageMap() const override;

  // Makes the hidden modeless window; false when the template is missing.
  bool CreateModeless();
  // Shows the window and starts the animation.
  void Show();

  // The frames drawn so far.
  int FramesDrawn() const { return m_framesDrawn; }
  // The child window the frames are drawn on; null before the dialog is shown.
  framework::CWnd* AnimationWindow() const;

  static constexpr uintptr_t kAnimationTimer = 1005;
  static constexpr uint32_t kAnimationMs = 350;
  static constexpr int kFrameX = 175;
  static constexpr int kFrameY = 20;

 private:
  class CFrameSite;

  platform::LRESULT OnTimer(platform::WPARAM wParam, platform::LPARAM lParam);
  void DrawNextFrame();

  bool m_timerRunning = false;
  int m_framesDrawn = 0;
  std::unique_ptr<framework::CBitmap> m_frame1;
  std::unique_ptr<framework::CBitmap> m_frame2;
  std::unique_ptr<framework::CBitmap> m_mask;
  std::unique_ptr<CFrameSite> m_site;
};

}  // namespace cdrecord
