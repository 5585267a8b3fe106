#pragma once
// CCDRecorder: the player's abstract CD recorder. The pages that record, the options page and
// the progress dialog talk to a recorder only through these operations, so that the recorder
// over the device library and the demo recorder serve them alike. Recorders over the device
// library are made only by the factory (foundation/cd_recorder_factory.h).
//
// Threads: every operation runs on the user-interface thread, except that IsCancelled,
// SetCancelled, GetProgressPercent, AbortConversion and StopConversion may run while the
// recorder's own conversion or write thread works; the flags they share are atomic.
#include <atomic>
#include <memory>
#include <string>

#include "cdrdevice/trk_time.h"
#include "foundation/cd_recorder_factory.h"
#include "media/song_list.h"
#include "platform/string_array.h"
#include "platform/window_types.h"

namespace cdrecord {

class CRecordProgressDlg;

// Speed lists hold at most this many factors, highest first, ended by a 0 when shorter.
inline constexpr int kSpeedListSize = 7;
// Track times of a disc: one per possible track.
inline constexpr int kMaxDiscTracks = 99;

// Free or used disc time.
struct DiscTime {
  int minutes = 0;
  int seconds = 0;
};

class CCDRecorder : public foundation::CCdRecorderBase {
 public:
  explicit CCDRecorder(platform::HWND owner);
  ~CCDRecorder() override;
  CCDRecorder(const CCDRecorder&) = delete;
  CCDRecorder& operator=(const CCDRecorder&) = delete;

  // Whether a device can be loaded, without messages.
  virtual bool ProbeDevice() = 0;
  // Loads the device with messages; reads the simulated-write setting and the tested speed.
  virtual bool Init() = 0;
  // A new array of device names, which the caller deletes; false leaves *list as it was.
  virtual bool GetDeviceList(platform::CStringArray** list) = 0;
  virtual bool SelectDevice(int index) = 0;
  // The list index of the current device; -1 when the recorder cannot tell (its name alone may
  // then say, when no other device has it).
  virtual int CurrentDeviceIndex() { return -1; }
  virtual bool EnableSimulatedWrite(int on) = 0;
  // A disc is present and more tracks can be written to it.
  virtual bool IsDiscWritable() = 0;
  // Disc flags, tracks on the disc, their times (kMaxDiscTracks entries) and the free time.
  virtual bool GetDiscInfo(int* flags, int* trackCount, _trkTime* times, DiscTime* freeTime) = 0;
  // Writes the drive's speed factors into a list of kSpeedListSize, highest first, no terminator.
  virtual int GetAllWriteSpeeds(int* speeds) = 0;
  // The factor in effect before; 0 on failure.
  virtual int SetWriteSpeed(int factor) = 0;
  virtual int GetWriteSpeed() = 0;
  // The highest factor that passed the write-speed test; kept in the profile.
  virtual int GetMaxSpeedTested();
  virtual void SetMaxSpeedTested(int factor);
  // The user picked a speed: offers the write-speed test when it was never tested.
  virtual bool SelectWriteSpeed(int factor) = 0;
  virtual void GetDeviceName(std::string& name) = 0;
  virtual bool RunSpeedTest(int factor) = 0;
  virtual bool SetTrackList(const media::CSongList& list) = 0;
  // Records every track of the list; false when nothing was attempted.
  virtual bool RecordTrackList() = 0;
  // Tracks of the list the last RecordTrackList wrote in full, from the first: the others stay
  // queued.
  virtual int TracksRecorded() const { return m_trackList.GetCount(); }
  virtual bool CloseDisc() = 0;
  bool IsCancelled() const { return m_cancelled.load(); }
  virtual void SetCancelled(int cancelled) = 0;
  // The running conversion or write: 0 to 99, 100 when the phase has ended.
  virtual int GetProgressPercent() = 0;
  // The user cancelled: stops the conversion and ejects the disc.
  virtual int AbortConversion() = 0;
  // The conversion reached 100 %: stops the chain.
  virtual void StopConversion(int unused) = 0;

  platform::HWND GetOwner() const { return m_owner; }
  const media::CSongList& GetTrackList() const { return m_trackList; }
  bool IsSimulatedWrite() const { return m_simWrite.load(); }

 protected:
  // The progress dialog, made on first need.
  CRecordProgressDlg& ProgressDialog();

  // Set at construction.
  const platform::HWND m_owner;
  // The user-interface thread's.
  media::CSongList m_trackList;
  std::unique_ptr<CRecordProgressDlg> m_progress;
  // Shared with the recorder's threads and the progress dialog.
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_simWrite{false};
};

}  // namespace cdrecord
