#pragma once
// The Connection page: the streaming bandwidth chosen by name, the data port and the protocol.
#include <string>

#include "app/preferences/preference_page.h"
#include "framework/combo_box.h"

class CPlayerSettings;

namespace app {

class CConnectionPage : public CPreferencePage {
 public:
  explicit CConnectionPage(CPlayerSettings* settings);
  const framework::MessageMap* GetMessageMap() const override;

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
  void OnOK() override;

 private:
  // Selects the name equal to the bandwidth text, else the third one.
  void SelectBandwidth();

  CPlayerSettings* m_settings;
  framework::CComboBox m_bandwidth;
  std::string m_bandwidthText;
  int m_port;
  int m_protocol;  // radio index: 0 UDP/RTP, 1 TCP; -1 none
};

}  // namespace app
