// The recorder over the device library: recording a track list, track by track, through a CD
// image.

#include <algorithm>
#include <chrono>

#include "cdrdevice/cdr_device.h"
#include "cdrecord/aspi_cd_recorder.h"
#include "cdrecord/conversion_watcher.h"
#include "cdrecord/device_library_gate.h"
#include "cdrecord/disc_time.h"
#include "cdrecord/record_progress_dlg.h"
#include "cdrecord/recorder_settings.h"
#include "cdrecord/recorder_ui.h"
#include "engine/engine_errors.h"
#include "engine/media_kinds.h"
#include "foundation/app_profile.h"
#include "foundation/file_tests.h"
#include "framework/message_box.h"
#include "media/cd_image_length.h"
#include "media/mp3_cd_image_chain.h"
#include "media/text_field.h"
#include "media/track_cd_image_chain.h"
#include "media/wav_cd_image_chain.h"
#include "organizer/track_title.h"
#include "platform/file_system.h"
#include "platform/private_files.h"
#include "platform/qt_message_pump.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "platform/writable_folder.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

namespace {

// How long the write thread waits for the image reader before it gives the track up.
constexpr int64_t kReaderWaitMs = 5000;
// How long the user-interface thread waits for the conversion thread to return from starting
// the chain.
constexpr int64_t kConversionStartWaitMs = 10000;
// The image is overwritten with zeros in blocks of this size before it is deleted: large
// enough that tens of megabytes take a few hundred writes, not tens of thousands.
constexpr size_t kWipeBlockBytes = 256 * 1024;

bool EndsWithSeparator(const std::string& folder) { return !folder.empty() && folder.back() == platform::kPathSeparator; }

std::unique_ptr<media::CConversionChain> MakeChain(const std::string& path, engine::CServiceBase* owner) {
  switch (media::CdImageSourceOf(path)) {
    case media::CdImageSource::kMp3: return std::make_unique<media::CMp3CdImageChain>(owner);
    case media::CdImageSource::kWav: return std::make_unique<media::CWavCdImageChain>(owner);
    case media::CdImageSource::kTrackFile: break;
  }
  return std::make_unique<media::CTrackCdImageChain>(owner);
}

}  // namespace

void CAspiCDRecorder::SignalPhaseEvent() {
  m_phaseEnded.Set();
  if (const uint64_t ui = m_uiThread.load()) platform::PostThreadMessage(ui, platform::WM_NULL, 0, 0);
}

void CAspiCDRecorder::EndPhase(std::atomic<bool>& flag) {
  flag = false;
  SignalPhaseEvent();
}

void CAspiCDRecorder::WaitWhile(const std::atomic<bool>& flag) {
  m_uiThread = platform::CurrentThreadId();
  platform::PumpWaitingMessages();
  while (flag.load()) {
    // Reset before the flag is looked at: a set left from an earlier wake would be taken for a
    // new one, and a phase that ends after the look sets it again and posts a wake.
    m_phaseEnded.Reset();
    if (!flag.load()) break;
    // Sleeps until a message, a timer or the wake posted with the event.
    platform::WaitAndPumpMessages(kUiWaitBoundMs);
    // Woken with the phase still on: the chain has finished converting, and the progress is
    // looked at now rather than at the dialog's next tick.
    if (flag.load() && m_phaseEnded.Wait(0) == platform::WaitResult::Signaled) ProgressDialog().CheckProgress();
  }
}

namespace {

// The chain reports engine codes while it converts; the two it can give then have messages of
// their own in the recorder's table: the image file refused a write (a full disk), or the
// decoder gave up on the track.
int ConversionFailure(int engineCode) {
  switch (engineCode) {
    case engine::kErrFileOpenFailed: return kResultImageFailed;
    case engine::kErrDecodeException:
    case engine::kErrDecoderFailed: return kResultUndecodable;
    default: return engineCode;
  }
}

}  // namespace

void CAspiCDRecorder::OnConversionError(int code) {
  int none = 0;
  m_phaseResult.compare_exchange_strong(none, ConversionFailure(code));
  EndPhase(m_converting);
}

void CAspiCDRecorder::WaitForConversionThread() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConversionStartWaitMs);
  while (m_conversionThreadRunning.load() && std::chrono::steady_clock::now() < deadline)
    m_phaseEnded.Wait(kUiWaitBoundMs);
}

bool CAspiCDRecorder::EnsureWorker() {
  if (!m_worker) m_worker = std::make_unique<foundation::CWorkerThread>();
  // The thread of the last phase may still be returning after it ended its phase.
  if (m_worker->IsRunning()) m_worker->Terminate(kConversionStartWaitMs);
  return !m_worker->IsRunning();
}

