#pragma once
// The Firewall page: whether and through which proxy the player connects.
#include <string>

#include "app/preferences/preference_page.h"

class CPlayerSettings;

namespace app {

class CFirewallPref : public CPreferencePage {
 public:
  explicit CFirewallPref(CPlayerSettings* settings);
  const framework::MessageMap* GetMessageMap() const override;

  void DoDataExchange(framework::CDataExchange* pDX) override;
  // "Enable" with no host name.
  std::optional<PageRefusal> FindRefusal() override;
  void OnOK() override;

 private:
  CPlayerSettings* m_settings;
  std::string m_host;
  int m_port;
  int m_proxy;  // radio index: 0 none, 1 HTTP, 2 enabled; -1 none checked
};

}  // namespace app
