// The Creative CDR4210 family: vendor commands, 6-byte mode pages; the drive appends.
#include <cstring>

#include "cdrdevice/drive_families.h"

namespace dravik {

namespace {
constexpr int kCommandMs = 20000;
constexpr uint32_t kModeSenseBytes = 16;
constexpr int kPageAt = 12;
constexpr uint32_t kTrackInfoBytes = 24;
constexpr uint32_t kSubChannelBytes = 24;
constexpr int kNextTrack = 255;
}  // namespace

// The highest write speed factor this family reports.
CCdrCreative4210::CCdrCreative4210(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 2;
  LoadASPI();
}

// Reads a mode page with MODE SENSE(6). The buffer is zeroed first, so any bytes a short answer
// leaves out read as zero. The first kPageAt bytes hold header and descriptor, which leaves 4
// bytes of the page itself.
int CCdrCreative4210::ModeSense6(int page, unsigned char* answer16) {
  std::memset(answer16, 0, kModeSenseBytes);
  return Send(Cdb(6, {0x1A, 0, static_cast<uint8_t>(page), 0, kModeSenseBytes}), answer16, kModeSenseBytes,
              kCommandMs);
}

// MODE SELECT(6) with the page-format bit set in byte 1. The length byte keeps only the low 8 bits
// of length, so a list must stay under 256 bytes.
int CCdrCreative4210::ModeSelect6(unsigned char* list, uint32_t length) {
  return Send(Cdb(6, {0x15, 0x10, 0, 0, static_cast<uint8_t>(length)}), list, length, kWriteWaitMs, true);
}

int CCdrCreative4210::TrackInfo(int track, unsigned char* answer24) {
  std::memset(answer24, 0, kTrackInfoBytes);
  // Vendor track-information command with the track number in byte 6 and 0xC0 in byte 9. For
  // kNextTrack, byte 6 is cleared and byte 9 becomes 0x40 instead.
  Cdb cdb(10, {0xE9, 0, 0, 0, 0, 0, static_cast<uint8_t>(track), 0, kTrackInfoBytes, 0xC0});
  if (track == kNextTrack) cdb.Set(6, 0).Set(9, 0x40);
  if (!Send(cdb, answer24, kTrackInfoBytes, kCommandMs)) return 0;
  // Callers read up to byte 11 (a 32-bit value at offset 8), so fewer than 12 bytes back counts as
  // failure.
  return Request()->bytesMoved >= 12;
}

int CCdrCreative4210::writeToCurrentTrack(unsigned char* data, unsigned long length, int last) {
  return WriteChunk(data, length, last, false, 10, false);
}

int CCdrCreative4210::finishWriteToCurrentTrack() {
  // The tray is unlocked even when the SYNCHRONIZE CACHE flush fails, and the result is the
  // flush's alone.
  const int flushed = Send(Cdb(10, {0x35}), nullptr, 0, kCloseWaitMs);
  lockTray(0);
  return flushed;
}

int CCdrCreative4210::readTrackInfo(short track) {
  unsigned char answer[kTrackInfoBytes];
  // The answer is discarded and 1 is returned whether or not the command succeeded.
  TrackInfo(track, answer);
  return 1;
}

int CCdrCreative4210::readTOC(_trkTime* tracks, _trkTime* total) {
  // A failed count passes -1 to ReadTocInto.
  const int n = getNumTrks();
  return ReadTocInto(10, tracks, total, n);
}

int CCdrCreative4210::writeTOC() {
  // The session is closed with a vendor command with byte 8 set to 1. A failure records
  // kCdrCloseSessionFailed.
  if (Send(Cdb(10, {0xE3, 0, 0, 0, 0, 0, 0, 0, 1}), nullptr, 0, kCloseWaitMs)) return 1;
  m_lastError = kCdrCloseSessionFailed;
  return 0;
}

int CCdrCreative4210::enableSimWrtMode(int on) {
  // The 20-byte list holds a zeroed 4-byte header, then page 23h (2 bytes long) at byte 4, then
  // page 24h (10 bytes long) at byte 8, ending at byte 19. Page 23h byte 3 is 3 with simulation on
  // and 1 with it off.
  unsigned char list[20] = {};
  unsigned char* speed = list + 4;
  speed[0] = 0x23;
  speed[1] = 0x02;
  speed[3] = on ? 3 : 1;
  unsigned char* other = list + 8;
  other[0] = 0x24;
  other[1] = 0x0A;
  other[10] = 0x09;
  other[11] = 0x11;
  if (!ModeSelect6(list, sizeof list)) return 0;
  // The flag changes only after the drive accepted the list.
  m_simulatedWrite = on;
  return 1;
}

int CCdrCreative4210::enableWriteTAOMode() {
  const int n = getNumTrks();
  // Opens track n+1: on an empty disc n is 0, so track 1 is requested. If getNumTrks fails, n is
  // -1 and the byte becomes 0.
  return Send(Cdb(10, {0xE2, 0, 0, 0, static_cast<uint8_t>(n + 1), 1, 0, 0, 0, 0x40}), nullptr, 0, kWriteWaitMs);
}

// The length is found from where the following track starts. The start comes from byte 8 of this
// track's answer. The end comes from byte 8 of the next track, or, for the last track, from byte 4
// of the kNextTrack answer.
int CCdrCreative4210::getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) {
  const int n = getNumTrks();
  if (start) *start = 0;
  if (length) *length = 0;
  unsigned char answer[kTrackInfoBytes];
  if (!TrackInfo(track, answer)) return 0;
  const long first = GetBE32(answer + 8);
  const bool last = track >= n;
  if (!TrackInfo(last ? kNextTrack : track + 1, answer)) return 0;
  long end = GetBE32(answer + (last ? 4 : 8));
  // A later track starts after the pause the drive wrote before it: that is not this track's.
  if (!last && end - first > kTrackPauseBlocks) end -= kTrackPauseBlocks;
  if (start) *start = static_cast<unsigned long>(first) & 0xFFFFFFFFul;
  // Worked case: a track starting at 0 whose successor starts at 20000 gets length 20000 −
  // kTrackPauseBlocks. A gap of kTrackPauseBlocks or less is kept whole, and an end at or before
  // the start gives length 0.
  if (length) *length = end > first ? static_cast<unsigned long>(end - first) : 0;
  return 1;
}

