// The recorder over the device library: binding, devices, disc information and the messages
// of result codes.
#include "cdrecord/aspi_cd_recorder.h"

#include <cstring>
#include <vector>

#include "cdrdevice/cdr_device.h"
#include "cdrecord/conversion_watcher.h"
#include "cdrecord/device_library_gate.h"
#include "cdrecord/disc_time.h"
#include "cdrecord/record_progress_dlg.h"
#include "cdrecord/recorder_settings.h"
#include "cdrecord/recorder_ui.h"
#include "engine/engine_errors.h"
#include "foundation/app_profile.h"
#include "framework/message_box.h"
#include "platform/file_system.h"
#include "platform/shared_library.h"
#include "platform/shell_open.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

namespace {

// The device library, loaded by name beside its load-time binding.
constexpr const char* kDeviceLibrary = "dravik.dll";
// Where the user learns of recorders that newer players support.
constexpr const char* kSupportPage = "https://www.tavoroaudio.example/cdr-support/";
// getDiscInfo is asked this often for a non-zero flag word.
constexpr int kDiscInfoTries = 3;

// The transport library's file in the program's folder, when one is there.
bool TransportLibraryPresent(std::string* missing) {
  const std::vector<std::string> candidates = platform::SharedLibrary::Candidates(kTransportLibrary);
  for (const auto& candidate : candidates)
    if (candidate.find(platform::kPathSeparator) != std::string::npos && platform::FileExists(candidate)) return true;
  *missing = candidates.empty() ? kTransportLibrary : candidates.front();
  return false;
}

}  // namespace

// How long a recorder going away waits for its worker's procedure to return.
constexpr int64_t kWorkerEndWaitMs = 5000;

CAspiCDRecorder::CAspiCDRecorder(platform::HWND owner) : CCDRecorder(owner), m_device(g_pCDRDev) {}

CAspiCDRecorder::~CAspiCDRecorder() {
  // The threads end before what they use goes, the worker while it is still there to be asked.
  if (m_worker) m_worker->Terminate(kWorkerEndWaitMs);
  m_worker.reset();
  m_progress.reset();
  ReleaseMedia();
}

int CAspiCDRecorder::LoadDeviceLibrary(bool quiet) {
  std::string missing;
  if (!TransportLibraryPresent(&missing)) {
    if (!quiet) RecorderMessageOver(m_owner, IDS_CDR_NO_TRANSPORT, framework::MB_ICONEXCLAMATION, missing);
    return 0;
  }
  if (!m_library) {
    m_library = platform::SharedLibrary::Load(kDeviceLibrary);
    if (!m_library) {
      if (!quiet) RecorderMessageOver(m_owner, IDS_CDR_NO_LIBRARY);
      return 0;
    }
  }
  if (!m_device) return 0;
  m_initTried = true;
  std::string name = CAppProfile::Program().GetProfileString(kSettingsSection, kDefaultDeviceEntry, "");
  if (name.empty()) return m_device->init(nullptr);
  std::vector<char> text(name.begin(), name.end());
  text.push_back('\0');
  if (m_device->init(text.data())) return 1;
  return m_device->init(nullptr);
}

bool CAspiCDRecorder::LoadDevice(bool quiet) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  m_initTried = false;
  const int loaded = LoadDeviceLibrary(quiet);
  // The factory hands back no recorder when this fails, and no Init follows to say why.
  if (!loaded && !quiet && m_initTried) ReportNoRecorder();
  return loaded == 1;
}

bool CAspiCDRecorder::Init() {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  const int loaded = LoadDeviceLibrary(false);
  if (!m_device) return false;
  if (loaded) {
    m_simWrite = SimulatedWriteSetting();
    m_maxSpeedTested = GetMaxSpeedTested();
    return true;
  }
  ReportNoRecorder();
  return false;
}

void CAspiCDRecorder::ReportNoRecorder() {
  // Over the window the recorder was made for, which may not be the active one yet.
  if (!m_device->scsiDevicePresent()) {
    RecorderMessageOver(m_owner, IDS_CDR_NO_RECORDER, framework::MB_ICONEXCLAMATION);
  } else if (RecorderMessageOver(m_owner, IDS_CDR_UNSUPPORTED_RECORDER, framework::MB_YESNO) == framework::IDYES) {
    platform::ShellOpen(kSupportPage);
  }
}

bool CAspiCDRecorder::GetDeviceList(platform::CStringArray** list) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold || !m_device) return false;
  m_device->GetDeviceList(list);
  return true;
}

bool CAspiCDRecorder::SelectDevice(int index) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold || !m_device) return false;
  m_device->SetCurrentDevice(index);
  m_device->setWrtSpeed(0);
  return true;
}