std::string CAspiCDRecorder::ImageFolder() {
  std::string folder = CAppProfile::Program().GetProfileString(kSettingsSection, kCdImagePath, "");
  if (!folder.empty()) {
    if (!EndsWithSeparator(folder)) folder += platform::kPathSeparator;
    // In a folder others write in too (the temporary folder), the image goes in a folder of
    // this user's own there: another user's image or link cannot stand in its way.
    if (platform::IsWritableFolder(folder)) {
      if (std::string own = platform::PrivateFolderIn(folder); !own.empty()) return own;
    }
  }
  folder = platform::UserScratchFolder();
  return platform::MakePrivateFolder(folder) ? folder : std::string();
}

int CAspiCDRecorder::Open(const std::string& path) {
  if (!m_watcher)
    m_watcher = std::make_unique<CConversionWatcher>([this](int code) { OnConversionError(code); },
                                                     [this] { SignalPhaseEvent(); });
  if (!m_chain) m_chain = MakeChain(path, m_watcher.get());
  if (m_chain && !m_imageReader) m_imageReader = std::make_unique<media::CWavReader>(nullptr);
  if (!m_chain || !m_imageReader) {
    RecorderMessage(IDS_CDR_OUT_OF_MEMORY);
    return kResultImageFailed;
  }
  int result = 0;
  if (m_chain->Open(path) != engine::kEngineOk) {
    ReportError(kResultSourceUnopenable);
    result = kResultSourceUnopenable;
  } else if (const int chosen = m_chain->SelectBestSongFile(engine::kSongFileEntire); chosen != engine::kEngineOk) {
    if (chosen == engine::kErrNoSongFile) {
      RecorderMessage(IDS_CDR_NO_STREAMS_IN_SONG);
    } else {
      ReportError(chosen);
    }
    result = chosen;
  }
  if (result == 0) {
    std::string folder = ImageFolder();
    const uint64_t seconds = static_cast<uint64_t>(std::max(0, m_chain->GetDuration())) / 1000;
    while (result == 0 && (folder.empty() || !foundation::HasEnoughDiskSpace(folder, ImageSpaceNeeded(seconds)))) {
      RecorderMessage(IDS_CDR_NO_DISK_SPACE);
      // Without a folder there is nowhere to put the image: the track ends here.
      if (!RecorderUi().ChooseFolder(folder)) {
        ReportError(kResultImageFailed);
        result = kResultImageFailed;
      } else if (!EndsWithSeparator(folder)) {
        folder += platform::kPathSeparator;
      }
    }
    if (result == 0 && !m_imageFolderLock.AcquireFolder(folder)) {
      // Another recording's image is there, and stays as it is.
      ReportError(kResultImageFailed);
      result = kResultImageFailed;
    }
    if (result == 0) {
      const std::string image = folder + kImageFileName;
      // An image left by an earlier run is wiped first, by the worker as after a track (a long
      // track's image takes a good part of a second); anything else there (a link another user
      // planted) is left alone and the track is not recorded.
      if (platform::IsPlainFile(image)) {
        m_imagePath = image;
        WipeImageFile();
      }
      if (!platform::CreateFileExclusively(image)) {
        ReportError(kResultImageFailed);
        result = kResultImageFailed;
      } else {
        m_imagePath = image;
        // The image is read back at once and wiped after the track: it need not reach the
        // disk first.
        m_chain->SetOutputSynced(false);
        if (m_chain->OpenOutput(image) != engine::kEngineOk) {
          ReportError(kResultImageFailed);
          result = kResultImageFailed;
        }
      }
    }
  }
  if (result != 0) {
    WipeImageFile();
    ReleaseMedia();
    m_imageFolderLock.Release();
  }
  return result;
}

void CAspiCDRecorder::ConversionThread(void* argument) {
  auto* self = static_cast<CAspiCDRecorder*>(argument);
  const int result = self->m_chain->Play();
  if (result != engine::kEngineOk) self->OnConversionError(result);
  self->m_worker->Exit();
  self->m_conversionThreadRunning = false;
  self->SignalPhaseEvent();
}

int CAspiCDRecorder::Play() {
  m_cancelled = false;
  m_phaseResult = 0;
  m_phaseEnded.Reset();
  m_converting = true;
  m_conversionThreadRunning = true;
  if (!EnsureWorker() || m_worker->Start(&CAspiCDRecorder::ConversionThread, this) != 0) {
    m_conversionThreadRunning = false;
    m_converting = false;
    return kResultNoData;
  }
  return 0;
}

