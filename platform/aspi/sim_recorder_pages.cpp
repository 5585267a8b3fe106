// The simulated recorder's mode pages: the write parameters (page 5) and capabilities (page 2Ah)
// of the MMC drives, and the vendor pages of the Philips CDD2600 and Creative CDR4210.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/aspi/sim_bytes.h"
#include "platform/aspi/sim_recorder.h"

namespace aspi {

namespace {

// Decodes the Philips write-track page's ISRC: country and owner in the 6-bit subcode
// characters, year and serial as packed decimal. Empty for none; false when malformed.
bool DecodeSubcodeIsrc(const uint8_t* page, std::string* isrc) {
  isrc->clear();
  // Bytes 5 to 13 all zero mean no ISRC, which is not an error.
  if (std::all_of(page + 5, page + 14, [](uint8_t b) { return b == 0; })) return true;
  std::string text;
  // Five characters, one byte each: 0 to 9 are digits and 0x11 to 0x2A map to A to Z, e.g. 0x13
  // gives C; any other code is malformed.
  for (int i = 0; i < 5; ++i) {
    const uint8_t code = page[5 + i];
    if (code <= 9) text += static_cast<char>('0' + code);
    else if (code >= 0x11 && code <= 0x2A) text += static_cast<char>('A' + code - 0x11);
    else return false;
  }
  // Seven digits from bytes 10 to 13, high nibble first, so the low nibble of byte 13 is unused; a
  // nibble over 9 is malformed.
  for (int i = 0; i < 7; ++i) {
    const uint8_t digit = i % 2 == 0 ? page[10 + i / 2] >> 4 : page[10 + i / 2] & 15;
    if (digit > 9) return false;
    text += static_cast<char>('0' + digit);
  }
  *isrc = text;
  return true;
}

}  // namespace

Outcome SimRecorder::ModeSense(Command& command, bool tenByte) {
  // Page code from the low six bits of byte 2; the page-control bits are ignored, so current
  // values are always returned.
  const int code = command.cdb[2] & 0x3F;
  std::vector<uint8_t> page;
  switch (m_kind) {
    case Kind::Mmc:
      // MMC drives answer only the 10-byte form.
      if (!tenByte) return CheckCondition(5, 0x20, 0x00);
      if (code == 0x05) {
        page.assign(52, 0);
        page[0] = 0x05;
        // 0x32 + 2 = 52 bytes: byte 2 holds the write type and test bit, bytes 14 to 15 the pause,
        // bytes 32 to 44 the ISRC, bit 7 of byte 32 marking it valid.
        page[1] = 0x32;
        page[2] = static_cast<uint8_t>(m_writeType | (m_testWrite ? 0x10 : 0));
        page[14] = static_cast<uint8_t>(m_pause >> 8);
        page[15] = static_cast<uint8_t>(m_pause);
        if (!m_pageIsrc.empty()) {
          page[32] = 0x80;
          std::memcpy(page.data() + 33, m_pageIsrc.data(), 12);
        }
      } else if (code == 0x2A) {
        page.assign(22, 0);
        page[0] = 0x2A;
        page[1] = 20;
        page[3] = 0x01;  // writes CD-R
        // Speeds in kB/s: 4 × 176.4 rounds to 706, which SET CD SPEED maps back to 4.
        const auto max = static_cast<uint32_t>(std::lround(m_maxSpeed * 176.4));
        const auto current = static_cast<uint32_t>(std::lround(m_speed * 176.4));
        page[18] = static_cast<uint8_t>(max >> 8);
        page[19] = static_cast<uint8_t>(max);
        page[20] = static_cast<uint8_t>(current >> 8);
        page[21] = static_cast<uint8_t>(current);
      } else {
        return CheckCondition(5, 0x24, 0x00);
      }
      break;
    case Kind::Philips:
      // Byte 2 gives the speed as 1 or 2, byte 3 the test flag.
      if (code == 0x23) page = {0x23, 0x06, static_cast<uint8_t>(m_speed == 1 ? 1 : 2), static_cast<uint8_t>(m_testWrite), 0, 0, 0, 0};
      else if (code == 0) page = {0x00, 0x02, 0, 0};
      else return CheckCondition(5, 0x24, 0x00);
      break;
    case Kind::Creative:
      if (code == 0x20) page = {0x20, 0x02, static_cast<uint8_t>(m_speed), 0};
      else if (code == 0x23) page = {0x23, 0x02, 0, static_cast<uint8_t>(m_testWrite ? 3 : 1)};
      else if (code == 0x25) {
        uint8_t status = m_config.disc == SimDiscKind::Mini ? 0x10 : 0x20;  // 80 or 120 mm
        if (m_disc.closed) status |= 0x01;
        if (m_config.disc == SimDiscKind::Xa) status |= 0x08;
        page = {0x25, 0x02, status, static_cast<uint8_t>(m_config.disc == SimDiscKind::Xa ? 0x20 : 0)};
      } else {
        return CheckCondition(5, 0x24, 0x00);
      }
      break;
  }
  // The medium type in the header: the HP drives' codes, or the Philips bits.
  uint8_t medium = m_config.disc == SimDiscKind::Cdrw ? 18 : 2;
  if (m_kind == Kind::Philips) {
    // Bit 5: a 120 mm disc.
    medium = (m_config.disc == SimDiscKind::Mini ? 0 : 0x20) | (m_config.disc == SimDiscKind::Cdrw ? 0 : 0x08);
    // Bit 2 once any track is recorded, bit 1 for an Xa disc.
    if (!m_disc.tracks.empty()) medium |= 0x04;
    if (m_config.disc == SimDiscKind::Xa) medium |= 0x02;
  }
  // Vendor families and Plextor add an 8-byte block descriptor carrying the current block length;
  // other MMC drives add none.
  const bool descriptor = m_kind != Kind::Mmc || std::strcmp(m_config.model->family, "Plextor") == 0;
  std::vector<uint8_t> answer(tenByte ? 8 : 4, 0);
  if (tenByte) {
    answer[2] = medium;
    answer[7] = descriptor ? 8 : 0;
  } else {
    answer[1] = medium;
    answer[3] = 8;
  }
  if (descriptor) {
    const uint8_t block[8] = {0, 0, 0, 0, 0, static_cast<uint8_t>(m_blockLength >> 16),
                              static_cast<uint8_t>(m_blockLength >> 8), static_cast<uint8_t>(m_blockLength)};
    answer.insert(answer.end(), block, block + 8);
  }
  answer.insert(answer.end(), page.begin(), page.end());
  // The length excludes its own field: the 6-byte form with descriptor and the 4-byte Philips page
  // 0 is 4 + 8 + 4 = 16 bytes, giving 15.
  const size_t length = answer.size() - (tenByte ? 2 : 1);
  if (tenByte) {
    answer[0] = static_cast<uint8_t>(length >> 8);
    answer[1] = static_cast<uint8_t>(length);
  } else {
    answer[0] = static_cast<uint8_t>(length);
  }
  return Answered(command, answer.data(), answer.size());
}

Outcome SimRecorder::ModeSelect(Command& command, bool tenByte) {
  if (!command.dataOut) return CheckCondition(5, 0x24, 0x00);
  const uint32_t listLength = tenByte ? Be16(command.cdb + 7) : command.cdb[4];
  // The parameter list length from the CDB may not exceed the data sent.
  if (listLength > command.data.size()) return CheckCondition(5, 0x24, 0x00);
  const uint8_t* list = command.data.data();
  const size_t headerBytes = tenByte ? 8 : 4;
  // An empty list changes nothing; one shorter than the header is refused.
  if (listLength < headerBytes) return listLength == 0 ? Outcome{} : CheckCondition(5, 0x1A, 0x00);
  const size_t descriptorBytes = tenByte ? Be16(list + 6) : list[3];
  // A block descriptor is 0 or 8 bytes; 8 sets the block length, which READ(10) needs to be
  // kCdBlockBytes.
  if (descriptorBytes != 0 && descriptorBytes != 8) return CheckCondition(5, 0x26, 0x00);
  if (headerBytes + descriptorBytes > listLength) return CheckCondition(5, 0x1A, 0x00);
  if (descriptorBytes == 8) {
    const uint8_t* block = list + headerBytes;
    const uint32_t length = (uint32_t{block[5]} << 16) | (uint32_t{block[6]} << 8) | block[7];
    if (length != 2048 && length != kCdBlockBytes) return CheckCondition(5, 0x26, 0x00);
    m_blockLength = length;
  }
  size_t at = headerBytes + descriptorBytes;
  // Pages are taken in order, each its length byte plus 2 long; the first failing page stops the
  // walk, leaving the pages before it applied.
  while (at + 2 <= listLength) {
    const size_t pageLength = size_t{list[at + 1]} + 2;
    if (at + pageLength > listLength) return CheckCondition(5, 0x1A, 0x00);
    const Outcome outcome = SelectPage(list + at, pageLength);
    if (outcome.status != kCompleted) return outcome;
    at += pageLength;
  }
  return Outcome{};
}

Outcome SimRecorder::SelectPage(const uint8_t* page, size_t length) {
  const int code = page[0] & 0x3F;
  // Page 5 needs its full 52 bytes; any write type is stored, though Write accepts only 1.
  if (m_kind == Kind::Mmc && code == 0x05 && length >= 52) {
    const int writeType = page[2] & 0x0F;
    std::string isrc;
    // An ISRC marked valid must be well formed and is kept as 12 characters; an unmarked one
    // clears the stored ISRC.
    if (page[32] & 0x80) {
      if (!WellFormedIsrc(reinterpret_cast<const char*>(page + 33))) return CheckCondition(5, 0x26, 0x00);
      isrc.assign(reinterpret_cast<const char*>(page + 33), 12);
    }
    m_writeType = writeType;
    m_testWrite = page[2] & 0x10;
    m_pause = Be16(page + 14);
    m_pageIsrc = isrc;
    return Outcome{};
  }
  if (m_kind == Kind::Philips) {
    if (code == 0x23 && length >= 4) {
      // Speed 1 selects 1, 0 or 2 select 2, anything above 2 is refused.
      if (page[2] > 2) return CheckCondition(5, 0x26, 0x00);
      m_speed = page[2] == 1 ? 1 : 2;
      m_testWrite = page[3] & 1;
      return Outcome{};
    }
    // Arms the next track with its ISRC; refused on a closed or full disc.
    if (code == 0x21 && length >= 14) {
      std::string isrc;
      if (!DecodeSubcodeIsrc(page, &isrc)) return CheckCondition(5, 0x26, 0x00);
      if (m_disc.closed || m_disc.tracks.size() >= static_cast<size_t>(kMaxCdTracks)) return CheckCondition(5, 0x2C, 0x00);
      m_armed = true;
      m_armedIsrc = isrc;
      return Outcome{};
    }
    // Accepted and ignored, as is Creative page 24h below.
    if (code == 0x22 && length >= 10) return Outcome{};
  }
  if (m_kind == Kind::Creative) {
    if (code == 0x20 && length >= 4) {
      if (page[2] < 1 || page[2] > 2) return CheckCondition(5, 0x26, 0x00);
      m_speed = page[2];
      return Outcome{};
    }
    if (code == 0x23 && length >= 4) {
      // Test mode is byte 3 equal to 3, the value ModeSense reports back.
      m_testWrite = page[3] == 3;
      return Outcome{};
    }
    if (code == 0x24) return Outcome{};
    // Byte 3 names the track; bits 4 to 5 of byte 2 say an ISRC is present in bytes 5 to 16, and
    // without them that track's ISRC is set empty.
    if (code == 0x22 && length >= 17) {
      if ((page[2] & 0x30) && !WellFormedIsrc(reinterpret_cast<const char*>(page + 5))) return CheckCondition(5, 0x26, 0x00);
      m_trackIsrc[page[3]] = (page[2] & 0x30) ? std::string(reinterpret_cast<const char*>(page + 5), 12) : "";
      return Outcome{};
    }
  }
  // Every other page, or one too short, is refused.
  return CheckCondition(5, 0x26, 0x00);
}

}  // namespace aspi
