#pragma once
// Dravik's one exported class: finds the supported CD recorders on the SCSI buses, keeps their
// names, owns the drive object of the current recorder and forwards the caller's operations to
// it; moves the caller's progress bar and runs the one-minute write-speed test. The library
// creates the single instance, g_pCDRDev, when it is loaded and deletes it when it is unloaded.
//
// Thread contract: members are called from one thread at a time, the caller's. While a SCSI
// command is outstanding that thread's window messages are dispatched; a handler that calls a
// member then gets 0 for anything that would send a command, except reset, which runs once the
// outstanding command has ended and makes the interrupted operation fail.
#include "cdrdevice/cdr_errors.h"
#include "cdrdevice/trk_time.h"
#include "cdrdevice/caller_windows.h"
#include "platform/string_array.h"

#define DRAVIK_EXPORT __attribute__((visibility("default")))

namespace dravik {
class CScsiCdr;
}

class DRAVIK_EXPORT CCDRDEVICE {
 public:
  CCDRDEVICE();
  ~CCDRDEVICE();
  CCDRDEVICE(const CCDRDEVICE&) = delete;
  // Two objects would own and free one drive object.
  CCDRDEVICE& operator=(const CCDRDEVICE&) = delete;

  static CCDRDEVICE* Instance();

  int init(char* name);
  // The caller owns and deletes the array.
  int GetDeviceList(platform::CStringArray** out);
  // Opens the recorder at that row of the list: recorders of one model share a name, so the
  // row's position in the scan says which one.
  int SetCurrentDevice(int index);
  // The list row of the current drive; -1 without a drive, or when its name is on several rows
  // and it was not chosen by row.
  int GetCurrentDevice();
  int scsiDevicePresent();
  int readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length);
  int setISRCcode(const char* const isrc);
  int readISRCcode(short track, char* const isrc);
  int setUPCcode(const char* const upc);
  int readUPCCode(char* const upc);
  int getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length);
  int getTrackTimeLen(short track, _trkTime* time);
  unsigned long minWrtSize();
  int setWrtSpeed(int factor);
  int getAllWrtSpeeds(int* factors);
  int readTOC(_trkTime* tracks, _trkTime* total);
  int getDiscInfo(int* flags, int* tracks, _trkTime* times);
  int getNumTrks();
  // The disc's capacity (0: not reported by the drive) and next writable address, in blocks.
  int getDiscSpace(unsigned long* capacity, unsigned long* nextWritable);
  int writeTOC();
  int getErrorInfo();
  int readTrackInfo(short track);
  int enableWriteTAOMode();
  int displayCurrentSense();
  int enableSimWrtMode(int on);
  int simWriteOn();
  int writeToCurrentTrack(unsigned char* data, unsigned long length, int last);
  int finishWriteToCurrentTrack();
  // Releases the tray lock the first chunk of a track took, for a track that ends without
  // finishWriteToCurrentTrack (a refused chunk, a source that ran dry). Sends nothing when the
  // tray is not locked; 1 when it is free.
  int releaseTray();
  int reset(int eject);
  // The progress bar's window (null: none); PBM_SETRANGE and PBM_SETPOS are sent to it.
  void setProgressCtrlUI(dravik::WindowHandle control);
  int testWrtOneTrack(char* path);

 protected:
  void Clear();
  void BuildDeviceNameList();
  int initCDR(const char* name);
  // The scan for SetCurrentDevice: takes the index-th supported recorder in the list's order
  // when it still has the listed name.
  int initListedCDR(int index, const char* name);
  int CreateCDRDevice(int model);
  void updateProgressCtrlUI(int position);
  void setProgressCtrlUIrange(int range);

  // Members in their published order: the caller reads the last one directly.
  dravik::CScsiCdr* m_drive;
  dravik::WindowHandle m_progressCtrl;
  int m_simWrite;
  platform::CStringArray* m_deviceNames;
  unsigned char m_hostAdapter;
  unsigned char m_target;
  char* m_displayName;

 public:
  // The current model's device name: vendor field and product of the model table.
  char* m_vendorProduct;

 protected:
  static CCDRDEVICE* instancePtr;
  // After the published members, which keep their places. See GetCurrentDevice.
  int m_deviceIndex;
};

// The instance the library created when it was loaded.
DRAVIK_EXPORT extern CCDRDEVICE* g_pCDRDev;
