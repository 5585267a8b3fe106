#pragma once
// The drive families: groups of recorder models that take the same commands. Here each family
// has its speed range and lists, its byte-order and speed conversions, and the operations that
// it answers without a command.
#include "cdrdevice/scsi_cdr.h"

namespace dravik {

// Philips CDD2600 and HP 6020.
class CCdrPhilips2600 : public CScsiCdr {
 public:
  CCdrPhilips2600(unsigned char hostAdapter, unsigned char target);
  CCdrPhilips2600() : CCdrPhilips2600(kNoPosition, kNoPosition) {}
  int enableSimWrtMode(int on) override;
  int getAllWrtSpeeds(int* factors) override;
  int rawReadReady() override;
};

// Creative CDR4210.
class CCdrCreative4210 : public CScsiCdr {
 public:
  CCdrCreative4210(unsigned char hostAdapter, unsigned char target);
  CCdrCreative4210() : CCdrCreative4210(kNoPosition, kNoPosition) {}
  int enableSimWrtMode(int on) override;
  int getAllWrtSpeeds(int* factors) override;
};

// HP CD-Writer+ 7100 and 7200, Philips CDD3610.
class CCdrHP7100 : public CScsiCdr {
 public:
  CCdrHP7100(unsigned char hostAdapter, unsigned char target);
  CCdrHP7100() : CCdrHP7100(kNoPosition, kNoPosition) {}
  int getAllWrtSpeeds(int* factors) override;
  int setUPCcode(const char* upc) override;
  int readUPCcode(char* upc) override;
  int kbpsToSpeed(int kbps) override;
};

// HP CD-Writer+ 8100, 8200 and 7500, Philips PCA460RW.
class CCdrHP8100 : public CScsiCdr {
 public:
  CCdrHP8100(unsigned char hostAdapter, unsigned char target);
  CCdrHP8100() : CCdrHP8100(kNoPosition, kNoPosition) {}
  void SetMaxSpeedFactor(int factor) { m_maxSpeedFactor = factor; }
  int getAllWrtSpeeds(int* factors) override;
  int setISRCcode(const char* isrc) override;
  int setUPCcode(const char* upc) override;
  int readUPCcode(char* upc) override;
};

// Plextor recorders.
class CCdrPlextor : public CScsiCdr {
 public:
  CCdrPlextor(unsigned char hostAdapter, unsigned char target);
  CCdrPlextor() : CCdrPlextor(kNoPosition, kNoPosition) {}
  void SetMaxSpeedFactor(int factor) { m_maxSpeedFactor = factor; }
  int getAllWrtSpeeds(int* factors) override;
  int rawReadReady() override;
  int lockTray(int lock) override;
  int kbpsToSpeed(int kbps) override;
  int speedToKbps(int factor) override;
};

// Yamaha recorders and the Philips Omniwriter26.
class CCdrYamaha : public CScsiCdr {
 public:
  CCdrYamaha(unsigned char hostAdapter, unsigned char target);
  CCdrYamaha() : CCdrYamaha(kNoPosition, kNoPosition) {}
  void SetTwoSpeed(bool twoSpeed) { m_twoSpeed = twoSpeed; }
  int getAllWrtSpeeds(int* factors) override;
  int setISRCcode(const char* isrc) override;

  // Operations of the Yamaha families, sent as commands.
  virtual int getCurWrtSpeed();
  virtual int showWrtParamsPage(int page);
  virtual void modeSense(int page);
  virtual unsigned char* modePageData();

 protected:
  bool m_twoSpeed = false;
};

// The Yamaha recorders that speak MMC.
class CCdrMMC : public CCdrYamaha {
 public:
  CCdrMMC(unsigned char hostAdapter, unsigned char target);
  CCdrMMC() : CCdrMMC(kNoPosition, kNoPosition) {}
};

}  // namespace dravik
