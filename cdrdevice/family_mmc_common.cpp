// The commands the MMC-speaking families share (HP, Yamaha, MMC, Plextor).
#include <cstring>

#include "cdrdevice/drive_families.h"

namespace dravik {

namespace {
constexpr int kCommandMs = 20000;
constexpr uint32_t kTrackInfoBytes = 28;
// The free blocks of a track end at this byte of its track information.
constexpr uint32_t kTrackInfoFreeBlocksEnd = 20;
// The track number that asks for the invisible track (the one the next write opens).
constexpr int kInvisibleTrack = 0xFF;
constexpr uint32_t kDiscInfoBytes = 10;
constexpr uint32_t kSessionInfoBytes = 12;
constexpr uint32_t kIsrcAnswerBytes = 24;
constexpr uint32_t kWriteParamsBytes = 60;
}  // namespace

// m_cdbLength sets the block size of most shared commands. SET CD SPEED and SendWriteParams60
// always use 12-byte blocks.
CMmcDrive::CMmcDrive(unsigned char hostAdapter, unsigned char target, uint8_t cdbLength)
    : CScsiCdr(hostAdapter, target), m_cdbLength(cdbLength) {}

int CMmcDrive::ReadTrackInformation(int track, unsigned char* answer28) {
  std::memset(answer28, 0, kTrackInfoBytes);
  // READ TRACK INFORMATION with type 1 in byte 1, so bytes 2–5 hold a track number; the allocation
  // length is in byte 8.
  return Send(Cdb(m_cdbLength, {0x52, 1}).Put32(2, static_cast<uint32_t>(track)).Set(8, kTrackInfoBytes), answer28,
              kTrackInfoBytes, kCommandMs);
}

int CMmcDrive::AddrAndLen(int track, unsigned long* start, unsigned long* length) {
  if (start) *start = 0;
  if (length) *length = 0;
  unsigned char answer[kTrackInfoBytes];
  // The whole 28 bytes are required because the length is read from bytes 24–27; the start comes
  // from bytes 8–11.
  if (!ReadTrackInformation(track, answer) || Request()->bytesMoved < kTrackInfoBytes) return 0;
  if (start) *start = static_cast<unsigned long>(GetBE32(answer + 8)) & 0xFFFFFFFFul;
  if (length) *length = static_cast<unsigned long>(GetBE32(answer + 24)) & 0xFFFFFFFFul;
  return 1;
}

int CMmcDrive::ReadDiscInformation(unsigned char* answer10) {
  std::memset(answer10, 0, kDiscInfoBytes);
  if (!Send(Cdb(m_cdbLength, {0x51}).Set(8, kDiscInfoBytes), answer10, kDiscInfoBytes, kCommandMs)) return 0;
  return Request()->bytesMoved >= 9;  // the disc type in byte 8 is the last byte looked at
}

int CMmcDrive::ReadToc(int format, unsigned char* answer, uint32_t length) {
  std::memset(answer, 0, length);
  // READ TOC with the format in byte 2 and the allocation length in bytes 7–8.
  return Send(Cdb(m_cdbLength, {0x43, 0, static_cast<uint8_t>(format)}).Put16(7, length), answer, length, kCommandMs);
}

int CMmcDrive::LoadToc(_trkTime* tracks, _trkTime* total, bool sessionFirst) {
  if (sessionFirst) {
    unsigned char session[kSessionInfoBytes];
    // The session answer is discarded; only its failure matters.
    if (!ReadToc(1, session, kSessionInfoBytes)) return 0;
  }
  const int n = getNumTrks();
  return ReadTocInto(m_cdbLength, tracks, total, n);
}

int CMmcDrive::SynchronizeCache() { return Send(Cdb(m_cdbLength, {0x35}), nullptr, 0, kCloseWaitMs); }

int CMmcDrive::CloseTrackOrSession(bool session, int track) {
  // CLOSE TRACK/SESSION: byte 2 is 2 for a session and 1 for a track, and only a track close puts
  // its number in byte 5.
  Cdb cdb(m_cdbLength, {0x5B, 0, static_cast<uint8_t>(session ? 2 : 1)});
  if (!session) cdb.Set(5, static_cast<uint8_t>(track));
  return Send(cdb, nullptr, 0, kCloseWaitMs);
}

int CMmcDrive::SetSpeedKbps(int kbps) {
  // SET CD SPEED leaves the read speed at FFFFh and puts the write rate in bytes 4–5.
  return Send(Cdb(12, {0xBB, 0, 0xFF, 0xFF}).Put16(4, static_cast<uint32_t>(kbps)), nullptr, 0, kCommandMs);
}

int CMmcDrive::StartStop(uint8_t how) { return Send(Cdb(m_cdbLength, {0x1B, 0, 0, 0, how}), nullptr, 0, kCommandMs); }

int CMmcDrive::PreventAllow(int lock) { return SendTrayLock(lock, m_cdbLength, kCommandMs); }

int CMmcDrive::getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) {
  if (capacity) *capacity = 0;
  if (nextWritable) *nextWritable = 0;
  // The invisible track: where the next track starts and the blocks left after it.
  unsigned char answer[kTrackInfoBytes];
  // The free-block count ends at byte 19, so 20 bytes are the minimum.
  if (!ReadTrackInformation(kInvisibleTrack, answer) || Request()->bytesMoved < kTrackInfoFreeBlocksEnd) return 0;
  const auto start = static_cast<unsigned long>(static_cast<uint32_t>(GetBE32(answer + 8)));
  // Bit 0 of byte 7 marks bytes 12–15 as a valid next writable address; otherwise the track start
  // is used.
  const bool nextValid = answer[7] & 0x01;
  const auto next = nextValid ? static_cast<unsigned long>(static_cast<uint32_t>(GetBE32(answer + 12))) : start;
  const auto free = static_cast<unsigned long>(static_cast<uint32_t>(GetBE32(answer + 16)));
  if (nextWritable) *nextWritable = next;
  // Example: start 10000 with 300000 free blocks gives capacity 310000.
  if (capacity) *capacity = start + free;
  return 1;
}

