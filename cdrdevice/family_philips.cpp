// The Philips CDD2600 family: vendor commands and mode pages; the drive appends each chunk to
// the track its write-track page opened.
#include <cstring>

#include "cdrdevice/drive_families.h"

namespace dravik {

namespace {
constexpr int kCommandMs = 10000;
constexpr uint32_t kModeSenseBytes = 16;
constexpr int kPageAt = 12;  // header and block descriptor of MODE SENSE(6)
constexpr uint32_t kVendorTrackInfoBytes = 14;
// 48 bytes of READ SUB-CHANNEL data; the ISRC block read starts at byte 32.
constexpr uint32_t kSubChannelBytes = 48;

// The 6-bit code of the CD subcode for the country and owner characters of an ISRC.
uint8_t SubcodeCharacter(char c) {
  // Examples: '7' gives 7, 'A' or 'a' gives 0x11, 'Z' gives 0x2A, and any other character gives 0.
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(0x11 + (c - 'A'));
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(0x11 + (c - 'a'));
  return 0;
}
// Any non-digit becomes 0.
uint8_t DigitValue(char c) { return (c >= '0' && c <= '9') ? static_cast<uint8_t>(c - '0') : 0; }
}  // namespace

CCdrPhilips2600::CCdrPhilips2600(unsigned char hostAdapter, unsigned char target) : CScsiCdr(hostAdapter, target) {
  m_maxSpeedFactor = 2;
  LoadASPI();
}

// Runs only when the last request ended in error. Sense key 2 maps to kCdrNotReady, and ASC ADh
// maps to kCdrBufferUnderrun, which wins when both occur.
void CCdrPhilips2600::DecodeSense() {
  if (aspi::LoadStatus(Request()->header) != aspi::kError) return;
  if (SenseKey() == 2) m_lastError = kCdrNotReady;
  if (SenseCode() == 0xAD) m_lastError = kCdrBufferUnderrun;
}

// Passes ok through unchanged; a failure first records the drive's sense in m_lastError.
int CCdrPhilips2600::Checked(int ok) {
  if (!ok) DecodeSense();
  return ok;
}

int CCdrPhilips2600::ModeSense6(int page, unsigned char* answer16) {
  std::memset(answer16, 0, kModeSenseBytes);
  return Checked(Send(Cdb(6, {0x1A, 0, static_cast<uint8_t>(page), 0, kModeSenseBytes}), answer16, kModeSenseBytes,
                      kCommandMs));
}

// MODE SELECT(10) with the length in bytes 7–8; pageFormat sets the page-format bit in byte 1.
int CCdrPhilips2600::ModeSelect10(unsigned char* list, uint32_t length, bool pageFormat) {
  return Checked(Send(Cdb(10, {0x55, static_cast<uint8_t>(pageFormat ? 0x10 : 0)}).Put16(7, length), list, length,
                      kWriteWaitMs, true));
}

// The read must return page 23h. Its 4 bytes after the 12-byte prefix are copied behind a zeroed
// 8-byte header, and code and length are rewritten as 23h and 6. Only byte at changes: callers use
// 2 for speed and 3 for simulation. Example: at 2, value 1 sets list[10] to 1.
int CCdrPhilips2600::ChangeSpeedPage(int at, uint8_t value) {
  unsigned char answer[kModeSenseBytes];
  if (!ModeSense6(0x23, answer) || (answer[kPageAt] & 0x3F) != 0x23) return 0;
  unsigned char list[16] = {};
  std::memcpy(list + 8, answer + kPageAt, kModeSenseBytes - kPageAt);
  list[8] = 0x23;
  list[9] = 0x06;
  list[8 + at] = value;
  return ModeSelect10(list, sizeof list, true);
}

int CCdrPhilips2600::VendorTrackInfo(int track, unsigned char* answer14) {
  std::memset(answer14, 0, kVendorTrackInfoBytes);
  if (!Checked(Send(Cdb(10, {0xE5, 0, 0, 0, 0, static_cast<uint8_t>(track), 0, 0, kVendorTrackInfoBytes}), answer14,
                    kVendorTrackInfoBytes, kCommandMs)))
    return 0;
  // Start and length are read from bytes 2–9, so fewer than 10 bytes back counts as failure.
  return Request()->bytesMoved >= 10;
}

int CCdrPhilips2600::writeToCurrentTrack(unsigned char* data, unsigned long length, int last) {
  if (!data) return 0;
  // The lock's result is ignored. The buffer is swapped in place before the write.
  lockTray(1);
  // The drive takes its samples most significant byte first; the caller's buffer stays swapped.
  SwapAudioWords(reinterpret_cast<unsigned short*>(data), static_cast<int>(length));
  if (WriteChunk(data, length, last, false, 10, false)) return 1;
  DecodeSense();
  return 0;
}

int CCdrPhilips2600::finishWriteToCurrentTrack() {
  const int flushed = Checked(Send(Cdb(10, {0x35}), nullptr, 0, kCloseWaitMs));
  lockTray(0);
  // This vendor command is sent even when the flush failed, and both must succeed.
  const int ended = Checked(Send(Cdb(10, {0xEA}), nullptr, 0, kCloseWaitMs));
  return flushed && ended;
}

int CCdrPhilips2600::readTrackInfo(short track) {
  unsigned char answer[kVendorTrackInfoBytes];
  VendorTrackInfo(track, answer);
  return 1;
}

int CCdrPhilips2600::readTOC(_trkTime* tracks, _trkTime* total) {
  const int n = getNumTrks();
  return Checked(ReadTocInto(10, tracks, total, n));
}

int CCdrPhilips2600::writeTOC() {
  if (Checked(Send(Cdb(10, {0xE9, 0, 0, 0, 0, 0, 0, 0, 1}), nullptr, 0, kCloseWaitMs))) return 1;
  // A not-ready error from Checked is kept rather than replaced.
  if (m_lastError != kCdrNotReady) m_lastError = kCdrCloseSessionFailed;
  return 0;
}

int CCdrPhilips2600::enableSimWrtMode(int on) {
  if (!ChangeSpeedPage(3, on ? 1 : 0)) return 0;
  m_simulatedWrite = on;
  return 1;
}

int CCdrPhilips2600::enableWriteTAOMode() {
  const int n = getNumTrks();
  unsigned char list[32] = {};
  // Header byte 2 is 0xACh on a disc with tracks and 0xA8h on a blank one; a failed count (-1)
  // gives 0xAC. Byte 7 announces an 8-byte block descriptor, and page 21h (14 bytes long) sits at
  // byte 16.
  list[2] = n != 0 ? 0xAC : 0xA8;
  list[7] = 8;
  list[8 + 6] = 0x09;
  list[8 + 7] = 0x30;
  unsigned char* page = list + 16;
  page[0] = 0x21;
  page[1] = 0x0E;
  page[3] = 4;
  // The first five ISRC characters become subcode codes in bytes 5–9. The seven digits are packed
  // two per byte from byte 10, high nibble first: "1234567" gives 12h 34h 56h 70h.
  for (int i = 0; i < 5; ++i) page[5 + i] = SubcodeCharacter(m_pendingIsrc[i]);
  for (int i = 0; i < 7; ++i) {
    const uint8_t digit = DigitValue(m_pendingIsrc[5 + i]);
    page[10 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? digit << 4 : digit);
  }
  return ModeSelect10(list, sizeof list, true);
}

int CCdrPhilips2600::getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) {
  if (start) *start = 0;
  if (length) *length = 0;
  unsigned char answer[kVendorTrackInfoBytes];
  if (!VendorTrackInfo(track, answer)) return 0;
  // Start is read from bytes 2–5 and length from bytes 6–9.
  if (start) *start = static_cast<unsigned long>(GetBE32(answer + 2)) & 0xFFFFFFFFul;
  if (length) *length = static_cast<unsigned long>(GetBE32(answer + 6)) & 0xFFFFFFFFul;
  return 1;
}