int CAspiCDRecorder::GetProgressPercent() {
  if (m_writing.load()) {
    if (m_ring && m_ring->IsEndOfData()) return 100;
    const uint32_t total = m_totalSectors.load();
    if (total == 0) return 0;
    return static_cast<int>(std::min<uint64_t>(uint64_t{m_bytesWritten.load()} / kSectorBytes * 100 / total, 99));
  }
  // The chain is looked at once the conversion thread has left it to its own threads.
  if (m_converting.load() && m_chain && !m_conversionThreadRunning.load()) {
    if (m_chain->IsCompleted()) return 100;
    const int duration = m_chain->GetDuration();
    if (duration <= 0) return 0;
    return static_cast<int>(std::min<uint64_t>(uint64_t{m_chain->GetPosition()} * 100 / static_cast<uint64_t>(duration), 99));
  }
  return 0;
}

void CAspiCDRecorder::StopConversion(int) {
  if (!m_converting.load()) return;
  WaitForConversionThread();
  if (m_chain) m_chain->Stop();
  EndPhase(m_converting);
}

int CAspiCDRecorder::AbortConversion() {
  if (!m_converting.load()) return engine::kErrMissing;
  WaitForConversionThread();
  const int result = m_chain ? m_chain->Stop() : engine::kErrMissing;
  // The recording or speed test being cancelled holds the gate already.
  if (CDeviceLibraryHold hold(g_deviceLibraryGate, this); hold) m_device->reset(1);
  EndPhase(m_converting);
  return result;
}

int CAspiCDRecorder::Prepare() {
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return kResultDeviceSetup;
  m_chain->Unprepare();
  if (m_imageReader->Open(m_imagePath, 0) != engine::kEngineOk) {
    ReportError(kResultImageFailed);
    return kResultImageFailed;
  }
  const uint32_t chunk = static_cast<uint32_t>(m_device->minWrtSize());
  if (chunk == 0) {
    RecorderMessage(IDS_CDR_NO_MIN_WRITE_SIZE);
    return kResultImageFailed;
  }
  if (!m_consumer) m_consumer = std::make_unique<CImageConsumer>();
  m_ring = std::make_unique<engine::CRingBuffer>(size_t{kRingChunks} * chunk, m_imageReader.get(), m_consumer.get());
  if (m_ring->GetCapacity() == 0) {
    m_ring.reset();
    RecorderMessage(IDS_CDR_OUT_OF_MEMORY);
    return kResultImageFailed;
  }
  m_consumer->SetInput(m_ring.get());
  m_imageReader->SetOutput(m_ring.get());
  if (m_imageReader->Prepare() != engine::kEngineOk) {
    ReportError(kResultDeviceSetup);
    return kResultDeviceSetup;
  }
  m_chunkSize = static_cast<uint32_t>(m_device->minWrtSize());
  if (m_chunkSize == 0) {
    RecorderMessage(IDS_CDR_NO_MIN_WRITE_SIZE);
    return kResultImageFailed;
  }
  m_totalSectors = static_cast<uint32_t>(m_imageReader->GetDataLength()) / kSectorBytes;
  m_bytesWritten = 0;
  return 0;
}

void CAspiCDRecorder::StartWriteThread() {
  m_cancelled = false;
  m_phaseResult = 0;
  m_phaseEnded.Reset();
  m_writing = true;
  if (!EnsureWorker() || m_worker->Start(&CAspiCDRecorder::WriteThread, this) != 0) {
    m_phaseResult = kResultNoData;
    EndPhase(m_writing);
    return;
  }
  m_worker->SetPriority(platform::ThreadPriority::Highest);
}

void CAspiCDRecorder::WriteThread(void* argument) {
  auto* self = static_cast<CAspiCDRecorder*>(argument);
  int result = 0;
  {
    // The recording that started this thread holds the gate until the phase has ended; the
    // thread enters again as the same recorder, and leaves before it ends the phase, so that
    // the recording's own leave is the last.
    CDeviceLibraryHold hold(g_deviceLibraryGate, self);
    CCDRDEVICE& device = *self->m_device;
    if (!hold || !device.enableSimWrtMode(SimulatedWriteSetting() ? 1 : 0) || !device.setISRCcode(self->m_isrc.data()) ||
        !device.enableWriteTAOMode() || !device.displayCurrentSense())
      result = kResultDeviceSetup;
    if (result == 0) result = self->m_imageReader->Prepare();
    if (result == 0) result = self->WriteImage();
    // A track that ended short of its close (a refused chunk, a reader that stalled) still holds
    // the tray the first chunk locked; the user must get the disc out.
    if (hold) device.releaseTray();
    self->m_imageReader->Close();
  }
  self->m_phaseResult = result;
  self->m_worker->Exit();
  self->EndPhase(self->m_writing);
}

