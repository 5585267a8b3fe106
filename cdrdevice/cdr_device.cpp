// CCDRDEVICE's lifetime and the members that forward to the drive object.
#include "cdrdevice/cdr_device.h"

#include "cdrdevice/scsi_cdr.h"

using dravik::CScsiCdr;

// Set by each constructor. The destructor clears it only while it still points to that object, so
// destroying an older object leaves a newer one registered.
CCDRDEVICE* CCDRDEVICE::instancePtr = nullptr;

namespace {

// Calls the drive unless there is none (absent) or a message handler runs inside one of its
// commands, which has the drive's only request block (busy).
template <typename Call>
auto Forward(CScsiCdr* drive, decltype(std::declval<Call>()(*drive)) failure, Call call) {
  // failure has the call's own return type. getNumTrks passes -1 and the others pass 0, and the
  // same value answers both an absent drive and a busy one.
  if (!drive || drive->IsWaiting()) return failure;
  return call(*drive);
}

}  // namespace

// The bus positions start at kNoPosition and the row at -1 until a recorder is taken.
CCDRDEVICE::CCDRDEVICE()
    : m_drive(nullptr),
      m_progressCtrl(nullptr),
      m_simWrite(0),
      m_deviceNames(nullptr),
      m_hostAdapter(dravik::kNoPosition),
      m_target(dravik::kNoPosition),
      m_displayName(nullptr),
      m_vendorProduct(nullptr),
      m_deviceIndex(-1) {
  instancePtr = this;
}

CCDRDEVICE::~CCDRDEVICE() {
  // Clear frees the drive and both name buffers but keeps the device list, which SetCurrentDevice
  // reuses. That is why the list is freed separately here.
  Clear();
  if (m_deviceNames) {
    m_deviceNames->RemoveAll();
    delete m_deviceNames;
    m_deviceNames = nullptr;
  }
  // Only unregisters this object if no later one has taken its place.
  if (instancePtr == this) instancePtr = nullptr;
}

CCDRDEVICE* CCDRDEVICE::Instance() { return instancePtr; }

int CCDRDEVICE::scsiDevicePresent() { return dravik::ScsiDevicePresent(); }

int CCDRDEVICE::readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) {
    // Families whose rawReadReady returns 0 (Philips2600, Plextor) get 0 here without a read being
    // sent.
    return drive.rawReadReady() ? drive.readRawAudio(start, buffer, length) : 0;
  });
}

int CCDRDEVICE::setISRCcode(const char* const isrc) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.setISRCcode(isrc); });
}

int CCDRDEVICE::readISRCcode(short track, char* const isrc) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.readISRCcode(track, isrc); });
}

int CCDRDEVICE::setUPCcode(const char* const upc) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.setUPCcode(upc); });
}

int CCDRDEVICE::readUPCCode(char* const upc) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.readUPCcode(upc); });
}

int CCDRDEVICE::getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.getTrackAddrAndLen(track, start, length); });
}

int CCDRDEVICE::getTrackTimeLen(short track, _trkTime* time) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.getTrackTimeLen(track, time); });
}

// Unlike the Forward members, this and getErrorInfo answer even while a command is outstanding;
// without a drive they give 0.
unsigned long CCDRDEVICE::minWrtSize() { return m_drive ? m_drive->minWrtSize() : 0; }

int CCDRDEVICE::setWrtSpeed(int factor) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.setWrtSpeed(factor); });
}

int CCDRDEVICE::getAllWrtSpeeds(int* factors) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.getAllWrtSpeeds(factors); });
}

int CCDRDEVICE::readTOC(_trkTime* tracks, _trkTime* total) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.readTOC(tracks, total); });
}

int CCDRDEVICE::getDiscInfo(int* flags, int* tracks, _trkTime* times) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.getDiscInfo(flags, tracks, times); });
}

int CCDRDEVICE::getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) {
  // The outputs are zeroed first, so an absent or busy drive leaves 0 in both instead of whatever
  // the caller had there.
  if (capacity) *capacity = 0;
  if (nextWritable) *nextWritable = 0;
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.getDiscSpace(capacity, nextWritable); });
}

int CCDRDEVICE::getNumTrks() {
  // -1 marks "no drive or busy" so it cannot be mistaken for a disc with 0 tracks.
  return Forward(m_drive, -1, [&](CScsiCdr& drive) { return drive.getNumTrks(); });
}

int CCDRDEVICE::writeTOC() {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.writeTOC(); });
}

int CCDRDEVICE::getErrorInfo() { return m_drive ? m_drive->getLastError() : 0; }

int CCDRDEVICE::readTrackInfo(short track) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.readTrackInfo(track); });
}

int CCDRDEVICE::enableWriteTAOMode() {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.enableWriteTAOMode(); });
}

int CCDRDEVICE::displayCurrentSense() {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.displayCurrentSense(); });
}

int CCDRDEVICE::enableSimWrtMode(int on) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) {
    const int result = drive.enableSimWrtMode(on);
    // m_simWrite follows only switches the drive accepted. Philips2600 and Creative4210 always
    // return 0, so for them simWriteOn keeps its last value.
    if (result) m_simWrite = on;
    return result;
  });
}

int CCDRDEVICE::simWriteOn() { return m_simWrite; }

int CCDRDEVICE::writeToCurrentTrack(unsigned char* data, unsigned long length, int last) {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.writeToCurrentTrack(data, length, last); });
}

int CCDRDEVICE::finishWriteToCurrentTrack() {
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.finishWriteToCurrentTrack(); });
}

int CCDRDEVICE::releaseTray() {
  // An unlocked tray reports 1 without a command. Plextor's lockTray reports 1 for any argument.
  return Forward(m_drive, 0, [&](CScsiCdr& drive) { return drive.TrayLocked() ? drive.lockTray(0) : 1; });
}

int CCDRDEVICE::reset(int eject) {
  if (!m_drive) return 0;
  if (m_drive->IsWaiting()) {
    // Called from a message handler during a command: the reset follows that command.
    m_drive->HoldReset(eject);
    // 1 means the reset was accepted, not that it has run; HoldReset carries eject to the moment
    // the outstanding command ends.
    return 1;
  }
  // Outside a command, the drive's own reset result is returned directly.
  return m_drive->reset(eject);
}
