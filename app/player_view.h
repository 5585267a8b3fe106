#pragma once
// The player's view: the window the engine paints the face on, receiving the mouse, the keyboard
// and the engine's 100 ms clock (timer 1).
#include <memory>

#include "app/closed_window_keeper.h"
#include "app/dialogs/connection_stats_dlg.h"
#include "framework/view.h"

namespace app {

class CTavoroMusicPlayerView : public framework::CView {
 public:
  static constexpr uintptr_t kClockTimer = 1;

  CTavoroMusicPlayerView() = default;
  ~CTavoroMusicPlayerView() override;
  const framework::MessageMap* GetMessageMap() const override;

  bool Create(const std::string& title, uint32_t style, const framework::CRect& rect, framework::CWnd* parent,
              platform::UINT id) override;
  void OnDraw(framework::CDC* dc) override;

  platform::LRESULT OnKeyDown(platform::WPARAM key, platform::LPARAM);
  platform::LRESULT OnEraseBackground(platform::WPARAM, platform::LPARAM);
  platform::LRESULT OnLButtonDown(platform::WPARAM, platform::LPARAM point);
  platform::LRESULT OnLButtonUp(platform::WPARAM, platform::LPARAM point);
  platform::LRESULT OnMouseMove(platform::WPARAM, platform::LPARAM point);
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM);
  // Starts the clock again after it stopped because nothing could change.
  void WakeClock();
  platform::LRESULT OnDestroy(platform::WPARAM, platform::LPARAM);
  void OnSelectPanel(platform::UINT id);
  void OnToggleMode();
  void OnUpdateToggleMode(framework::CCmdUI* ui);
  // "View &Statistics...": opens the Connection Statistics window when it is not open, then
  // activates it.
  void OnViewStatistics();
  // Destroys the statistics window (it may be the caller).
  void CloseStatistics();
  CConnectionStatsDlg* GetStatistics() const { return m_statistics.get(); }

 private:
  bool m_timerSet = false;
  bool m_clockAsleep = false;
  // The size of the image the face was last composed into.
  framework::CSize m_composedSize;
  std::unique_ptr<CConnectionStatsDlg> m_statistics;
  ClosedWindowKeeper<CConnectionStatsDlg> m_closedStatistics;
};

}  // namespace app
