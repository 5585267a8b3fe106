// The Yamaha and MMC families: MMC with 10-byte command blocks, every command waited for.
#include <cstdlib>
#include <cstring>

#include "cdrdevice/drive_families.h"

namespace dravik {

namespace {
// Bound for the raw audio read and every MODE SENSE here.
constexpr int kCommandMs = 20000;
// The audio pause that page 5 carries in both families.
constexpr int kPause = 150;
// MODE SELECT(6) parameter list: a zeroed 4-byte header then the 52-byte page 5, 4 + 52 = 56.
constexpr uint32_t kYamahaParamsBytes = 56;
// modePageData skips this MODE SENSE(10) header.
constexpr int kModeHeaderBytes = 8;
}  // namespace

CCdrYamaha::CCdrYamaha(unsigned char hostAdapter, unsigned char target) : CCdrYamaha(hostAdapter, target, 10) {}

CCdrYamaha::CCdrYamaha(unsigned char hostAdapter, unsigned char target, uint8_t cdbLength)
    : CMmcDrive(hostAdapter, target, cdbLength) {
  // InSpeedRange then allows factors 0..4 instead of the base default 0..2.
  m_maxSpeedFactor = 4;
  LoadASPI();
}

CCdrYamaha::~CCdrYamaha() { std::free(m_modeData); }

int CCdrYamaha::writeToCurrentTrack(unsigned char* data, unsigned long length, int last) {
  return WriteChunk(data, length, last, false, 10, true);
}

// The track count is taken before the flush; a failed SYNCHRONIZE CACHE closes nothing and returns
// 0.
int CCdrYamaha::Close(bool session) {
  const int n = getNumTrks();
  if (!SynchronizeCache()) return 0;
  if (session) enableWriteTAOMode();
  return CloseTrackOrSession(session, n);
}

// After this, writes need enableWriteTAOMode to set the next writable address again.
int CCdrYamaha::finishWriteToCurrentTrack() {
  const int closed = Close(false);
  lockTray(0);
  m_nextWritable = 0;
  return closed;
}

// The answer is dropped; the result is always 1.
int CCdrYamaha::readTrackInfo(short track) {
  unsigned char answer[28];
  ReadTrackInformation(track, answer);
  return 1;
}

int CCdrYamaha::readTOC(_trkTime* tracks, _trkTime* total) { return LoadToc(tracks, total, false); }

int CCdrYamaha::writeTOC() {
  enableWriteTAOMode();
  if (Close(true)) return 1;
  m_lastError = kCdrCloseSessionFailed;
  return 0;
}

int CCdrYamaha::enableWriteTAOMode() {
  if (!WaitUntilReady(10)) return 0;
  unsigned char list[kYamahaParamsBytes] = {};
  FillWriteParamsPage(list + 4, kPause, false);
  // Byte 1 0x10 sets page format; the 56-byte list goes to the drive.
  const int accepted = Send(Cdb(6, {0x15, 0x10, 0, 0, kYamahaParamsBytes}), list, kYamahaParamsBytes, kWriteWaitMs, true);
  showWrtParamsPage(5);
  if (!accepted) return 0;
  unsigned long address = 0, length = 0;
  // Track 255's start becomes the next writable address; AddrAndLen's result is the return value.
  const int ok = AddrAndLen(255, &address, &length);
  m_nextWritable = static_cast<uint32_t>(address);
  return ok;
}

int CCdrYamaha::getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) {
  return AddrAndLen(track, start, length);
}

int CCdrYamaha::getNumTrks() {
  if (m_simulatedWrite) {
    // The drive gets the page once without and once with the test-write bit.
    m_simulatedWrite = 0;
    enableWriteTAOMode();
    m_simulatedWrite = 1;
    enableWriteTAOMode();
  }
  int flags = 0, count = -1;
  DiscInformation(&flags, &count, true);
  return count;
}

int CCdrYamaha::getDiscInfo(int* flags, int* tracks, _trkTime* times) {
  if (flags) *flags = 0;
  if (tracks) *tracks = 0;
  // Refreshes the track table that FinishDiscInfo takes times from (timesFromTable true); its
  // result is ignored.
  readTOC(nullptr, nullptr);
  int word = 0, count = -1;
  DiscInformation(&word, &count, true);
  return FinishDiscInfo(word, count, flags, tracks, times, true);
}

