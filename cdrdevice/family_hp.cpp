// The HP CD-Writer+ families: MMC with 12-byte command blocks, polled writes and pages.
#include <cstring>

#include "cdrdevice/drive_families.h"

namespace dravik {

namespace {
constexpr int kCommandMs = 20000;
constexpr int kPause = 150;
constexpr uint8_t kHpMediumType = 0x12;
constexpr uint32_t kPage5Bytes = 60;
constexpr uint32_t kPage2ABytes = 30;
constexpr int kCurrentSpeedAt = 8 + 20;  // behind the mode header
}  // namespace

// 12-byte command blocks are used for the shared MMC commands.
CCdrHP8100::CCdrHP8100(unsigned char hostAdapter, unsigned char target) : CMmcDrive(hostAdapter, target, 12) {
  m_maxSpeedFactor = 4;
  LoadASPI();
}

int CCdrHP8100::writeToCurrentTrack(unsigned char* data, unsigned long length, int last) {
  return WriteChunk(data, length, last, true, 12, true);
}

// A track close always flushes first, and a failed flush stops the close. A session close skips
// the flush when m_flushBeforeClose is false. A track close names the current track count as the
// track to close.
int CCdrHP8100::CloseTrackOrSessionHP(bool session) {
  if (session && !m_flushBeforeClose) return CloseTrackOrSession(true, 0);
  if (!SynchronizeCache()) return 0;
  return CloseTrackOrSession(session, session ? 0 : getNumTrks());
}

int CCdrHP8100::finishWriteToCurrentTrack() {
  // Every family flushes: the drive's buffer holds the end of the track.
  const int closed = CloseTrackOrSessionHP(false);
  lockTray(0);
  // Cleared here; enableWriteTAOMode looks it up again for the next track.
  m_nextWritable = 0;
  return closed;
}

int CCdrHP8100::readTrackInfo(short track) {
  // The answer is discarded and the result is always 1.
  unsigned char answer[28];
  ReadTrackInformation(track, answer);
  return 1;
}

// Reads the session information before the TOC; failing that read fails the whole call.
int CCdrHP8100::readTOC(_trkTime* tracks, _trkTime* total) { return LoadToc(tracks, total, true); }

int CCdrHP8100::writeTOC() {
  // Write parameters are sent again before the session close, and their result is not checked.
  enableWriteTAOMode();
  if (CloseTrackOrSessionHP(true)) return 1;
  m_lastError = kCdrCloseSessionFailed;
  return 0;
}

int CCdrHP8100::enableWriteTAOMode() {
  // After the write parameters (with a 150-block pause) are accepted, the start of track n+1
  // becomes m_nextWritable. The call succeeds when the disc had no tracks or that address is
  // nonzero. A failed lookup leaves 0 and so fails on a disc with tracks.
  if (!SendWriteParams60(kHpMediumType, kPause, false)) return 0;
  const int n = getNumTrks();
  m_nextWritable = 0;
  unsigned long address = 0, length = 0;
  AddrAndLen(n + 1, &address, &length);
  m_nextWritable = static_cast<uint32_t>(address);
  return (n < 1 || address != 0) ? 1 : 0;
}

int CCdrHP8100::getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) {
  return AddrAndLen(track, start, length);
}

int CCdrHP8100::getNumTrks() {
  unsigned char info[10];
  if (!ReadDiscInformation(info)) return -1;
  const uint8_t status = info[2];
  // Byte 6 of the disc information is taken as is when status bit 1 and either bit 2 or bit 3 are
  // set; otherwise it is one less. Example: byte 6 = 3 with status 0x01 gives 2.
  return ((status & 0x02) && (status & 0x0C)) ? info[6] : info[6] - 1;
}

int CCdrHP8100::getDiscInfo(int* flags, int* tracks, _trkTime* times) {
  if (flags) *flags = 0;
  if (tracks) *tracks = 0;
  int word = readTOC(nullptr, nullptr) ? 0x80 : 0;
  unsigned char info[10];
  if (ReadDiscInformation(info)) {
    // 0x02 is set whenever disc information reads, so the word is 0 only when both this read and
    // the TOC read failed.
    word |= 0x02;
    if (info[8] == 0) word |= 0x20;
    if (info[8] == 0x10 || info[8] == 0x20) word |= 0x40;
    if (info[2] & 0x10) word |= 0x100;
  }
  if (word == 0) return 0;
  return FinishDiscInfo(word, getNumTrks(), flags, tracks, times, true);
}