int CCdrPhilips2600::getNumTrks() {
  unsigned char answer[kVendorTrackInfoBytes];
  // The count is byte 1 of track 1's vendor answer.
  return VendorTrackInfo(1, answer) ? answer[1] : -1;
}

int CCdrPhilips2600::getDiscInfo(int* flags, int* tracks, _trkTime* times) {
  if (flags) *flags = 0;
  if (tracks) *tracks = 0;
  int word = 0;
  unsigned char answer[kModeSenseBytes];
  // Header byte 1 describes the medium; 0 leaves the word without medium flags. Bit 5 chooses 0x02
  // over 0x04, so exactly one of them is always set.
  if (ModeSense6(0, answer) && answer[1] != 0) {
    const uint8_t medium = answer[1];
    if (medium & 0x40) word |= 0x01;
    word |= (medium & 0x20) ? 0x02 : 0x04;
    if (medium & 0x10) word |= 0x08;
    if (medium & 0x08) word |= 0x10;
    if (medium & 0x04) word |= 0x20;
    if (medium & 0x03) word |= 0x40;
  }
  if (readTOC(nullptr, nullptr)) word |= 0x80;
  return FinishDiscInfo(word, getNumTrks(), flags, tracks, times, false);
}

int CCdrPhilips2600::setWrtSpeed(int factor) {
  if (!InSpeedRange(factor)) return 0;
  unsigned char answer[kModeSenseBytes];
  int current = 0;
  // Byte 2 of page 23h: 1 gives factor 1, 0 or 2 gives factor 2, and anything else is unreadable.
  if (ModeSense6(0x23, answer)) current = answer[kPageAt + 2] == 1 ? 1 : (answer[kPageAt + 2] == 0 || answer[kPageAt + 2] == 2) ? 2 : 0;
  if (current == 0) {
    m_lastError = kCdrSpeedUnreadable;
    return 0;
  }
  if (factor == 0) return current;
  // Only the speed byte changes: simulated writing stays as it was.
  if (ChangeSpeedPage(2, static_cast<uint8_t>(factor))) return current;
  m_lastError = kCdrSpeedNotSet;
  return 0;
}