size_t CAspiCDRecorder::WaitForChunk(uint32_t chunk) {
  size_t readable = m_ring->GetReadable();
  while (readable < chunk && !m_ring->IsEndOfData()) {
    // The reader refills the ring inside this thread's commits; a short ring without an end
    // means it has not caught up, and a reader that never does ends the track.
    if (!m_consumer->WaitForData(kReaderWaitMs) && m_ring->GetReadable() == readable) return readable;
    readable = m_ring->GetReadable();
  }
  return m_ring->GetReadable();
}

int CAspiCDRecorder::WriteImage() {
  CCDRDEVICE& device = *m_device;
  const uint32_t chunk = m_chunkSize.load();
  size_t readable = WaitForChunk(chunk);
  if (readable == 0) return kResultNoData;
  bool wroteAny = false;
  for (;;) {
    // The user's Cancel takes effect between chunks: the track is ended where it stands, as
    // the drive closes a track, and the disc stays open.
    if (m_cancelled.load()) {
      device.finishWriteToCurrentTrack();
      return wroteAny ? kResultCancelledInTrack : kResultCancelledBeforeAudio;
    }
    const bool endOfData = m_ring->IsEndOfData();
    // Less than a chunk with more to come: the reader stalled and the track cannot be ended.
    if (!endOfData && readable < chunk) return kResultFinishFailed;
    const bool last = endOfData && readable <= chunk;
    const size_t n = last ? readable : chunk;
    uint8_t* data = m_ring->ReserveRead(n);
    if (!data) return kResultFinishFailed;
    m_bytesWritten += static_cast<uint32_t>(n);
    if (!device.writeToCurrentTrack(data, n, last ? 1 : 0)) {
      m_ring->CancelRead();
      // Some families give no code for a refused chunk; it is a failed write all the same.
      const int code = device.getErrorInfo();
      return code != dravik::kCdrNoError ? code : dravik::kCdrWriteFailed;
    }
    m_ring->CommitRead(n);
    wroteAny = true;
    if (last) {
      const int finished = device.finishWriteToCurrentTrack();
      device.readTrackInfo(1);
      return finished ? 0 : kResultFinishFailed;
    }
    readable = WaitForChunk(chunk);
    // The end of data came with nothing after a full chunk: the track never got its last chunk.
    if (readable == 0) return kResultFinishFailed;
  }
}

int CAspiCDRecorder::Close() {
  AbortConversion();
  WaitForConversionThread();
  if (m_chain) {
    m_chain->Close();
    m_chain.reset();
  }
  if (m_imageReader) m_imageReader->Close();
  if (m_ring) {
    m_imageReader->ClearOutput();
    if (m_consumer) m_consumer->ClearInput();
    m_ring->DetachListeners();
    m_ring.reset();
  }
  WipeImageFile();
  m_imageFolderLock.Release();
  return 0;
}

void CAspiCDRecorder::ReleaseMedia() {
  if (m_ring) m_ring->DetachListeners();
  m_chain.reset();
  m_imageReader.reset();
  m_ring.reset();
}

void CAspiCDRecorder::WipeThread(void* argument) {
  auto* self = static_cast<CAspiCDRecorder*>(argument);
  platform::WipeAndDeleteFile(self->m_imagePath, kWipeBlockBytes);
  // Exit comes before the phase's end: once the window thread sees the end, the recorder may go.
  self->m_worker->Exit();
  self->EndPhase(self->m_wiping);
}

void CAspiCDRecorder::WipeImageFile() {
  if (m_imagePath.empty()) return;
  // Overwriting the image of a long track takes a good part of a second: the worker does it
  // while this thread keeps the windows answering.
  m_wiping = true;
  if (EnsureWorker() && m_worker->Start(&CAspiCDRecorder::WipeThread, this) == 0) {
    WaitWhile(m_wiping);
  } else {
    m_wiping = false;
    platform::WipeAndDeleteFile(m_imagePath, kWipeBlockBytes);
  }
  m_imagePath.clear();
}