int CMmcDrive::ReadIsrc(short track, char* isrc) {
  unsigned char answer[kIsrcAnswerBytes] = {};
  const int ok = Send(Cdb(m_cdbLength, {0x42, 0, 0x40, 3, 0, 0, static_cast<uint8_t>(track), 0, kIsrcAnswerBytes}),
                      answer, kIsrcAnswerBytes, kCommandMs);
  // The ISRC counts as valid only with 21 bytes back and bit 7 of byte 8 set; the result is the
  // command's, whatever the validity.
  if (ok) CopyReadIsrc(answer + 9, Request()->bytesMoved >= 21 && (answer[8] & 0x80), isrc);
  return ok;
}

int CMmcDrive::ModeSense10(int page, unsigned char* answer, uint32_t length) {
  std::memset(answer, 0, length);
  // The page code is masked to 6 bits, so the page-control bits are never set.
  return Send(Cdb(m_cdbLength, {0x5A, 0, static_cast<uint8_t>(page & 0x3F)}).Put16(7, length), answer, length,
              kCommandMs);
}

int CMmcDrive::SendWriteParams60(uint8_t mediumType, int pause, bool isrcWhileSimulating) {
  unsigned char list[kWriteParamsBytes] = {};
  list[2] = mediumType;
  FillWriteParamsPage(list + 8, pause, isrcWhileSimulating);
  aspi::ExecuteRequest pageRequest;
  // MODE SELECT(10) with the page-format bit, always in a 12-byte block. The medium type goes in
  // header byte 2 and the page starts at byte 8.
  return SendPolled(&pageRequest, Cdb(12, {0x55, 0x10}).Put16(7, kWriteParamsBytes), list, kWriteParamsBytes,
                    kWriteWaitMs);
}

// flags and count must not be null; both are always written. A blank disc (status bits 0–1 clear)
// gives 0x02 and count 0 but returns 0. A disc type other than 0 or FFh returns 0, leaving flags 0
// and count -1.
int CMmcDrive::DiscInformation(int* flags, int* count, bool countOneWhenFirstIsLast) {
  *flags = 0;
  *count = -1;
  unsigned char info[kDiscInfoBytes];
  if (!ReadDiscInformation(info)) return 0;
  const uint8_t status = info[2];
  // A blank disc by its status bits: an erasable blank disc has bit 4 set too.
  if ((status & 0x03) == 0) {
    *flags = 0x02;
    *count = 0;
    return 0;
  }
  if (info[8] != 0 && info[8] != 0xFF) return 0;
  if ((status & 0x02) && (status & 0x0C)) {
    *flags = 0x80;
    *count = info[6];
    return 1;
  }
  *flags = 0x22;
  *count = (countOneWhenFirstIsLast && info[6] == info[5]) ? 1 : info[6] - 1;
  return 1;
}

}  // namespace dravik
