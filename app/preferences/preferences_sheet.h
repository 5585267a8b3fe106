#pragma once
// The Preferences sheet: General, Connection, Firewall, Performance and Music File Types over
// the application's settings, without Apply. OK first asks every page that was shown whether
// its values may be stored, and only when all agree do the pages store: a refusal shows its
// page with the reason and the field, and nothing of any page is stored.
#include <memory>

#include "app/preferences/connection_page.h"
#include "app/preferences/file_assoc_pref.h"
#include "app/preferences/firewall_pref.h"
#include "app/preferences/general_pref.h"
#include "app/preferences/performance_page.h"
#include "cdrecord/cd_recording_page.h"
#include "framework/property_sheet.h"

class CPlayerSettings;

namespace app {

class CPreferencesSheet : public framework::CPropertySheet {
 public:
  // startPage: the index of the page shown first; one the sheet does not hold opens the first.
  // cdRecording: a recorder can be made, so the sheet holds the CD Recording page (the sixth),
  // which selects recorder recorderDevice when it is shown (-1: the current one).
  CPreferencesSheet(CPlayerSettings* settings, int startPage, framework::CWnd* parent, bool cdRecording = false,
                    int recorderDevice = -1);
  // The page's index in the sheet.
  static constexpr int kCdRecordingPage = 5;
  // Null when the sheet has no CD Recording page.
  cdrecord::CCDRecordingPage* CdRecordingPage() const { return m_cdRecording.get(); }
  const framework::MessageMap* GetMessageMap() const override;

 protected:
  void OnOK() override;

 private:
  // The first shown page that refuses, shown with its message and its field; false then.
  bool PagesAgree();

  CGeneralPref m_general;
  CConnectionPage m_connection;
  CFirewallPref m_firewall;
  CPerformancePage m_performance;
  CFileAssocPref m_fileTypes;
  std::unique_ptr<cdrecord::CCDRecordingPage> m_cdRecording;
};

}  // namespace app
