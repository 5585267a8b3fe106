// The Plextor family: MMC with 10-byte command blocks and a block descriptor in its mode data.
#include <cstring>

#include "cdrdevice/drive_families.h"

namespace dravik {

namespace {
constexpr int kCommandMs = 20000;
constexpr int kPause = 150;
// 16 bytes of header and block descriptor, followed by the write-parameters page.
constexpr uint32_t kParamsBytes = 68;
constexpr uint32_t kPage5Bytes = 68;
constexpr uint32_t kPage2ABytes = 38;
constexpr int kPageAt = 16;  // mode header and one block descriptor
}  // namespace

CCdrPlextor::CCdrPlextor(unsigned char hostAdapter, unsigned char target) : CMmcDrive(hostAdapter, target, 10) {
  m_maxSpeedFactor = 4;
  LoadASPI();
}

int CCdrPlextor::writeToCurrentTrack(unsigned char* data, unsigned long length, int last) {
  return WriteChunk(data, length, last, false, 10, true);
}

int CCdrPlextor::Close(bool session) {
  const int n = getNumTrks();
  // A failed count closes track 1; a session close sends no track number.
  return CloseTrackOrSession(session, n == -1 ? 1 : n);
}

int CCdrPlextor::finishWriteToCurrentTrack() {
  // The drive's buffer holds the end of the track: flush it before closing.
  const int closed = SynchronizeCache() && Close(false);
  lockTray(0);
  m_nextWritable = 0;
  return closed;
}

int CCdrPlextor::readTrackInfo(short track) {
  unsigned char answer[28];
  ReadTrackInformation(track, answer);
  return 1;
}

int CCdrPlextor::readTOC(_trkTime* tracks, _trkTime* total) { return LoadToc(tracks, total, false); }

int CCdrPlextor::writeTOC() {
  // The speed is read, the session closed at factor 2, and the old speed restored only if it was
  // readable (above 0).
  const int remembered = setWrtSpeed(0);
  setWrtSpeed(2);
  const int closed = Close(true);
  if (remembered > 0) setWrtSpeed(remembered);
  if (closed) return 1;
  m_lastError = kCdrCloseSessionFailed;
  return 0;
}

int CCdrPlextor::ShowPage5() {
  unsigned char page[kPage5Bytes];
  return ModeSense10(5, page, kPage5Bytes);
}

// The list is a header whose byte 7 announces an 8-byte block descriptor (bytes 8–15), followed by
// the write-parameters page at byte 16. It goes out as MODE SELECT(10) without the page-format
// bit. Page 5 is read even after a refusal. m_nextWritable is then set from invisible track 255.
int CCdrPlextor::enableWriteTAOMode() {
  if (!WaitUntilReady(10)) return 0;
  unsigned char list[kParamsBytes] = {};
  list[7] = 8;
  list[8 + 6] = 0x09;
  list[8 + 7] = 0x30;
  FillWriteParamsPage(list + kPageAt, kPause, true);
  const int accepted = Send(Cdb(10, {0x55}).Put16(7, kParamsBytes), list, kParamsBytes, kWriteWaitMs, true);
  ShowPage5();
  if (!accepted) return 0;
  unsigned long address = 0, length = 0;
  const int ok = AddrAndLen(255, &address, &length);
  m_nextWritable = static_cast<uint32_t>(address);
  return ok;
}

int CCdrPlextor::getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) {
  return AddrAndLen(track, start, length);
}

int CCdrPlextor::getNumTrks() {
  int flags = 0, count = -1;
  // Returns 0 for a blank disc and -1 when disc information fails.
  DiscInformation(&flags, &count, false);
  return count;
}

int CCdrPlextor::getDiscInfo(int* flags, int* tracks, _trkTime* times) {
  if (flags) *flags = 0;
  if (tracks) *tracks = 0;
  // The TOC result is ignored, so unlike the HP families no 0x80 flag comes from it; the word
  // comes only from DiscInformation.
  if (times) *times = _trkTime{0, 0, 0};
  readTOC(nullptr, nullptr);
  int word = 0, count = -1;
  DiscInformation(&word, &count, false);
  return FinishDiscInfo(word, count, flags, tracks, times, true);
}

int CCdrPlextor::setWrtSpeed(int factor) {
  if (!InSpeedRange(factor)) return 0;
  unsigned char page[kPage2ABytes];
  const int current =
      ModeSense10(0x2A, page, kPage2ABytes) ? kbpsToSpeed((page[kPageAt + 20] << 8) | page[kPageAt + 21]) : 0;
  if (factor == 0) return current;
  if (SetSpeedKbps(speedToKbps(factor))) return current;
  m_lastError = kCdrSpeedNotSet;
  return 0;
}

int CCdrPlextor::getAllWrtSpeeds(int* factors) {
  if (m_maxSpeedFactor >= 8) return ListSpeeds(factors, {8, 4, 2, 1});
  if (m_maxSpeedFactor >= 4) return ListSpeeds(factors, {4, 2, 1});
  return ListSpeeds(factors, {2, 1});
}
int CCdrPlextor::setISRCcode(const char* isrc) { return TakeIsrc(isrc); }
int CCdrPlextor::readISRCcode(short track, char* isrc) { return ReadIsrc(track, isrc); }

int CCdrPlextor::rawReadReady() {
  if (!WaitUntilReady(10)) return 0;
  unsigned char list[16] = {};
  list[7] = 8;
  list[8] = 0x82;
  list[8 + 6] = 0x09;
  list[8 + 7] = 0x30;
  if (!Send(Cdb(10, {0x55}).Put16(7, sizeof list), list, sizeof list, kWriteWaitMs, true)) return 0;
  ShowPage5();
  return 1;
}

int CCdrPlextor::readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length) {
  if (!buffer || length % kBlockBytes != 0) return 0;
  if (!Send(Cdb(10, {0x28}).Put32(2, static_cast<uint32_t>(start)).Put16(7, length / kBlockBytes), buffer, length,
            kCommandMs))
    return 0;
  SwapAudioWords(reinterpret_cast<unsigned short*>(buffer), length);
  return 1;
}

// No tray lock is sent; success is always reported.
int CCdrPlextor::lockTray(int) { return 1; }
// START STOP UNIT with 2 ejects and with 1 starts without loading.
int CCdrPlextor::reset(int eject) { return StartStop(eject ? 2 : 1); }

// Inverse of speedToKbps; any rate or factor outside the table maps to 0.
int CCdrPlextor::kbpsToSpeed(int kbps) {
  switch (kbps) {
    case 1411: return 8;
    case 706: return 4;
    case 353: return 2;
    case 176: return 1;
    default: return 0;
  }
}
int CCdrPlextor::speedToKbps(int factor) {
  switch (factor) {
    case 8: return 1411;
    case 4: return 706;
    case 2: return 353;
    case 1: return 176;
    default: return 0;
  }
}

}  // namespace dravik
