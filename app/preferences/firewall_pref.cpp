/*
 * Copies the proxy host, port and choice from the settings into members and exchanges them with
 * the fields. It refuses an enabled proxy with no host, and on OK writes all three back.
 */
#include "app/preferences/firewall_pref.h"

#include "app/preferences/port_range.h"
#include "foundation/player_settings.h"
#include "framework/data_exchange.h"
#include "resources/preferences_ids.h"

namespace app {

namespace {

constexpr int kProxyEnabled = 2;
constexpr int kHighestProxyChoice = 2;

}  // namespace

CFirewallPref::CFirewallPref(CPlayerSettings* settings)
    : CPreferencePage(IDD_FIREWALL_PREF),
      m_settings(settings),
      m_host(settings->ProxyNameText().value_or(std::string())),
      m_port(settings->GetProxyPort()),
      m_proxy(settings->GetUseProxy()) {}

const framework::MessageMap* CFirewallPref::GetMessageMap() const {
  static const framework::MessageMap map(CPreferencePage::StaticMap(), {});
  return &map;
}

void CFirewallPref::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Text(pDX, IDC_PROXY_HOST, m_host);
  framework::DDX_Text(pDX, IDC_PROXY_PORT, m_port);
  // A port outside 1 to 65535 fails the data exchange itself rather than producing a PageRefusal.
  framework::DDV_MinMaxInt(pDX, m_port, kLowestPort, kHighestPort);
  framework::DDX_Radio(pDX, IDC_PROXY_NONE, m_proxy);
}

std::optional<PageRefusal> CFirewallPref::FindRefusal() {
  // Only choice 2 needs a host; choices 0 and 1 pass with an empty host.
  if (m_proxy == kProxyEnabled && m_host.empty()) return PageRefusal{IDS_PROXY_HOST_NEEDED, IDC_PROXY_HOST};
  return std::nullopt;
}

void CFirewallPref::OnOK() {
  // No radio checked (a stored choice of another number) keeps the stored one.
  if (m_proxy >= 0 && m_proxy <= kHighestProxyChoice) m_settings->SetUseProxy(m_proxy);
  // The host and port are stored whatever the proxy choice is.
  m_settings->SetProxyName(m_host.c_str());
  m_settings->SetProxyPort(m_port);
  CPreferencePage::OnOK();
}

}  // namespace app
