#pragma once
// CCDRecordingPage: the Preferences sheet's "CD Recording" page. It makes a recorder of its own
// through the recorder factory and lets the user choose the recorder and its write speed (with
// the write-speed test), the folder of the temporary CD image and simulated writing. The folder
// is changed only through Browse: its edit box shows it and is never read.
//
// Threads: the user-interface thread. The page's recorder passes the device library's gate
// (device_library_gate.h): opened while a recording on this thread holds the library, the page
// gets no recorder and shows none, as on a machine without one.
#include <memory>
#include <string>

#include "cdrecord/cd_recorder.h"
#include "framework/combo_box.h"
#include "framework/property_page.h"
#include "platform/string_array.h"

class CPlayerSettings;

namespace cdrecord {

class CCDRecordingPage : public framework::CPropertyPage {
 public:
  // initialDevice: the recorder the page selects when it is shown; -1 keeps the current one.
  CCDRecordingPage(CPlayerSettings* settings, int initialDevice);
  ~CCDRecordingPage() override;
  const framework::MessageMap* GetMessageMap() const override;

  void DoDataExchange(framework::CDataExchange* pDX) override;
  bool OnSetActive() override;
  void OnOK() override;

  // Null when no recorder could be made.
  CCDRecorder* Recorder() const { return m_recorder.get(); }
  const std::string& ImageFolder() const { return m_imageFolder; }

 protected:
  // The combo boxes act on their selection changes only.
  bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  platform::LRESULT OnCreate(platform::WPARAM wParam, platform::LPARAM lParam);
  void OnSelectRecorder();
  void OnSelectSpeed();
  void OnSimulateWrite();
  void OnBrowse();
  void OnTestRecord();
  void OnNativeSupport() {}

  void LoadValues();
  void FillControls();
  void FillSpeeds();

  CPlayerSettings* const m_settings;
  const int m_initialDevice;
  std::unique_ptr<CCDRecorder> m_recorder;
  std::unique_ptr<platform::CStringArray> m_deviceList;
  framework::CComboBox m_recorderCombo;
  framework::CComboBox m_speedCombo;
  std::string m_tempFolder;
  std::string m_imageFolder;
  std::string m_deviceName;
  int m_simulatedWrite = 0;
  int m_speed = 0;
  int m_speeds[kSpeedListSize] = {};
};

}  // namespace cdrecord