// Returns 2 whatever ListSpeeds reports, and 0 for a null array.
int CCdrPhilips2600::getAllWrtSpeeds(int* factors) { return factors ? (ListSpeeds(factors, {2, 1}), 2) : 0; }
int CCdrPhilips2600::setISRCcode(const char* isrc) { return TakeIsrc(isrc); }

int CCdrPhilips2600::readISRCcode(short track, char* isrc) {
  if (track < 0 || track > 99) return 0;
  unsigned char answer[kSubChannelBytes] = {};
  if (!Checked(Send(Cdb(10, {0x42, 0, 0x40, 0, 0, 0, static_cast<uint8_t>(track), 0, kSubChannelBytes}), answer,
                    kSubChannelBytes, kCloseWaitMs)))
    return 0;
  // The ISRC block starts at byte 32. Its 12 characters run from byte 33, so 45 bytes and bit 7 of
  // byte 32 are needed for validity.
  CopyReadIsrc(answer + 33, Request()->bytesMoved >= 45 && (answer[32] & 0x80), isrc);
  return 1;
}

int CCdrPhilips2600::setUPCcode(const char* upc) {
  const int n = getNumTrks();
  std::memset(m_catalogue, 0, sizeof m_catalogue);
  if (!upc) return 0;
  for (int i = 0; i < 13; ++i) {
    const auto value = static_cast<uint8_t>(upc[i]);
    if (value > 15) {
      std::memset(m_catalogue, 0, sizeof m_catalogue);
      return 0;
    }
    m_catalogue[i] = value;
  }
  // The 18-byte list is an 8-byte header, then page 22h (8 bytes long) at byte 8 with byte 2 set
  // to 1.
  unsigned char list[18] = {};
  list[2] = n != 0 ? 0xAC : 0xA8;
  unsigned char* page = list + 8;
  page[0] = 0x22;
  page[1] = 0x08;
  page[2] = 0x01;
  // The 13 digits are packed high nibble first from page byte 3, so the last digit sits alone in
  // the high nibble of page byte 9.
  for (int i = 0; i < 13; ++i) page[3 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? m_catalogue[i] << 4 : m_catalogue[i]);
  return ModeSelect10(list, sizeof list, true);
}

int CCdrPhilips2600::readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length) {
  if (!buffer || length % kBlockBytes != 0) return 0;
  // A plain READ(10) with the block count in bytes 7–8, with no sample swap afterwards.
  return Checked(Send(Cdb(10, {0x28}).Put32(2, static_cast<uint32_t>(start)).Put16(7, length / kBlockBytes), buffer,
                      length, kCommandMs));
}

int CCdrPhilips2600::rawReadReady() {
  // Sends only a header and block descriptor, with no page, and without the page-format bit.
  unsigned char list[16] = {};
  list[2] = 0xAC;
  list[7] = 8;
  list[8 + 6] = 0x09;
  list[8 + 7] = 0x30;
  return ModeSelect10(list, sizeof list, false);
}

int CCdrPhilips2600::lockTray(int lock) {
  const int ok = SendTrayLock(lock, 6, kCommandMs);
  // A refusal carries the drive's sense; a lock not asked, or aborted unanswered, carries none.
  if (!ok && !m_trayLockUnanswered) DecodeSense();
  return ok;
}

int CCdrPhilips2600::getDiscSpace(unsigned long* capacity, unsigned long* nextWritable) {
  // The drive reports the disc's size only as 120 or 80 mm (getDiscInfo); the next track goes
  // after the last one and the pause the drive puts before it.
  if (capacity) *capacity = 0;
  if (nextWritable) *nextWritable = 0;
  const int n = getNumTrks();
  if (n < 0) return 0;
  // A blank disc succeeds with both values 0.
  if (n == 0) return 1;
  unsigned char answer[kVendorTrackInfoBytes];
  if (!VendorTrackInfo(n, answer)) return 0;
  const auto end = static_cast<unsigned long>(static_cast<uint32_t>(GetBE32(answer + 2))) +
                   static_cast<unsigned long>(static_cast<uint32_t>(GetBE32(answer + 6)));
  // Example: a last track starting at 0 and 20000 blocks long gives next writable 20000 +
  // kTrackPauseBlocks.
  if (nextWritable) *nextWritable = end + kTrackPauseBlocks;
  return 1;
}

int CCdrPhilips2600::reset(int eject) {
  // Vendor command with byte 8 set to 1 to eject and 0 otherwise.
  return Checked(Send(Cdb(10, {0xE7, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(eject ? 1 : 0)}), nullptr, 0, kCommandMs));
}

int CCdrPhilips2600::displayCurrentSense() {
  unsigned char answer[kModeSenseBytes];
  return ModeSense6(0, answer);
}

}  // namespace dravik