// Factor 0 only reports the current speed; other factors return the speed before the change, e.g.
// current 4, factor 2 sets 2 and returns 4.
int CCdrYamaha::setWrtSpeed(int factor) {
  if (!InSpeedRange(factor)) return 0;
  const int current = getCurWrtSpeed();
  if (factor == 0) return current;
  if (SetSpeedKbps(speedToKbps(factor))) return current;
  m_lastError = kCdrSpeedNotSet;
  return 0;
}

int CCdrYamaha::getAllWrtSpeeds(int* factors) {
  return m_twoSpeed ? ListSpeeds(factors, {2, 1}) : ListSpeeds(factors, {4, 2, 1});
}
int CCdrYamaha::setISRCcode(const char* isrc) { return TakeIsrc(isrc); }
int CCdrYamaha::readISRCcode(short track, char* isrc) { return ReadIsrc(track, isrc); }

int CCdrYamaha::readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length) {
  // length must be whole 2,352-byte blocks: 4,704 reads 2 blocks from start (bytes 2-5), with the
  // count in bytes 6-9.
  if (!buffer || length % kBlockBytes != 0) return 0;
  if (!Send(Cdb(12, {0xD8}).Put32(2, static_cast<uint32_t>(start)).Put32(6, length / kBlockBytes), buffer, length,
            kCommandMs))
    return 0;
  SwapAudioWords(reinterpret_cast<unsigned short*>(buffer), length);
  return 1;
}

int CCdrYamaha::lockTray(int lock) { return PreventAllow(lock); }

int CCdrYamaha::reset(int eject) {
  lockTray(0);
  return StartStop(eject ? 2 : 3);
}

int CCdrYamaha::getCurWrtSpeed() {
  modeSense(0x2A);
  const unsigned char* page = modePageData();
  // Page bytes 20-21 hold the current speed in kbps, big-endian; 0 when no page was kept.
  const int current = page ? kbpsToSpeed((page[20] << 8) | page[21]) : 0;
  std::free(m_modeData);
  m_modeData = nullptr;
  return current;
}

int CCdrYamaha::showWrtParamsPage(int page) {
  modeSense(page);
  const int worked = modePageData() != nullptr;
  std::free(m_modeData);
  m_modeData = nullptr;
  return worked;
}

void CCdrYamaha::modeSense(int page) { ModeSenseKept(page, 10, 68, 38); }

void CCdrYamaha::ModeSenseKept(int page, uint8_t cdbLength, uint32_t page5Bytes, uint32_t page2ABytes) {
  std::free(m_modeData);
  m_modeData = nullptr;
  // Only pages 5 and 2A are read; any other page leaves m_modeData null, as does a failed command
  // below.
  const uint32_t length = page == 5 ? page5Bytes : page == 0x2A ? page2ABytes : 0;
  if (!length) return;
  auto* buffer = static_cast<unsigned char*>(std::calloc(length, 1));
  if (!buffer) return;
  // The allocation length goes in bytes 7-8.
  if (!Send(Cdb(cdbLength, {0x5A, 0, static_cast<uint8_t>(page & 0x3F)}).Put16(7, length), buffer, length,
            kCommandMs)) {
    std::free(buffer);
    return;
  }
  m_modeData = buffer;
  m_modeDataLength = length;
}

unsigned char* CCdrYamaha::modePageData() { return m_modeData ? m_modeData + kModeHeaderBytes : nullptr; }

CCdrMMC::CCdrMMC(unsigned char hostAdapter, unsigned char target) : CCdrYamaha(hostAdapter, target, 10) {}

// Returns 1 once the page is accepted, whatever AddrAndLen reports.
int CCdrMMC::enableWriteTAOMode() {
  if (!SendWriteParams60(0, kPause, false)) return 0;
  unsigned long address = 0, length = 0;
  AddrAndLen(255, &address, &length);
  m_nextWritable = static_cast<uint32_t>(address);
  return 1;
}

// 12-byte blocks, and 60 and 30 bytes for pages 5 and 2A, against the Yamaha's 10, 68 and 38.
void CCdrMMC::modeSense(int page) { ModeSenseKept(page, 12, 60, 30); }

}  // namespace dravik
