/*
 * Drives the page in this order: OnCreate makes and initialises the page's own recorder, then
 * LoadValues reads the folders, the simulated-write flag, the speeds and the device list into
 * members. Each OnSetActive refills the controls from those members. A choice in either combo box
 * goes to the recorder at once, while folder and simulated-write changes stay in the page until
 * OnOK. OnOK checks the folder, stores the settings and hands the speed and simulated-write flag
 * to the recorder. The default device entry is written both when the values load and again at OK.
 */
#include "cdrecord/cd_recording_page.h"

#include <cstdlib>
#include <vector>

#include "cdrecord/device_display_name.h"
#include "cdrecord/recorder_settings.h"
#include "foundation/app_profile.h"
#include "foundation/cd_recorder_factory.h"
#include "foundation/player_settings.h"
#include "framework/browse_for_folder.h"
#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/win_app.h"
#include "platform/file_system.h"
#include "platform/writable_folder.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

namespace {

// The longest folder path the page keeps, the terminator included.
constexpr size_t kFolderBufferSize = 260;

// Written and flushed at once under the recorder settings section, so the profile holds the value
// even if the sheet is later cancelled.
void WriteSettingNow(const char* entry, const std::string& value) {
  CAppProfile::Program().WriteProfileStringFlush(kSettingsSection, entry, value.c_str(), true);
}

std::string WithTrailingSeparator(std::string folder) {
  // Adds a separator only when one is missing: "C:\img" becomes "C:\img\", "C:\img\" stays as it
  // is, and an empty folder becomes the separator alone.
  if (folder.empty() || folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
  return folder;
}

}  // namespace

CCDRecordingPage::CCDRecordingPage(CPlayerSettings* settings, int initialDevice)
    : CPropertyPage(IDD_CD_RECORDING_PAGE), m_settings(settings), m_initialDevice(initialDevice) {}

CCDRecordingPage::~CCDRecordingPage() = default;

const framework::MessageMap* CCDRecordingPage::GetMessageMap() const {
  static const framework::MessageMap map(CPropertyPage::StaticMap(), {
      framework::MapMessage<CCDRecordingPage>(platform::WM_CREATE, &CCDRecordingPage::OnCreate),
      framework::MapCommand<CCDRecordingPage>(IDC_CDR_SIMULATE_WRITE, &CCDRecordingPage::OnSimulateWrite),
      framework::MapCommand<CCDRecordingPage>(IDC_CDR_BROWSE, &CCDRecordingPage::OnBrowse),
      framework::MapCommand<CCDRecordingPage>(IDC_CDR_TEST_RECORD, &CCDRecordingPage::OnTestRecord),
      framework::MapCommand<CCDRecordingPage>(IDC_CDR_NATIVE_SUPPORT, &CCDRecordingPage::OnNativeSupport),
  });
  return &map;
}

bool CCDRecordingPage::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  const unsigned id = framework::LOWORD(wParam);
  if (id == IDC_CDR_RECORDER || id == IDC_CDR_SPEED) {
    // The combo boxes' other notifications change nothing.
    if (framework::HIWORD(wParam) != framework::CBN_SELCHANGE) return true;
    if (id == IDC_CDR_RECORDER) OnSelectRecorder();
    else OnSelectSpeed();
    return true;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

platform::LRESULT CCDRecordingPage::OnCreate(platform::WPARAM wParam, platform::LPARAM lParam) {
  // Default creation runs first; a result of -1 aborts the window's creation before any recorder
  // is made.
  if (DefWindowProc(platform::WM_CREATE, wParam, lParam) == static_cast<platform::LRESULT>(-1)) return -1;
  std::unique_ptr<foundation::CCdRecorderBase> made = foundation::CreateCdRecorder(GetSafeHwnd(), false);
  // Only a CCDRecorder is kept: release hands ownership to m_recorder so the object outlives made.
  // Any other kind is destroyed with made, and the page then works without a recorder.
  if (auto* recorder = dynamic_cast<CCDRecorder*>(made.get())) {
    made.release();
    m_recorder.reset(recorder);
  }
  // Init's result is not checked; the page goes on with whatever the recorder later reports.
  if (m_recorder) m_recorder->Init();
  LoadValues();
  return 0;
}

void CCDRecordingPage::LoadValues() {
  m_tempFolder = platform::GetTempFolder();
  // A temp path too long for the page's buffer is treated as no temp folder at all.
  if (m_tempFolder.size() >= kFolderBufferSize) m_tempFolder.clear();
  m_simulatedWrite = m_settings->GetCdrSimWriteSetting();
  char folder[kFolderBufferSize] = {};
  // An empty string results when the settings cannot fill the buffer.
  m_imageFolder = m_settings->GetCdImagePath(folder, sizeof folder) ? folder : "";
  // With no stored folder, the temp folder takes its place and is stored at once, so the profile
  // always has an entry.
  if (m_imageFolder.empty()) {
    m_imageFolder = m_tempFolder;
    WriteSettingNow(kCdImagePath, m_imageFolder);
  }
  if (!m_recorder) return;
  // Zeroed first because the recorder writes factors without a terminator; zeros left in unused
  // slots are what FillSpeeds skips.
  std::fill(std::begin(m_speeds), std::end(m_speeds), 0);
  m_recorder->GetAllWriteSpeeds(m_speeds);
  m_speed = m_recorder->GetWriteSpeed();
  platform::CStringArray* list = nullptr;
  // On failure the pointer stays null and any earlier list is kept.
  if (m_recorder->GetDeviceList(&list)) m_deviceList.reset(list);
  m_recorder->GetDeviceName(m_deviceName);
  // The device name is stored as the default as soon as the page loads, before any OK.
  WriteSettingNow(kDefaultDeviceEntry, m_deviceName);
}

void CCDRecordingPage::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Control(pDX, IDC_CDR_RECORDER, m_recorderCombo);
  framework::DDX_Control(pDX, IDC_CDR_SPEED, m_speedCombo);
  framework::DDX_Check(pDX, IDC_CDR_SIMULATE_WRITE, m_simulatedWrite);
}

bool CCDRecordingPage::OnSetActive() {
  if (!CPropertyPage::OnSetActive()) return false;
  FillControls();
  return true;
}

void CCDRecordingPage::FillControls() {
  // The native-support button is hidden whenever the controls fill; its command handler does
  // nothing.
  if (framework::CWnd* native = GetDlgItem(IDC_CDR_NATIVE_SUPPORT)) native->ShowWindow(framework::SW_HIDE);
  SetDlgItemText(IDC_CDR_IMAGE_FOLDER, m_imageFolder);
  CheckDlgButton(IDC_CDR_SIMULATE_WRITE, m_simulatedWrite);
  // Without a recorder, both combo boxes stay empty.
  if (!m_recorder) return;
  m_recorderCombo.ResetContent();
  const int count = m_deviceList ? m_deviceList->GetSize() : 0;
  for (int i = 0; i < count; ++i) {
    const int item = m_recorderCombo.AddString(DisplayDeviceName(m_deviceList->GetAt(i)));
    // Compares the raw device names rather than the display forms, so the current device is
    // selected even when its padding differs on screen.
    if (m_deviceList->GetAt(i) == m_deviceName) m_recorderCombo.SetCurSel(item);
  }
  // Applied only when it indexes an item in the box; -1 or an out-of-range value keeps the
  // selection from the name match.
  if (m_initialDevice >= 0 && m_initialDevice < m_recorderCombo.GetCount()) {
    m_recorderCombo.SetCurSel(m_initialDevice);
    // The speeds, the speed test and what OK stores belong to the recorder the box shows: it
    // becomes the device library's current device, as a choice in the box makes it.
    m_recorder->SelectDevice(m_initialDevice);
  }
  FillSpeeds();
}

void CCDRecordingPage::FillSpeeds() {
  m_speedCombo.ResetContent();
  // Rebuilt on every fill because the speeds belong to whichever device is selected now.
  std::fill(std::begin(m_speeds), std::end(m_speeds), 0);
  m_recorder->GetAllWriteSpeeds(m_speeds);
  m_speed = m_recorder->GetWriteSpeed();
  for (int speed : m_speeds) {
    if (speed == 0) continue;
    const int item = m_speedCombo.AddString(framework::FormatString(IDS_CDR_SPEED_ITEM, std::to_string(speed)));
    // If no listed factor equals the recorder's current one, nothing is selected.
    if (speed == m_speed) m_speedCombo.SetCurSel(item);
  }
}

void CCDRecordingPage::OnSelectRecorder() {
  if (!m_recorder) return;
  // GetCurSel gives -1 when nothing is selected, and that value is passed on unchanged.
  m_recorder->SelectDevice(m_recorderCombo.GetCurSel());
  FillSpeeds();
}

void CCDRecordingPage::OnSelectSpeed() {
  if (!m_recorder) return;
  const int item = m_speedCombo.GetCurSel();
  // With no selection, the speed keeps its last value.
  if (item < 0) return;
  // "4X write": the factor is the number before the "X".
  m_speed = std::atoi(m_speedCombo.GetLBText(item).c_str());
  // m_speed also feeds the speed test and is what OnOK hands to SetWriteSpeed.
  m_recorder->SelectWriteSpeed(m_speed);
}

// The check state becomes 0 or 1, the form the settings and EnableSimulatedWrite receive.
void CCDRecordingPage::OnSimulateWrite() { m_simulatedWrite = IsDlgButtonChecked(IDC_CDR_SIMULATE_WRITE) ? 1 : 0; }

void CCDRecordingPage::OnBrowse() {
  std::string folder = m_imageFolder;
  // If the browse is cancelled, the folder stays as it was.
  if (!framework::BrowseForFolder(this, folder, std::string())) return;
  m_imageFolder = WithTrailingSeparator(folder);
  SetDlgItemText(IDC_CDR_IMAGE_FOLDER, m_imageFolder);
}

void CCDRecordingPage::OnTestRecord() {
  // Tests the speed last chosen in the box, or else the one read from the recorder.
  if (m_recorder) m_recorder->RunSpeedTest(m_speed);
}

void CCDRecordingPage::OnOK() {
  // An unwritable folder draws a warning and is replaced by the temp folder; OK still goes on and
  // stores it.
  if (!platform::IsWritableFolder(m_imageFolder)) {
    framework::AfxMessageBox(IDS_CDR_IMAGE_FOLDER_INVALID, framework::MB_OK | framework::MB_ICONEXCLAMATION);
    m_imageFolder = m_tempFolder;
  }
  m_settings->SetCdImagePath(m_imageFolder.c_str());
  m_settings->SetCdrSimWriteSetting(m_simulatedWrite);
  if (m_recorder) {
    m_recorder->EnableSimulatedWrite(m_simulatedWrite);
    m_recorder->SetWriteSpeed(m_speed);
    const int item = m_recorderCombo.GetCurSel();
    // The device name follows the box only when its selection indexes the list; otherwise the name
    // read at load stays.
    if (item >= 0 && m_deviceList && item < m_deviceList->GetSize()) m_deviceName = m_deviceList->GetAt(item);
    WriteSettingNow(kDefaultDeviceEntry, m_deviceName);
  }
  // The base OnOK runs last, after every setting is stored.
  CPropertyPage::OnOK();
}

}  // namespace cdrecord