int CCdrCreative4210::getNumTrks() {
  unsigned char answer[kTrackInfoBytes];
  // The count is byte 3 of track 0's answer; -1 means the read failed.
  return TrackInfo(0, answer) ? answer[3] : -1;
}

int CCdrCreative4210::getDiscInfo(int* flags, int* tracks, _trkTime* times) {
  if (flags) *flags = 0;
  if (tracks) *tracks = 0;
  // Starts the flag word with 0x80 when the TOC reads, then adds flags from status byte 2 of page
  // 25h.
  int word = readTOC(nullptr, nullptr) ? 0x80 : 0;
  unsigned char answer[kModeSenseBytes];
  if (ModeSense6(0x25, answer)) {
    const uint8_t status = answer[kPageAt + 2];
    if (!(status & 0x08)) word |= 0x20;
    if (status & 0x03) word |= 0x01;
    // Bit 4 wins over bit 5: 0x02 is set only when 0x10 is clear and 0x20 is set.
    if (status & 0x10)
      word |= 0x04;
    else if (status & 0x20)
      word |= 0x02;
    if (answer[kPageAt + 3] != 0 && answer[kPageAt + 3] != 0xFF) word |= 0x08;
  }
  return FinishDiscInfo(word, getNumTrks(), flags, tracks, times, true);
}

int CCdrCreative4210::setWrtSpeed(int factor) {
  // Page 20h byte 2 holds the current factor, and only 1 or 2 counts as readable. Factor 0 just
  // returns it. A change sends the page back with the new factor in byte 2 and byte 3 copied from
  // the read. Success returns the factor as it was before the change.
  if (!InSpeedRange(factor)) return 0;
  unsigned char answer[kModeSenseBytes];
  const int read = ModeSense6(0x20, answer);
  const int current = read ? answer[kPageAt + 2] : 0;
  if (current != 1 && current != 2) {
    m_lastError = kCdrSpeedUnreadable;
    return 0;
  }
  if (factor == 0) return current;
  unsigned char list[8] = {};
  list[4] = 0x20;
  list[5] = 0x02;
  list[6] = static_cast<uint8_t>(factor);
  list[7] = answer[kPageAt + 3];
  if (ModeSelect6(list, sizeof list)) return current;
  m_lastError = kCdrSpeedNotSet;
  return 0;
}

int CCdrCreative4210::getAllWrtSpeeds(int* factors) { return ListSpeeds(factors, {1}); }

