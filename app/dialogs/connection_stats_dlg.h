#pragma once
// CConnectionStatsDlg: the modeless "Connection Statistics " window (template 318), opened from
// the view's "View &Statistics..." command. Four times a second it reads the current media
// object's packet and byte counts, its data length and its duration, and writes each field only
// when its value changed since it was last shown.
//
// Threads: the user-interface thread.
#include <array>
#include <cstdint>
#include <functional>

#include "framework/dialog.h"

namespace app {

class CPlayerEngine;

class CConnectionStatsDlg : public framework::CDialog {
 public:
  static constexpr uintptr_t kTimer = 1;
  static constexpr platform::UINT kTimerMs = 250;
  static constexpr int kFieldCount = 11;
  // The controls in the order of the values: the nine statistics, data length, duration.
  static const std::array<platform::UINT, kFieldCount> kFieldIds;

  // The engine is not owned; close asks the window's owner (the view) to close it.
  CConnectionStatsDlg(std::function<void()> close, CPlayerEngine* engine);
  const framework::MessageMap* GetMessageMap() const override;

  // Creates the modeless window from the template and starts the timer.
  using framework::CDialog::Create;
  bool Create(platform::UINT templateId);
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM);
  // The Close button: stops the timer and asks the owner to close the window.
  void OnCancel() override;

  // Timer ticks handled and field texts written, for tests and diagnostics.
  int TickCount() const { return m_ticks; }
  int WriteCount() const { return m_writes; }

 private:
  void Refresh();

  const std::function<void()> m_close;
  CPlayerEngine* const m_engine;
  bool m_timerSet = false;
  // -1 until a value was shown, so that the first tick fills every field.
  std::array<int64_t, kFieldCount> m_shown;
  int m_ticks = 0;
  int m_writes = 0;
};

}  // namespace app
