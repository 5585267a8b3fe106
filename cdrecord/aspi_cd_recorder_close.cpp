// The recorder over the device library: closing a disc and the write-speed test.
#include <algorithm>
#include <vector>

#include "cdrdevice/cdr_device.h"
#include "cdrecord/aspi_cd_recorder.h"
#include "cdrecord/device_library_gate.h"
#include "cdrecord/disc_time.h"
#include "cdrecord/record_progress_dlg.h"
#include "cdrecord/recorder_settings.h"
#include "cdrecord/recorder_ui.h"
#include "cdrecord/writing_toc_dlg.h"
#include "foundation/app_profile.h"
#include "foundation/file_io.h"
#include "foundation/file_tests.h"
#include "framework/message_box.h"
#include "platform/file_system.h"
#include "platform/private_files.h"
#include "platform/qt_message_pump.h"
#include "resources/cd_recording_ids.h"
#include "resources/resource.h"

namespace cdrecord {

namespace {

// The speeds of a list up to its first 0, at most kSpeedListSize.
std::vector<int> ListedSpeeds(const int* list) {
  std::vector<int> speeds;
  for (int i = 0; i < kSpeedListSize && list[i] != 0; ++i) speeds.push_back(list[i]);
  return speeds;
}

}  // namespace

bool CAspiCDRecorder::CloseDisc() {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  m_simWrite = SimulatedWriteSetting();
  if (m_simWrite) {
    if (RecorderMessage(IDS_CDR_SIM_WRITE_ON, framework::MB_YESNO) == framework::IDNO) return false;
    CAppProfile::Program().WriteProfileInt(kSettingsSection, kCdrSimWriteSetting, 0);
    m_simWrite = false;
  }
  // A speed test leaves simulated writing on in the drive whatever the setting says; a table of
  // contents written in that mode would close nothing.
  m_device->enableSimWrtMode(0);
  int written = 0;
  {
    CWritingTocDlg wait;
    wait.CreateModeless();
    RecorderUi().EnableOwner(m_owner, false);
    wait.Show();
    written = m_device->writeTOC();
  }
  RecorderUi().EnableOwner(m_owner, true);
  // The disc counts as closed only when it reads back with a table of contents.
  int flags = 0;
  int count = 0;
  _trkTime times[kMaxDiscTracks] = {};
  const bool closed = written && m_device->getDiscInfo(&flags, &count, times) && (flags & kDiscClosed) != 0;
  RecorderMessage(closed ? IDS_CDR_TOC_WRITTEN : IDS_CDR_TOC_FAILED);
  return true;
}

bool CAspiCDRecorder::EnsureSpeedTested(int factor) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  m_maxSpeedTested = GetMaxSpeedTested();
  int list[kSpeedListSize] = {};
  if (factor == 0) {
    const int current = m_device->setWrtSpeed(0);
    if (current <= m_maxSpeedTested) return true;
    RecorderMessage(IDS_CDR_NEW_RECORDER);
    m_device->getAllWrtSpeeds(list);
    if (list[0] == 0) {
      RecorderMessage(IDS_CDR_NO_SPEEDS);
      return false;
    }
  } else {
    RecorderMessage(IDS_CDR_SPEED_TEST_NOW);
    list[0] = factor;
  }
  if (!IsDiscWritable()) {
    RecorderMessage(IDS_CDR_INSERT_BLANK);
    return false;
  }
  for (int speed : ListedSpeeds(list)) {
    if (!m_device->setWrtSpeed(speed)) {
      m_device->getErrorInfo();
      RecorderMessage(IDS_CDR_SPEED_NOT_SET, framework::MB_OK, std::to_string(speed));
      return false;
    }
    if (TestSpeed(speed)) return true;
    // The user who cancelled a test wants no further test at another speed.
    if (m_testCancelled) return false;
  }
  if (factor == 0) RecorderMessage(IDS_CDR_TEST_FAILED_ALL);
  return false;
}

