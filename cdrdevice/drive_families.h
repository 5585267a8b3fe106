#pragma once
// The drive families: groups of recorder models that take the same commands.
#include "cdrdevice/scsi_cdr.h"

namespace dravik {

// The operations every family carries out with its own commands.
#define DRAVIK_FAMILY_OPERATIONS                                                            \
  int writeToCurrentTrack(unsigned char* data, unsigned long length, int last) override;   \
  int finishWriteToCurrentTrack() override;                                                 \
  int readTrackInfo(short track) override;                                                  \
  int readTOC(_trkTime* tracks, _trkTime* total) override;                                  \
  int writeTOC() override;                                                                  \
  int enableWriteTAOMode() override;                                                        \
  int getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) override; \
  int getNumTrks() override;                                                                \
  int getDiscInfo(int* flags, int* tracks, _trkTime* times) override;                       \
  int setWrtSpeed(int factor) override;                                                     \
  int getAllWrtSpeeds(int* factors) override;                                               \
  int setISRCcode(const char* isrc) override;                                               \
  int readISRCcode(short track, char* isrc) override;                                       \
  int readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length) override; \
  int lockTray(int lock) override;                                                          \
  int reset(int eject) override;

// Philips CDD2600 and HP 6020: vendor commands and vendor mode pages; the drive appends.
class CCdrPhilips2600 : public CScsiCdr {
 public:
  CCdrPhilips2600(unsigned char hostAdapter, unsigned char target);
  CCdrPhilips2600() : CCdrPhilips2600(kNoPosition, kNoPosition) {}
  DRAVIK_FAMILY_OPERATIONS
  int enableSimWrtMode(int on) override;
  int setUPCcode(const char* upc) override;
  int rawReadReady() override;
  int displayCurrentSense() override;
  int getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) override;

 private:
  // Sets error 6 (not ready) or 1 (buffer underrun) from the last command's sense.
  void DecodeSense();
  int Checked(int ok);
  int ModeSense6(int page, unsigned char* answer16);
  int ModeSelect10(unsigned char* list, uint32_t length, bool pageFormat);
  // Page 23h as the drive has it, with one byte changed.
  int ChangeSpeedPage(int at, uint8_t value);
  int VendorTrackInfo(int track, unsigned char* answer14);
  uint8_t m_catalogue[13] = {};
};

// Creative CDR4210.
class CCdrCreative4210 : public CScsiCdr {
 public:
  CCdrCreative4210(unsigned char hostAdapter, unsigned char target);
  CCdrCreative4210() : CCdrCreative4210(kNoPosition, kNoPosition) {}
  DRAVIK_FAMILY_OPERATIONS
  int enableSimWrtMode(int on) override;
  int setUPCcode(const char* upc) override;
  int readUPCcode(char* upc) override;
  int displayCurrentSense() override;
  int getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) override;

 private:
  int ModeSense6(int page, unsigned char* answer16);
  int ModeSelect6(unsigned char* list, uint32_t length);
  int TrackInfo(int track, unsigned char* answer24);
  uint8_t m_catalogue[13] = {};
};

// The MMC families' shared steps (HP, Yamaha, MMC, Plextor).
class CMmcDrive : public CScsiCdr {
 public:
  int getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) override;

 protected:
  CMmcDrive(unsigned char hostAdapter, unsigned char target, uint8_t cdbLength);
  int ReadTrackInformation(int track, unsigned char* answer28);
  int AddrAndLen(int track, unsigned long* start, unsigned long* length);
  int ReadDiscInformation(unsigned char* answer10);
  int ReadToc(int format, unsigned char* answer, uint32_t length);
  // READ TOC into the track table (and the times); 0 when the disc has no TOC.
  int LoadToc(_trkTime* tracks, _trkTime* total, bool sessionFirst);
  int SynchronizeCache();
  int CloseTrackOrSession(bool session, int track);
  int SetSpeedKbps(int kbps);
  int StartStop(uint8_t how);
  int PreventAllow(int lock);
  int ReadIsrc(short track, char* isrc);
  int ModeSense10(int page, unsigned char* answer, uint32_t length);
  // MODE SELECT(10) of the 60-byte write-parameters list on a separate polled block.
  int SendWriteParams60(uint8_t mediumType, int pause, bool isrcWhileSimulating);
  // The disc information of the Yamaha, MMC and Plextor families: flags and count.
  int DiscInformation(int* flags, int* count, bool countOneWhenFirstIsLast);
  uint8_t m_cdbLength;
};

