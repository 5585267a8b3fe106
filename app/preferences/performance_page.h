#pragma once
// The Performance page: the playback buffer's length and the quality/speed tradeoff.
#include "app/preferences/preference_page.h"
#include "framework/slider_ctrl.h"
#include "platform/window_types.h"

class CPlayerSettings;

namespace app {

class CPerformancePage : public CPreferencePage {
 public:
  explicit CPerformancePage(CPlayerSettings* settings);
  const framework::MessageMap* GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;
  // The user moved the buffer's thumb: the length it stands at is shown under it.
  platform::LRESULT OnHScroll(platform::WPARAM, platform::LPARAM);

 private:
  void ShowBufferLength();

  CPlayerSettings* m_settings;
  framework::CSliderCtrl m_buffer;
};

}  // namespace app