bool CAspiCDRecorder::TestSpeed(int factor) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  if (factor == 0) {
    RecorderMessage(IDS_CDR_INVALID_SPEED);
    return false;
  }
  const bool ok = TestWriteSpeed(factor);
  if (ok) {
    m_device->reset(1);
    if (GetMaxSpeedTested() < factor) SetMaxSpeedTested(factor);
  }
  m_testCancelled = m_cancelled.load();
  if (!m_testCancelled) RecorderMessage(ok ? IDS_CDR_TEST_PASSED : IDS_CDR_TEST_FAILED);
  m_cancelled = false;
  return ok;
}

bool CAspiCDRecorder::TestWriteSpeed(int factor) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  const int saved = m_device->setWrtSpeed(0);
  if (saved == 0 || !m_device->setWrtSpeed(factor)) {
    RecorderMessage(IDS_CDR_SPEED_ERROR);
    return false;
  }
  std::string folder = ImageFolder();
  if (folder.empty()) {
    RecorderMessage(IDS_TEMP_PATH_TOO_LONG);
    return false;
  }
  const uint32_t chunk = static_cast<uint32_t>(m_device->minWrtSize());
  if (chunk == 0 || !WriteTestFile(folder, chunk)) return false;
  const std::string testFile = folder + kTestFileName;

  CRecordProgressDlg& progress = ProgressDialog();
  progress.StartSpeedTest(factor);
  m_device->setProgressCtrlUI(progress.ProgressBar());
  RecorderUi().EnableOwner(m_owner, false);
  m_cancelled = false;
  progress.Show();
  // Cancel reaches AbortConversion, which ejects the disc, while the device library dispatches
  // this thread's messages during the test and lets the dialog, which blocks the other windows,
  // take the user's clicks.
  m_converting = true;
  std::vector<char> path(testFile.begin(), testFile.end());
  path.push_back('\0');
  bool ok = false;
  {
    platform::UserInputWhileBusy cancelAnswered;
    // A test the user cancelled never counts as passed, even when its last command completed.
    ok = m_device->testWrtOneTrack(path.data()) != 0 && !m_cancelled.load();
  }
  progress.Hide();
  m_device->setProgressCtrlUI(nullptr);
  if (!ok) {
    m_device->setWrtSpeed(saved);
    if (!m_cancelled.load()) {
      const int code = m_device->getErrorInfo();
      if (code != dravik::kCdrNoError) {
        ReportError(code);
      } else {
        RecorderMessage(IDS_CDR_UNKNOWN_ERROR);
      }
    }
  }
  m_converting = false;
  platform::DeleteFile(testFile);
  RecorderUi().EnableOwner(m_owner, true);
  return ok;
}

bool CAspiCDRecorder::WriteTestFile(std::string& folder, uint32_t size) {
  const std::vector<uint8_t> data(size, 0x01);
  while (!foundation::HasEnoughDiskSpace(folder, size)) {
    RecorderMessage(IDS_TEMP_FILE_FAILED);
    if (!RecorderUi().ChooseFolder(folder)) return false;
    if (folder.empty() || folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
  }
  const std::string path = folder + kTestFileName;
  // Never through a link: a stale test file of ours goes first, anything else stays.
  if (platform::IsPlainFile(path)) platform::DeleteFile(path);
  if (!platform::CreateFileExclusively(path)) return false;
  foundation::CFileIO file;
  if (file.Open(path, foundation::CFileIO::kModeWriteTest) != foundation::CFileIO::kOk) return false;
  size_t written = 0;
  const bool ok = file.Write(data.data(), data.size(), &written) == foundation::CFileIO::kOk && written == data.size();
  return file.Close() == foundation::CFileIO::kOk && ok;
}

bool CAspiCDRecorder::SelectWriteSpeed(int factor) {
  if (factor <= m_maxSpeedTested) return true;
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  if (RecorderMessage(IDS_CDR_OFFER_SPEED_TEST, framework::MB_YESNO) == framework::IDNO) return true;
  if (EnsureSpeedTested(factor)) {
    m_maxSpeedTested = factor;
    return true;
  }
  int list[kSpeedListSize] = {};
  m_device->getAllWrtSpeeds(list);
  int choice = 1;
  for (int speed : ListedSpeeds(list))
    if (speed < factor) choice = speed;
  m_device->setWrtSpeed(choice);
  return false;
}

}  // namespace cdrecord