bool CAspiCDRecorder::RecordTrackList() {
  m_tracksRecorded = 0;
  // The Cancel of an earlier recording must not stop this one before its first track.
  m_cancelled = false;
  // Held to the end: the write threads and the user's Cancel enter again as this recorder, and
  // no other recorder re-initialises or re-selects the device while the disc is written.
  CDeviceLibraryHold hold(g_deviceLibraryGate, this);
  if (!hold) return false;
  if (!EnsureSpeedTested(0)) return false;
  if (!IsDiscWritable()) {
    RecorderMessage(IDS_CDR_NO_WRITABLE_DISC);
    return false;
  }
  m_simWrite = SimulatedWriteSetting();
  m_device->enableSimWrtMode(m_simWrite ? 1 : 0);
  if (m_trackList.GetCount() == 0) {
    RecorderMessage(IDS_CDR_TRACK_LIST_UNREADABLE);
    return false;
  }
  if (IsAutoInsertOn() && m_autoInsertWarning.ShouldShow() && m_autoInsertWarning.DoModal() == framework::IDOK) {
    // The setting takes effect at the next start of the system, which the player never forces:
    // the user is told and recording goes on.
    if (DisableAutoInsert()) {
      RecorderMessage(IDS_CDR_AUTO_INSERT_OFF);
    } else {
      RecorderMessage(IDS_CDR_AUTO_INSERT_FAILED);
    }
  }
  if (m_recordWarning.ShouldShow() && m_recordWarning.DoModal() == framework::IDCANCEL) return false;

  CRecordProgressDlg& progress = ProgressDialog();
  RecorderUi().EnableOwner(m_owner, false);
  bool stopped = false;
  for (int i = 0; i < m_trackList.GetCount() && !stopped; ++i) {
    media::songlist_entry entry{};
    if (!m_trackList.GetEntry(i, entry)) {
      RecorderMessage(IDS_CDR_TRACK_LIST_UNREADABLE);
      stopped = true;
      break;
    }
    const std::string path(media::FieldText(entry.path));
    const std::string title = organizer::MakeTrackTitle(path, media::FieldText(entry.title));
    // A Cancel that came after the last track's last chunk stops before this one.
    if (m_cancelled.load()) {
      ReportTrackFailure(kResultCancelledBeforeAudio, title);
      stopped = true;
      break;
    }
    const int opened = Open(path);
    if (opened == kResultSourceUnopenable) {
      RecorderMessage(IDS_CDR_SOURCE_UNOPENABLE, framework::MB_OK, path);
      if (RecorderMessage(IDS_CDR_CONTINUE_OTHERS, framework::MB_YESNO) == framework::IDNO) stopped = true;
      if (stopped) break;
      continue;
    }
    if (opened != 0) {
      RecorderMessage(IDS_CDR_STOPPED_AT_TRACK, framework::MB_OK, title);
      stopped = true;
      break;
    }
    progress.SetSongName(title);
    progress.StartConvert();
    // No ISRC: 40h, which the drive families read as none, and eleven zero bytes.
    m_isrc.fill(0);
    m_isrc[0] = 0x40;
    if (const int played = Play(); played != 0) {
      ReportTrackFailure(played, title);
      Close();
      stopped = true;
      break;
    }
    progress.Show();
    WaitWhile(m_converting);
    WaitForConversionThread();
    progress.Hide();
    if (m_phaseResult.load() != 0) {
      ReportTrackFailure(m_phaseResult.load(), title);
      Close();
      stopped = true;
      break;
    }
    if (m_cancelled.load()) {
      Close();
      ReportTrackFailure(kResultCancelledBeforeAudio, title);
      stopped = true;
      break;
    }
    progress.StartWrite(m_simWrite.load());
    progress.Show();
    if (Prepare() != 0) {
      progress.Hide();
      Close();
      RecorderMessage(IDS_CDR_STOPPED_AT_TRACK, framework::MB_OK, title);
      stopped = true;
      break;
    }
    StartWriteThread();
    WaitWhile(m_writing);
    progress.Hide();
    const int written = m_phaseResult.load();
    Close();
    if (written != 0) {
      ReportTrackFailure(written, title);
      stopped = true;
      break;
    }
    if (m_tracksRecorded == i) ++m_tracksRecorded;
  }
  RecorderUi().EnableOwner(m_owner, true);
  if (!stopped) {
    const int count = m_tracksRecorded;
    // A simulated write put nothing on the disc, and the count is this run's, not the disc's.
    RecorderMessage(m_simWrite.load() ? IDS_CDR_SIMULATION_DONE : IDS_CDR_RECORDING_DONE, framework::MB_OK,
                    std::to_string(count) + (count == 1 ? " track" : " tracks"));
  }
  return true;
}

}  // namespace cdrecord