int CAspiCDRecorder::CurrentDeviceIndex() {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  return hold && m_device ? m_device->GetCurrentDevice() : -1;
}

bool CAspiCDRecorder::EnableSimulatedWrite(int on) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold || !m_device->enableSimWrtMode(on)) return false;
  m_simWrite = on != 0;
  return true;
}

int CAspiCDRecorder::GetAllWriteSpeeds(int* speeds) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  return hold ? m_device->getAllWrtSpeeds(speeds) : 0;
}

int CAspiCDRecorder::SetWriteSpeed(int factor) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  return hold ? m_device->setWrtSpeed(factor) : 0;
}

int CAspiCDRecorder::GetWriteSpeed() { return SetWriteSpeed(0); }

void CAspiCDRecorder::GetDeviceName(std::string& name) {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  name = hold && m_device->m_vendorProduct ? m_device->m_vendorProduct : "";
}

bool CAspiCDRecorder::SetTrackList(const media::CSongList& list) {
  m_trackList.Copy(list);
  return true;
}

bool CAspiCDRecorder::GetDiscInfo(int* flags, int* trackCount, _trkTime* times, DiscTime* freeTime) {
  *flags = 0;
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  for (int i = 0; i < kDiscInfoTries && *flags == 0; ++i) m_device->getDiscInfo(flags, trackCount, times);
  if (*flags == 0) return false;
  // The count comes from the drive: never more than the caller's array holds.
  if (*trackCount < 0) *trackCount = 0;
  if (*trackCount > kMaxDiscTracks) *trackCount = kMaxDiscTracks;
  // The room the drive reports for the disc in it; the used part up to where the last track
  // ends, so that each track after it counts its own pause.
  unsigned long capacity = 0;
  unsigned long next = 0;
  unsigned long used = RecordedEndBlocks(times, *trackCount);
  if (m_device->getDiscSpace(&capacity, &next)) {
    used = next;
    if (*trackCount > 0 && next >= static_cast<unsigned long>(kTrackPauseBlocks)) used -= kTrackPauseBlocks;
  }
  *freeTime = FreeDiscTime(*flags, capacity, used);
  return true;
}

bool CAspiCDRecorder::IsDiscWritable() {
  int flags = 0;
  int count = 0;
  _trkTime times[kMaxDiscTracks] = {};
  DiscTime free;
  return GetDiscInfo(&flags, &count, times, &free) && IsWritableDisc(flags);
}

void CAspiCDRecorder::ReportError(int code) {
  unsigned id = IDS_CDR_UNKNOWN_ERROR;
  switch (code) {
    case dravik::kCdrNoError: return;
    case dravik::kCdrBufferUnderrun: id = IDS_CDR_UNDERRUN; break;
    case dravik::kCdrSpeedUnreadable:
    case dravik::kCdrSpeedNotSet: id = IDS_CDR_SPEED_ERROR; break;
    case dravik::kCdrNotReady: id = IDS_CDR_NOT_READY; break;
    case dravik::kCdrWriteFailed: id = IDS_CDR_WRITE_FAILED; break;
    case kResultFinishFailed: id = IDS_CDR_FINISH_FAILED; break;
    case kResultNoData: id = IDS_CDR_NO_AUDIO_STREAMS; break;
    case kResultNoCdImage: id = IDS_CDR_NO_CD_IMAGE; break;
    case kResultSourceUnopenable: id = IDS_CDR_TRACK_UNOPENABLE; break;
    case kResultImageFailed: id = IDS_CDR_IMAGE_UNOPENABLE; break;
    case engine::kErrNoDevice: id = IDS_CDR_INIT_PROBLEM; break;
    case kResultDeviceSetup: id = IDS_CDR_DEVICE_START_PROBLEM; break;
    case kResultUndecodable: id = IDS_CDR_TRACK_UNDECODABLE; break;
    default: break;
  }
  RecorderMessage(id);
}

void CAspiCDRecorder::ReportTrackFailure(int code, const std::string& track) {
  switch (code) {
    case kResultCancelledInTrack: RecorderMessage(IDS_CDR_CANCELLED_IN_TRACK, framework::MB_OK, track); return;
    case kResultCancelledBeforeAudio: RecorderMessage(IDS_CDR_CANCELLED_BEFORE, framework::MB_OK, track); return;
    default: break;
  }
  ReportError(code);
  RecorderMessage(IDS_CDR_STOPPED_AT_TRACK, framework::MB_OK, track);
}

bool SimulatedWriteSetting() {
  return CAppProfile::Program().GetProfileInt(kSettingsSection, kCdrSimWriteSetting, 0) != 0;
}

}  // namespace cdrecord
