/*
 * The constructor copies the stored bandwidth (as its name), the UDP port and the protocol into
 * members. OnInitDialog fills the combo box before the base class's OnInitDialog runs. The data
 * exchange moves the selection to and from the name text, and OnOK turns text, port and radio
 * index back into settings.
 */
#include "app/preferences/connection_page.h"

#include "app/preferences/bandwidth_names.h"
#include "app/preferences/port_range.h"
#include "foundation/player_settings.h"
#include "framework/data_exchange.h"
#include "framework/resource/resource_module.h"
#include "resources/preferences_ids.h"

namespace app {

namespace {

constexpr int kFallbackIndex = 2;  // "28.8 Modem"

}  // namespace

CConnectionPage::CConnectionPage(CPlayerSettings* settings)
    : CPreferencePage(IDD_CONNECTION_PAGE),
      m_settings(settings),
      m_bandwidthText(BandwidthNameOf(settings->GetStreamingBandwidth())),
      m_port(settings->GetUdpPort()),
      m_protocol(settings->GetProtocol() - 1) {}

const framework::MessageMap* CConnectionPage::GetMessageMap() const {
  static const framework::MessageMap map(CPreferencePage::StaticMap(), {});
  return &map;
}

bool CConnectionPage::OnInitDialog() {
  m_bandwidth.Attach(GetDlgItem(IDC_BANDWIDTH));
  // The names are added in the listed order, so list indices match ListedBandwidths and
  // kFallbackIndex picks its third entry.
  for (const BandwidthName& entry : ListedBandwidths()) {
    std::string name;
    framework::LoadString(entry.nameId, name);
    m_bandwidth.AddString(name);
  }
  return CPreferencePage::OnInitDialog();
}

void CConnectionPage::SelectBandwidth() {
  const int found = m_bandwidth.FindStringExact(-1, m_bandwidthText);
  // A stored value with no name, such as 1000 kbps (empty text), or a name missing from the list,
  // selects index 2.
  m_bandwidth.SetCurSel(m_bandwidthText.empty() || found == framework::CB_ERR ? kFallbackIndex : found);
}

void CConnectionPage::DoDataExchange(framework::CDataExchange* pDX) {
  // The list holds names that begin alike ("28.8 Modem (Low)"): a name is selected whole.
  if (pDX->m_bSaveAndValidate) {
    const int selected = m_bandwidth.GetCurSel();
    // With nothing selected the text becomes empty, which BandwidthOfName stores as the default 20
    // kbps.
    m_bandwidthText = selected == framework::CB_ERR ? std::string() : m_bandwidth.GetLBText(selected);
  } else {
    SelectBandwidth();
  }
  framework::DDX_Text(pDX, IDC_DATA_PORT, m_port);
  // A port outside kLowestPort..kHighestPort (1 to 65535) fails the exchange itself.
  framework::DDV_MinMaxInt(pDX, m_port, kLowestPort, kHighestPort);
  framework::DDX_Radio(pDX, IDC_PROTOCOL_UDP, m_protocol);
}

void CConnectionPage::OnOK() {
  // No radio checked (a stored protocol of another number) keeps the stored one.
  if (m_protocol == 0 || m_protocol == 1) m_settings->SetProtocol(m_protocol + 1);
  m_settings->SetUdpPort(m_port);
  m_settings->SetStreamingBandwidth(BandwidthOfName(m_bandwidthText));
  CPreferencePage::OnOK();
}

}  // namespace app
