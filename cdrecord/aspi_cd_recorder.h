#pragma once
// CAspiCDRecorder: the recorder over the device library Dravik. It binds the device object the
// library made when it was loaded, passes device, speed and disc questions to it, and records a
// track list: each track is converted into a CD image (a 44,100 Hz 16-bit stereo WAV file in a
// private folder) by a conversion chain on a conversion thread, then read back into a ring of
// four chunks and written track-at-once in chunks of the drive's minimum write size by a write
// thread at the highest priority. The image is wiped and deleted after each track. It also
// closes discs, runs the write-speed test and checks the recorder's Auto Insert Notification.
//
// Threads: the operations run on the user-interface thread, which waits for each phase while
// dispatching its window messages: its messages, the progress dialog's timers and the phase's
// end (posted to it) wake it, and no wait lasts longer than kUiWaitBoundMs. The conversion thread
// only starts the chain; the chain converts on its own threads. The write thread alone calls
// the device while it writes. Every operation that uses the device library holds the process's
// gate (device_library_gate.h) as this recorder: RecordTrackList, CloseDisc and the speed tests
// for their whole span, which covers the write thread. One that another recorder holds the gate
// against fails as a device that does not answer (false or 0), with no message. Flags, counters
// and the phase result they share are atomic; each flag is cleared by one side and polled by the
// other. The ring has its own lock.
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "cdrecord/cd_recorder.h"
#include "cdrecord/device_library_gate.h"
#include "cdrecord/image_consumer.h"
#include "cdrecord/recording_warnings.h"
#include "engine/ring_buffer.h"
#include "foundation/worker_thread.h"
#include "media/conversion_chain.h"
#include "media/wav_reader.h"
#include "platform/event.h"
#include "platform/file_lock.h"
#include "platform/shared_library.h"

class CCDRDEVICE;

namespace cdrecord {

class CConversionWatcher;

// The longest the user-interface thread waits before it looks at a phase's flag again; the
// phase's end wakes it sooner.
inline constexpr int64_t kUiWaitBoundMs = 250;
// The image's file name in its folder, and the write-test file's.
inline constexpr const char* kImageFileName = "qvtmpcdi";
inline constexpr const char* kTestFileName = "cdwrtst";
// The transport library the device library loads by name.
inline constexpr const char* kTransportLibrary = "wnaspi32.dll";
// One sector of CD audio.
inline constexpr uint32_t kSectorBytes = 2352;
// Chunks in the ring between the image reader and the write thread.
inline constexpr int kRingChunks = 4;

// Result codes of the recorder's phases beyond the device's own (dravik::kCdr*, 1 to 8); a
// refused chunk the device gives no code for counts as dravik::kCdrWriteFailed.
inline constexpr int kResultFinishFailed = 9;  // the track was not finished
inline constexpr int kResultNoData = -1;       // nothing to write, or no worker thread
inline constexpr int kResultSourceUnopenable = -3;
inline constexpr int kResultImageFailed = -4;  // the image file or the write buffers
inline constexpr int kResultDeviceSetup = -6;  // drive setup or image reader
// The user cancelled the write: after some of the track's audio, or before any.
inline constexpr int kResultCancelledInTrack = -20;
inline constexpr int kResultCancelledBeforeAudio = -21;
// Codes that reach the message table unchanged from a chain's song-file selection or start;
// no chain of ours gives them there today. A decoder that gives up while a track converts
// counts as undecodable.
inline constexpr int kResultNoCdImage = -2;
inline constexpr int kResultUndecodable = -13;

class CAspiCDRecorder : public CCDRecorder {
 public:
  explicit CAspiCDRecorder(platform::HWND owner);
  ~CAspiCDRecorder() override;

  bool ProbeDevice() override { return LoadDevice(true); }
  bool Init() override;
  bool GetDeviceList(platform::CStringArray** list) override;
  bool SelectDevice(int index) override;
  int CurrentDeviceIndex() override;
  bool EnableSimulatedWrite(int on) override;
  bool IsDiscWritable() override;
  bool GetDiscInfo(int* flags, int* trackCount, _trkTime* times, DiscTime* freeTime) override;
  int GetAllWriteSpeeds(int* speeds) override;
  int SetWriteSpeed(int factor) override;
  int GetWriteSpeed() override;
  bool SelectWriteSpeed(int factor) override;
  void GetDeviceName(std::string& name) override;
  bool RunSpeedTest(int factor) override { return EnsureSpeedTested(factor); }
  bool SetTrackList(const media::CSongList& list) override;
  bool RecordTrackList() override;
  bool CloseDisc() override;
  void SetCancelled(int cancelled) override { m_cancelled = cancelled != 0; }
  int GetProgressPercent() override;
  int AbortConversion() override;
  void StopConversion(int unused) override;
  // Loads the device; unless quiet, a failure is explained (also when no drive was found).
  bool LoadDevice(bool quiet) override;

