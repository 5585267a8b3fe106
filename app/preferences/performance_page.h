#pragma once
// The Performance page: the playback buffer's length and the quality/speed tradeoff.
#include "app/preferences/preference_page.h"
#include "framework/slider_ctrl.h"

class CPlayerSettings;

namespace app {

class CPerformancePage : public CPreferencePage {
 public:
  explicit CPerformancePage(CPlayerSettings* settings);
  const framework::MessageMap* GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CPlayerSettings* m_settings;
  framework::CSliderCtrl m_buffer;
};

}  // namespace app