// HP CD-Writer+ 8100, 8200 and 7500, Philips PCA460RW.
class CCdrHP8100 : public CMmcDrive {
 public:
  CCdrHP8100(unsigned char hostAdapter, unsigned char target);
  CCdrHP8100() : CCdrHP8100(kNoPosition, kNoPosition) {}
  void SetMaxSpeedFactor(int factor) { m_maxSpeedFactor = factor; }
  DRAVIK_FAMILY_OPERATIONS
  int setUPCcode(const char* upc) override;
  int readUPCcode(char* upc) override;

 protected:
  int CloseTrackOrSessionHP(bool session);
  // The KB/s that SET CD SPEED asks for a factor.
  virtual int KbpsToSet(int factor);
  bool m_flushBeforeClose = true;
};

// HP CD-Writer+ 7100 and 7200, Philips CDD3610.
class CCdrHP7100 : public CCdrHP8100 {
 public:
  CCdrHP7100(unsigned char hostAdapter, unsigned char target);
  CCdrHP7100() : CCdrHP7100(kNoPosition, kNoPosition) {}
  int readTOC(_trkTime* tracks, _trkTime* total) override;
  int enableWriteTAOMode() override;
  int getDiscInfo(int* flags, int* tracks, _trkTime* times) override;
  int getAllWrtSpeeds(int* factors) override;
  int kbpsToSpeed(int kbps) override;

 protected:
  int KbpsToSet(int factor) override;

 private:
  uint8_t m_mediumType = 0;
};

// Yamaha recorders and the Philips Omniwriter26.
class CCdrYamaha : public CMmcDrive {
 public:
  CCdrYamaha(unsigned char hostAdapter, unsigned char target);
  CCdrYamaha() : CCdrYamaha(kNoPosition, kNoPosition) {}
  ~CCdrYamaha() override;
  void SetTwoSpeed(bool twoSpeed) { m_twoSpeed = twoSpeed; }
  DRAVIK_FAMILY_OPERATIONS

  virtual int getCurWrtSpeed();
  virtual int showWrtParamsPage(int page);
  virtual void modeSense(int page);
  virtual unsigned char* modePageData();

 protected:
  CCdrYamaha(unsigned char hostAdapter, unsigned char target, uint8_t cdbLength);
  int Close(bool session);
  // MODE SENSE(10) of page 5 or 2Ah into a new buffer held as mode data.
  void ModeSenseKept(int page, uint8_t cdbLength, uint32_t page5Bytes, uint32_t page2ABytes);
  bool m_twoSpeed = false;
  unsigned char* m_modeData = nullptr;  // the last MODE SENSE answer (owned)
  uint32_t m_modeDataLength = 0;
};

// The Yamaha recorders that speak MMC.
class CCdrMMC : public CCdrYamaha {
 public:
  CCdrMMC(unsigned char hostAdapter, unsigned char target);
  CCdrMMC() : CCdrMMC(kNoPosition, kNoPosition) {}
  int enableWriteTAOMode() override;
  void modeSense(int page) override;
};

// Plextor recorders.
class CCdrPlextor : public CMmcDrive {
 public:
  CCdrPlextor(unsigned char hostAdapter, unsigned char target);
  CCdrPlextor() : CCdrPlextor(kNoPosition, kNoPosition) {}
  void SetMaxSpeedFactor(int factor) { m_maxSpeedFactor = factor; }
  DRAVIK_FAMILY_OPERATIONS
  int rawReadReady() override;
  int kbpsToSpeed(int kbps) override;
  int speedToKbps(int factor) override;

 private:
  int Close(bool session);
  int ShowPage5();
};

#undef DRAVIK_FAMILY_OPERATIONS

}  // namespace dravik