  // Shows the message of a phase's result code; 0 shows nothing.
  void ReportError(int code);
  // The message of a track's failed conversion or write, then which track it was and what
  // became of the disc and the queue.
  void ReportTrackFailure(int code, const std::string& track);
  // Factor 0: makes sure the current speed was tested, testing the drive's speeds when not;
  // factor n: tests speed n. True when a test passed or none was needed.
  bool EnsureSpeedTested(int factor);
  bool TestSpeed(int factor);
  bool TestWriteSpeed(int factor);
  // Writes size bytes of 0x01 as the test file in folder (changed when the user picks another).
  bool WriteTestFile(std::string& folder, uint32_t size);
  // The Auto Insert Notification of the recorder's model in the registry store.
  bool IsAutoInsertOn();
  bool DisableAutoInsert();

  // The per-track steps of RecordTrackList.
  int Open(const std::string& path);
  int Play();
  int Prepare();
  int Close();
  void StartWriteThread();

  // The folder of the image and the test file: the settings' "CD image path", else the user's
  // private scratch folder.
  std::string ImageFolder();
  const std::string& ImagePath() const { return m_imagePath; }
  bool IsConverting() const { return m_converting.load(); }
  bool IsWriting() const { return m_writing.load(); }
  int PhaseResult() const { return m_phaseResult.load(); }
  // Tracks the last RecordTrackList wrote and finished.
  int TracksRecorded() const override { return m_tracksRecorded; }

 private:
  int LoadDeviceLibrary(bool quiet) REQUIRES(g_deviceLibraryGate);
  // Message 1070 without any SCSI device, else the question 1093 (and the support page).
  void ReportNoRecorder() REQUIRES(g_deviceLibraryGate);
  static void ConversionThread(void* recorder);
  static void WriteThread(void* recorder);
  // Wipes and deletes the image (m_imagePath, which the user-interface thread leaves alone
  // while m_wiping is set).
  static void WipeThread(void* recorder);
  int WriteImage() REQUIRES(g_deviceLibraryGate);
  void ReleaseMedia();
  void WipeImageFile();
  // Dispatches the user-interface thread's messages until flag clears, looking at the flag
  // whenever something wakes the thread and at least every kUiWaitBoundMs.
  void WaitWhile(const std::atomic<bool>& flag);
  // Clears a phase's flag and wakes the user-interface thread's wait.
  void EndPhase(std::atomic<bool>& flag);
  // Sets m_phaseEnded and posts to the user-interface thread, which may be waiting for messages.
  void SignalPhaseEvent();
  // The conversion failed on the chain's threads: the phase ends with code.
  void OnConversionError(int code);
  // Waits (bounded) until the conversion thread has returned from starting the chain.
  void WaitForConversionThread();
  // Waits (bounded) for the image reader to fill a chunk or reach the end; what is readable.
  size_t WaitForChunk(uint32_t chunk);
  // Which search of the Auto Insert Notification runs.
  bool SearchAutoInsert(bool switchOff);
  // Makes sure the worker exists; false when it cannot be made.
  bool EnsureWorker();

  // Set at construction; the device is used only with the gate held.
  CCDRDEVICE* const m_device PT_GUARDED_BY(g_deviceLibraryGate);
  // The user-interface thread's.
  CRecordWarningDlg m_recordWarning;
  CAutoInsertWarningDlg m_autoInsertWarning;
  std::unique_ptr<CConversionWatcher> m_watcher;
  std::unique_ptr<media::CConversionChain> m_chain;
  std::unique_ptr<media::CWavReader> m_imageReader;
  std::unique_ptr<CImageConsumer> m_consumer;
  std::unique_ptr<engine::CRingBuffer> m_ring;
  std::unique_ptr<foundation::CWorkerThread> m_worker;
  std::string m_imagePath;
  // Held from a track's Open to its image's wipe: another recording (a second program of this
  // user's) finds the folder taken and leaves the image alone.
  platform::FileLock m_imageFolderLock;
  int m_maxSpeedTested = 0;
  int m_tracksRecorded = 0;
  bool m_testCancelled = false;  // the last speed test ended by the user's Cancel
  bool m_initTried = false;      // the last load reached the device's scan
  // The device library's second reference, kept while the recorder lives.
  std::unique_ptr<platform::SharedLibrary> m_library;
  // Shared with the conversion and write threads and the progress dialog.
  std::atomic<bool> m_converting{false};
  std::atomic<bool> m_writing{false};
  std::atomic<bool> m_wiping{false};
  std::atomic<bool> m_conversionThreadRunning{false};
  platform::Event m_phaseEnded{true, false};
  // The thread that waits in WaitWhile, 0 before the first wait.
  std::atomic<uint64_t> m_uiThread{0};
  std::atomic<int> m_phaseResult{0};
  std::atomic<uint32_t> m_chunkSize{0};
  std::atomic<uint32_t> m_bytesWritten{0};
  std::atomic<uint32_t> m_totalSectors{0};
  // Set before the write thread starts, read by it.
  std::array<char, 12> m_isrc{};
};

}  // namespace cdrecord
