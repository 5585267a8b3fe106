#pragma once
// CDemoCDRecorder: the recorder of the player's demo mode. It has no device and never loads the
// device library; it lists no devices, answers every question with a constant, and its only
// work is copying and checking a track list.
//
// Threads: as the recorder interface.
#include "cdrecord/cd_recorder.h"

namespace cdrecord {

class CDemoCDRecorder : public CCDRecorder {
 public:
  explicit CDemoCDRecorder(platform::HWND owner) : CCDRecorder(owner) {}

  bool ProbeDevice() override { return true; }
  bool Init() override { return true; }
  bool GetDeviceList(platform::CStringArray**) override { return false; }
  bool SelectDevice(int) override { return false; }
  bool EnableSimulatedWrite(int) override { return true; }
  bool IsDiscWritable() override { return true; }
  bool GetDiscInfo(int*, int*, _trkTime*, DiscTime*) override { return true; }
  int GetAllWriteSpeeds(int*) override { return 0; }
  int SetWriteSpeed(int) override { return 0; }
  int GetWriteSpeed() override { return 0; }
  bool SelectWriteSpeed(int) override { return true; }
  void GetDeviceName(std::string&) override {}
  bool RunSpeedTest(int) override { return true; }
  bool SetTrackList(const media::CSongList& list) override;
  // Checks that the list has entries and that each unpacks; nothing is written.
  bool RecordTrackList() override;
  bool CloseDisc() override { return true; }
  void SetCancelled(int cancelled) override { m_cancelled = cancelled != 0; }
  int GetProgressPercent() override { return 0; }
  int AbortConversion() override { return 0; }
  void StopConversion(int) override {}
  bool LoadDevice(bool) override { return false; }
};

}  // namespace cdrecord
