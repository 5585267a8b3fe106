// The drive operations' bodies shared by every family, and the failing bodies of the commands
// that a family has not taken over yet.
#include <cstring>
#include <initializer_list>

#include "cdrdevice/scsi_cdr.h"

namespace dravik {

unsigned long CScsiCdr::minWrtSize() { return kChunkBytes; }

int CScsiCdr::writeToCurrentTrack(unsigned char*, unsigned long, int) { return 0; }
int CScsiCdr::finishWriteToCurrentTrack() { return 1; }
int CScsiCdr::readTrackInfo(short) { return 1; }
int CScsiCdr::readTOC(_trkTime*, _trkTime*) { return 0; }
int CScsiCdr::writeTOC() { return 0; }
int CScsiCdr::enableWriteTAOMode() { return 0; }
int CScsiCdr::getTrackAddrAndLen(short, unsigned long* start, unsigned long* length) {
  if (start) *start = 0;
  if (length) *length = 0;
  return 0;
}
int CScsiCdr::getNumTrks() { return -1; }
int CScsiCdr::getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) {
  if (capacity) *capacity = 0;
  if (nextWritable) *nextWritable = 0;
  return 0;
}
int CScsiCdr::getDiscInfo(int* flags, int* tracks, _trkTime*) {
  if (flags) *flags = 0;
  if (tracks) *tracks = 0;
  return 0;
}

// Reading and setting the speed are commands of the family; a factor outside the family's range
// (InSpeedRange) is refused without an error code.
int CScsiCdr::setWrtSpeed(int) { return 0; }

int CScsiCdr::setISRCcode(const char* isrc) { return TakeIsrc(isrc); }
int CScsiCdr::readISRCcode(short, char*) { return 0; }
// Families without a media catalogue number answer 0 and send nothing.
int CScsiCdr::setUPCcode(const char*) { return 0; }
int CScsiCdr::readUPCcode(char*) { return 0; }
int CScsiCdr::readRawAudio(unsigned long, unsigned char*, unsigned short) { return 0; }
int CScsiCdr::lockTray(int) { return 0; }
int CScsiCdr::reset(int) { return 0; }

// Families that choose simulated writing without a command: it takes effect with the next
// write-parameters page.
int CScsiCdr::enableSimWrtMode(int on) {
  m_simulatedWrite = on;
  return 1;
}
// Families that need nothing before raw reads.
int CScsiCdr::rawReadReady() { return 1; }

int CScsiCdr::displayCurrentSense() { return 1; }
int CScsiCdr::kbpsToSpeed(int kbps) { return kbps == 0 ? 0 : kbps / 150; }
int CScsiCdr::speedToKbps(int factor) { return factor * 177; }

int CScsiCdr::ListSpeeds(int* factors, std::initializer_list<int> listed) {
  if (!factors) return 0;
  for (int factor : listed) *factors++ = factor;
  return 1;
}

}  // namespace dravik