int CCdrHP8100::setWrtSpeed(int factor) {
  if (!InSpeedRange(factor)) return 0;
  unsigned char page[kPage2ABytes];
  // The current rate is a big-endian kbps value at bytes 28–29, turned into a factor by
  // kbpsToSpeed, which CCdrHP7100 overrides. A result of 0 counts as unreadable.
  const int current = ModeSense10(0x2A, page, kPage2ABytes) ? kbpsToSpeed((page[kCurrentSpeedAt] << 8) | page[kCurrentSpeedAt + 1]) : 0;
  if (current == 0) {
    m_lastError = kCdrSpeedUnreadable;
    return 0;
  }
  if (factor == 0) return current;
  if (SetSpeedKbps(KbpsToSet(factor))) return current;
  m_lastError = kCdrSpeedNotSet;
  return 0;
}

int CCdrHP8100::KbpsToSet(int factor) { return speedToKbps(factor); }

int CCdrHP8100::getAllWrtSpeeds(int* factors) {
  return m_maxSpeedFactor >= 4 ? ListSpeeds(factors, {4, 2, 1}) : ListSpeeds(factors, {2, 1});
}
int CCdrHP8100::setISRCcode(const char* isrc) { return TakeIsrc(isrc); }
int CCdrHP8100::readISRCcode(short track, char* isrc) { return ReadIsrc(track, isrc); }
// Catalogue numbers are accepted and ignored; reading one reports success without touching the
// buffer.
int CCdrHP8100::setUPCcode(const char*) { return 1; }
int CCdrHP8100::readUPCcode(char*) { return 1; }

int CCdrHP8100::readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length) {
  if (!buffer || length % kBlockBytes != 0) return 0;
  const uint32_t blocks = length / kBlockBytes;
  // READ CD with the start in bytes 2–5 and the block count in bytes 6–8, followed by the same
  // sample byte-swap as the other families.
  if (!Send(Cdb(12, {0xBE, 4}).Put32(2, static_cast<uint32_t>(start)).Put24(6, blocks).Set(9, 0x10), buffer, length,
            kCommandMs))
    return 0;
  SwapAudioWords(reinterpret_cast<unsigned short*>(buffer), length);
  return 1;
}

int CCdrHP8100::lockTray(int lock) { return PreventAllow(lock); }

int CCdrHP8100::reset(int eject) {
  lockTray(0);
  // Unlocks first, then START STOP UNIT: 2 ejects, 3 loads and starts.
  return StartStop(eject ? 2 : 3);
}

CCdrHP7100::CCdrHP7100(unsigned char hostAdapter, unsigned char target) : CCdrHP8100(hostAdapter, target) {
  m_maxSpeedFactor = 2;
  // This model skips the cache flush before closing a session.
  m_flushBeforeClose = false;
}

// Unlike the 8100, this model reads the TOC without reading the session information first.
int CCdrHP7100::readTOC(_trkTime* tracks, _trkTime* total) { return LoadToc(tracks, total, false); }

int CCdrHP7100::enableWriteTAOMode() {
  // One page: a valid-ISRC mark over zero characters would be a malformed ISRC.
  if (!SendWriteParams60(kHpMediumType, 0, true)) return 0;
  const int n = getNumTrks();
  m_nextWritable = 0;
  unsigned long address = 0, length = 0;
  // Unlike the 8100, a failed address lookup fails the call, and so does a zero address on a disc
  // with tracks.
  if (!AddrAndLen(n + 1, &address, &length)) return 0;
  m_nextWritable = static_cast<uint32_t>(address);
  if (n != 0 && address == 0) return 0;
  unsigned char page[kPage5Bytes];
  // Page 5 is read back and discarded.
  ModeSense10(5, page, kPage5Bytes);
  return 1;
}

int CCdrHP7100::getDiscInfo(int* flags, int* tracks, _trkTime* times) {
  if (flags) *flags = 0;
  if (tracks) *tracks = 0;
  int word = readTOC(nullptr, nullptr) ? 0x80 : 0;
  unsigned char page[kPage2ABytes];
  if (ModeSense10(0x2A, page, kPage2ABytes)) {
    // The medium type is byte 2 of the mode header and is kept in m_mediumType. Types 2 and 18 add
    // 0x22, 6 and 22 add 0x24, and 16 adds 0x02.
    m_mediumType = page[2];
    if (m_mediumType == 2 || m_mediumType == 18) word |= 0x22;
    if (m_mediumType == 6 || m_mediumType == 22) word |= 0x24;
    if (m_mediumType == 16) word |= 0x02;
  }
  if (word == 0) return 0;
  return FinishDiscInfo(word, getNumTrks(), flags, tracks, times, true);
}

// The drive takes exactly 176 or 353 KB/s.
int CCdrHP7100::KbpsToSet(int factor) { return factor == 1 ? 176 : 353; }

int CCdrHP7100::getAllWrtSpeeds(int* factors) { return ListSpeeds(factors, {2, 1}); }
// Any rate other than 176 or 353 gives 0, which setWrtSpeed reports as unreadable.
int CCdrHP7100::kbpsToSpeed(int kbps) { return kbps == 176 ? 1 : kbps == 353 ? 2 : 0; }

}  // namespace dravik
