/*
 * Holds the family constructors and the members that answer without sending any command. Each
 * constructor sets the family's default top speed factor and then calls LoadASPI. The speed lists
 * go through ListSpeeds, fastest first. Several members return a fixed value, so those operations
 * report success or absence without reaching the drive.
 */
#include "cdrdevice/drive_families.h"

namespace dravik {

CCdrPhilips2600::CCdrPhilips2600(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 2;
  LoadASPI();
}
// Simulated writing and raw reads are set up by commands in this family.
int CCdrPhilips2600::enableSimWrtMode(int) { return 0; }
// With a null factors this returns 0 without calling ListSpeeds; otherwise it returns 2, the
// length of the list it wrote, whatever ListSpeeds returns.
int CCdrPhilips2600::getAllWrtSpeeds(int* factors) { return factors ? (ListSpeeds(factors, {2, 1}), 2) : 0; }
int CCdrPhilips2600::rawReadReady() { return 0; }

CCdrCreative4210::CCdrCreative4210(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 2;
  LoadASPI();
}
// Simulated writing is selected by a command in this family.
int CCdrCreative4210::enableSimWrtMode(int) { return 0; }
// Only single speed is listed, even though m_maxSpeedFactor is 2.
int CCdrCreative4210::getAllWrtSpeeds(int* factors) { return ListSpeeds(factors, {1}); }

CCdrHP7100::CCdrHP7100(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 2;
  LoadASPI();
}
int CCdrHP7100::getAllWrtSpeeds(int* factors) { return ListSpeeds(factors, {2, 1}); }
// Both UPC members report 1 without storing or sending anything, and readUPCcode leaves upc
// untouched.
int CCdrHP7100::setUPCcode(const char*) { return 1; }
int CCdrHP7100::readUPCcode(char*) { return 1; }
// Any rate other than 176 or 353 maps to 0. For example, 1411 gives 0 here but 8 in the Plextor
// family.
int CCdrHP7100::kbpsToSpeed(int kbps) { return kbps == 176 ? 1 : kbps == 353 ? 2 : 0; }

CCdrHP8100::CCdrHP8100(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 4;
  LoadASPI();
}
// Only a cap of 4 or more lists 4x. A row cap of 2 or 3 gives 2 and 1.
int CCdrHP8100::getAllWrtSpeeds(int* factors) {
  return m_maxSpeedFactor >= 4 ? ListSpeeds(factors, {4, 2, 1}) : ListSpeeds(factors, {2, 1});
}
// The code goes to RememberIsrc and 1 is reported no matter what; no command is sent here.
int CCdrHP8100::setISRCcode(const char* isrc) {
  RememberIsrc(isrc, true);
  return 1;
}
int CCdrHP8100::setUPCcode(const char*) { return 1; }
int CCdrHP8100::readUPCcode(char*) { return 1; }

CCdrPlextor::CCdrPlextor(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 4;
  LoadASPI();
}
// The cap is checked from the highest step down. For example, a cap of 6 gives 4, 2, 1, and any
// cap below 4 gives 2, 1.
int CCdrPlextor::getAllWrtSpeeds(int* factors) {
  if (m_maxSpeedFactor >= 8) return ListSpeeds(factors, {8, 4, 2, 1});
  if (m_maxSpeedFactor >= 4) return ListSpeeds(factors, {4, 2, 1});
  return ListSpeeds(factors, {2, 1});
}
// Raw reads need a block-size change, a command in this family.
int CCdrPlextor::rawReadReady() { return 0; }
// Reports 1 for both lock and unlock.
int CCdrPlextor::lockTray(int) { return 1; }
int CCdrPlextor::kbpsToSpeed(int kbps) {
  switch (kbps) {
    case 1411: return 8;
    case 706: return 4;
    case 353: return 2;
    case 176: return 1;
    default: return 0;
  }
}
// The inverse of kbpsToSpeed above. A factor outside 1, 2, 4 and 8 gives 0.
int CCdrPlextor::speedToKbps(int factor) {
  switch (factor) {
    case 8: return 1411;
    case 4: return 706;
    case 2: return 353;
    case 1: return 176;
    default: return 0;
  }
}

CCdrYamaha::CCdrYamaha(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 4;
  LoadASPI();
}
int CCdrYamaha::getAllWrtSpeeds(int* factors) {
  return m_twoSpeed ? ListSpeeds(factors, {2, 1}) : ListSpeeds(factors, {4, 2, 1});
}
int CCdrYamaha::setISRCcode(const char* isrc) {
  RememberIsrc(isrc, true);
  return 1;
}
// These four give fixed answers: speed 0, page 0, no mode sense, and a null mode page.
int CCdrYamaha::getCurWrtSpeed() { return 0; }
int CCdrYamaha::showWrtParamsPage(int) { return 0; }
void CCdrYamaha::modeSense(int) {}
unsigned char* CCdrYamaha::modePageData() { return nullptr; }

// The Yamaha constructor sets the cap of 4 and calls LoadASPI, so this one adds nothing of its
// own.
CCdrMMC::CCdrMMC(unsigned char hostAdapter, unsigned char target) : CCdrYamaha(hostAdapter, target) {}

}  // namespace dravik