// With an ISRC pending, a 32-byte list is sent. It holds a header whose byte 3 gives an 8-byte
// block descriptor (bytes 4–11), then page 22h (18 bytes long) at byte 12. That page carries track
// n+1 in byte 3 and the 12 ISRC characters from byte 5.
int CCdrCreative4210::setISRCcode(const char* isrc) {
  if (!TakeIsrc(isrc)) return 0;
  if (!HasPendingIsrc()) return 1;  // no ISRC for this track: nothing to send
  const int n = getNumTrks();
  unsigned char list[32] = {};
  list[3] = 8;
  list[4 + 6] = 0x09;
  list[4 + 7] = 0x30;
  unsigned char* page = list + 12;
  page[0] = 0x22;
  page[1] = 0x12;
  page[2] = 0x30;
  page[3] = static_cast<uint8_t>(n + 1);
  std::memcpy(page + 5, m_pendingIsrc, 12);
  return ModeSelect6(list, sizeof list);
}

int CCdrCreative4210::readISRCcode(short track, char* isrc) {
  unsigned char answer[kSubChannelBytes] = {};
  if (!Send(Cdb(10, {0x42, 0, 0x40, 3, 0, 0, static_cast<uint8_t>(track), 0, kSubChannelBytes, 0x80}), answer,
            kSubChannelBytes, kCommandMs))
    return 0;
  // The code counts as valid only if 21 bytes came back (the 12 characters start at byte 9) and
  // bit 7 of byte 8 is set.
  CopyReadIsrc(answer + 9, Request()->bytesMoved >= 21 && (answer[8] & 0x80), isrc);
  return 1;
}

int CCdrCreative4210::setUPCcode(const char* upc) {
  // How the drive's page 21h carries the number is unknown: keep the digits, send nothing.
  std::memset(m_catalogue, 0, sizeof m_catalogue);
  if (!upc) return 0;
  // Each of the 13 entries must be a value 0–15, not an ASCII digit. One out of range clears them
  // all. Even a full valid code returns 0.
  for (int i = 0; i < 13; ++i) {
    const auto value = static_cast<uint8_t>(upc[i]);
    if (value > 15) {
      std::memset(m_catalogue, 0, sizeof m_catalogue);
      return 0;
    }
    m_catalogue[i] = value;
  }
  return 0;
}

int CCdrCreative4210::readUPCcode(char* upc) {
  unsigned char answer[kSubChannelBytes] = {};
  if (!upc || !Send(Cdb(10, {0x42, 0, 0x40, 2, 0, 0, 0, 0, kSubChannelBytes, 0x80}), answer, kSubChannelBytes,
                    kCommandMs))
    return 0;
  // Copies 13 bytes from byte 9 as received, with no validity check and no terminator, so upc must
  // hold 13 bytes.
  std::memcpy(upc, answer + 9, 13);
  return 1;
}

int CCdrCreative4210::readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length) {
  // length must be a whole number of blocks and fits in 16 bits. A vendor 12-byte read carries the
  // start in bytes 2–5 and the block count in bytes 6–9. Each 16-bit sample is then byte-swapped
  // in place.
  if (!buffer || length % kBlockBytes != 0) return 0;
  if (!Send(Cdb(12, {0xD4}).Put32(2, static_cast<uint32_t>(start)).Put32(6, length / kBlockBytes).Set(11, 0x80),
            buffer, length, kCommandMs))
    return 0;
  SwapAudioWords(reinterpret_cast<unsigned short*>(buffer), length);
  return 1;
}

int CCdrCreative4210::lockTray(int lock) { return SendTrayLock(lock, 6, kCommandMs); }

int CCdrCreative4210::getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) {
  // The drive reports the disc's size only as 120 or 80 mm (getDiscInfo); the next track's
  // start comes with its track information.
  if (capacity) *capacity = 0;
  if (nextWritable) *nextWritable = 0;
  unsigned char answer[kTrackInfoBytes];
  if (!TrackInfo(kNextTrack, answer)) return 0;
  // nextWritable is byte 8 of the kNextTrack answer; capacity stays 0.
  if (nextWritable) *nextWritable = static_cast<unsigned long>(static_cast<uint32_t>(GetBE32(answer + 8)));
  return 1;
}

// The eject argument is ignored; a 6-byte command with opcode 01h and 0x40 in byte 5 is sent.
int CCdrCreative4210::reset(int) { return Send(Cdb(6, {0x01, 0, 0, 0, 0, 0x40}), nullptr, 0, kCommandMs); }

int CCdrCreative4210::displayCurrentSense() {
  unsigned char answer[kModeSenseBytes];
  // Both pages land in the same buffer and are discarded. The result is true if either read
  // succeeded.
  const int status = ModeSense6(0x25, answer);
  const int speed = ModeSense6(0x23, answer);
  return status || speed;
}

}  // namespace dravik
