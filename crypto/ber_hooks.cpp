/*
 * Converts between parsed BER elements and native values for the certificate templates. Decode
 * hooks read an element into the slot type each one expects. Encode hooks write a slot's value
 * through BERPutValue, taking the identifier from the low byte of kind. Integer and bit string
 * decoding go through the toolkit's DER functions via a shared element view, and any failure there
 * becomes kCodecBadEncoding. The UTCTime pair converts between text and seconds since 1970 using
 * the calendar helpers, and both accept only instants from 1970 through the end of 2069.
 */
#include "crypto/ber_hooks.h"

#include "crypto/cert_status.h"
#include "crypto/der_codec.h"

namespace crypto {

namespace {

// The toolkit's element functions serve where the rule is the same; they see the same view.
DerElement ToolkitView(const BERElement& element) {
  // Field order follows the DerElement aggregate: identifier, element start and length, then
  // content start and length.
  return DerElement{element.identifier, element.element, element.elementLen, element.content, element.contentLen};
}

int TwoDigits(const unsigned char* text, unsigned* value) {
  // Both characters must be ASCII digits. Signs, spaces and other characters are rejected, so no
  // partial value is written.
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return kCodecBadEncoding;
  *value = (text[0] - '0') * 10u + (text[1] - '0');
  return 0;
}

int64_t DaysBeforeYear(unsigned year) {
  int64_t days = 0;
  // Counts days from 1970-01-01 to January 1 of year. The divisible-by-4 rule matches the
  // Gregorian calendar for every year from 1970 through 2069. A year at or below 1970 gives 0.
  for (unsigned y = 1970; y < year; ++y) days += (y % 4 == 0) ? 366 : 365;
  return days;
}

constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

unsigned DaysInMonth(unsigned year, unsigned month) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 gives 0 days. This makes any day fail the range check in
  // UTCTimeToSeconds.
  if (month < 1 || month > 12) return 0;
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

int ContentDecodeHook(const BERElement& element, void* slot) {
  *static_cast<BERBytes*>(slot) = {element.content, element.contentLen};
  return 0;
}

int BooleanDecodeHook(const BERElement& element, void* slot) {
  *static_cast<int*>(slot) = element.contentLen > 0 && element.content[0] != 0 ? 1 : 0;
  return 0;
}

int IntegerContentDecode(const BERElement& element, void* slot) {
  DataItem value;
  if (DerUnsignedIntegerDecode(ToolkitView(element), &value) != 0) return kCodecBadEncoding;
  *static_cast<BERBytes*>(slot) = {value.data, value.len};
  return 0;
}

int SmallIntegerDecodeHook(const BERElement& element, void* slot) {
  return DerSmallIntegerDecode(ToolkitView(element), slot) == 0 ? 0 : kCodecBadEncoding;
}

int BitStringDecodeHook(const BERElement& element, void* slot) {
  DerBits bits;
  if (DerBitStringDecode(ToolkitView(element), &bits) != 0) return kCodecBadEncoding;
  auto* out = static_cast<BERBitString*>(slot);
  *out = bits.len == 0 ? BERBitString{} : BERBitString{bits.data, bits.len, bits.unusedBits};
  return 0;
}

int BitStringToBits(const BERElement& element, unsigned bits, uint32_t* value) {
  BERBitString string;
  if (bits > 32 || BitStringDecodeHook(element, &string) != 0) return kCodecBadEncoding;
  uint32_t result = 0;
  // Example: two content octets with 3 unused bits leave 13 meaningful bits.
  const uint64_t usedBits = uint64_t{string.len} * 8 - string.unusedBits;  // no wrap for huge strings
  for (uint64_t i = 0; i < usedBits; ++i) {
    // Bit i counts from the most significant bit of the first octet. Zero bits are skipped even
    // past `bits`, so only a set bit beyond the width fails.
    if ((string.data[i / 8] >> (7 - i % 8) & 1) == 0) continue;
    if (i >= bits) return kCodecBadEncoding;
    // Example: bits 3 with string bits 101 sets 1 << 2 for i = 0 and 1 << 0 for i = 2, giving 5.
    result |= 1u << (bits - 1 - i);
  }
  *value = result;
  return 0;
}

int UTCTimeDecodeHook(const BERElement& element, void* slot) {
  // The raw content octets are the UTCTime text, and the slot receives the seconds directly.
  return UTCTimeToSeconds(element.content, element.contentLen, static_cast<uint32_t*>(slot));
}

int OptionalOctetsEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot) {
  const auto* bytes = static_cast<const BERBytes*>(slot);
  // A null slot or null data writes nothing and still succeeds, which leaves the optional field
  // absent.
  if (bytes == nullptr || bytes->data == nullptr) return 0;
  return BERPutValue(encoder, bytes->data, bytes->len, kind & 0xFF);
}

int BooleanEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot) {
  const auto* value = static_cast<const int*>(slot);
  // Only a true value is written, always as the single octet FF.
  if (value == nullptr || *value == 0) return 0;  // DER leaves out the default FALSE
  static const unsigned char kTrue = 0xFF;
  return BERPutValue(encoder, &kTrue, 1, kind & 0xFF);
}

int SmallIntegerEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot) {
  const auto* value = static_cast<const uint16_t*>(slot);
  if (value == nullptr) return 0;
  // The value is written big-endian into two octets, and IntegerEncodeHook then trims them. For
  // example, 5 gives 00 05, which becomes 05.
  const unsigned char octets[2] = {static_cast<unsigned char>(*value >> 8), static_cast<unsigned char>(*value)};
  const BERBytes bytes{octets, 2};
  return IntegerEncodeHook(encoder, kind, &bytes);
}

int IntegerEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot) {
  const auto* value = static_cast<const BERBytes*>(slot);
  if (value == nullptr) return kCodecBadArgument;
  uint32_t skip = 0;
  while (skip < value->len && value->data[skip] == 0) ++skip;
  const uint32_t len = value->len - skip;
  std::vector<unsigned char> content;
  // One zero octet is put back when nothing remains, or when the top bit is set, so that the value
  // reads as non-negative. For example, 00 80 becomes 00 80 and an empty value becomes 00.
  if (len == 0 || (value->data[skip] & 0x80) != 0) content.push_back(0);
  if (len != 0) content.insert(content.end(), value->data + skip, value->data + value->len);
  return BERPutValue(encoder, content.data(), static_cast<uint32_t>(content.size()), kind & 0xFF);
}

int BitStringEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot) {
  const auto* bits = static_cast<const BERBitString*>(slot);
  if (bits == nullptr) return kCodecBadArgument;
  // The unused-bit count must be 0 to 7, and a nonzero count needs at least one data octet.
  if (bits->unusedBits > 7 || (bits->unusedBits != 0 && bits->len == 0)) return kCodecBadArgument;
  std::vector<unsigned char> content;
  // The first content octet carries the unused-bit count.
  content.push_back(static_cast<unsigned char>(bits->unusedBits));
  if (bits->len != 0) content.insert(content.end(), bits->data, bits->data + bits->len);
  // The unused low bits of the last octet are cleared so that the encoding carries only zeros
  // there.
  if (bits->len != 0) content.back() &= static_cast<unsigned char>(0xFF << bits->unusedBits);
  return BERPutValue(encoder, content.data(), static_cast<uint32_t>(content.size()), kind & 0xFF);
}

int NamedBitStringEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot) {
  const auto* bits = static_cast<const BERBitString*>(slot);
  if (bits == nullptr || bits->unusedBits > 7) return kCodecBadArgument;
  uint32_t len = bits->len;
  while (len > 0 && bits->data[len - 1] == 0) --len;  // wholly zero trailing octets
  BERBitString trimmed{bits->data, len, 0};
  if (len != 0) {
    const unsigned last = bits->data[len - 1];
    while (((last >> trimmed.unusedBits) & 1) == 0) ++trimmed.unusedBits;
  }
  return BitStringEncodeHook(encoder, kind, &trimmed);
}

int UTCTimeEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot) {
  const auto* seconds = static_cast<const uint32_t*>(slot);
  if (seconds == nullptr) return kCodecBadArgument;
  char text[13];
  const int status = SecondsToUTCTime(*seconds, text);
  if (status != 0) return status;
  // Exactly the 13 characters are written, with no terminator.
  return BERPutValue(encoder, reinterpret_cast<const unsigned char*>(text), 13, kind & 0xFF);
}

int UTCTimeToSeconds(const unsigned char* text, uint32_t len, uint32_t* seconds) {
  // The accepted lengths are 11 (no seconds, Z), 13 (seconds, Z), 15 (no seconds, offset) and 17
  // (seconds, offset).
  if (text == nullptr || (len != 11 && len != 13 && len != 15 && len != 17)) return kCodecBadEncoding;
  const bool hasSeconds = len == 13 || len == 17;
  const uint32_t zoneAt = hasSeconds ? 12 : 10;
  unsigned yy, month, day, hour, minute, second = 0;
  if (TwoDigits(text, &yy) || TwoDigits(text + 2, &month) || TwoDigits(text + 4, &day) ||
      TwoDigits(text + 6, &hour) || TwoDigits(text + 8, &minute) || (hasSeconds && TwoDigits(text + 10, &second)))
    return kCodecBadEncoding;
  int64_t offsetMinutes = 0;
  // If only one character follows the time fields it must be Z. Otherwise a sign and four offset
  // digits must end the text exactly.
  if (len == zoneAt + 1) {
    if (text[zoneAt] != 'Z') return kCodecBadEncoding;
  } else {
    if (len != zoneAt + 5 || (text[zoneAt] != '+' && text[zoneAt] != '-')) return kCodecBadEncoding;
    unsigned offsetHours, offsetMins;
    if (TwoDigits(text + zoneAt + 1, &offsetHours) || TwoDigits(text + zoneAt + 3, &offsetMins))
      return kCodecBadEncoding;
    if (offsetHours > 23 || offsetMins > 59) return kCodecBadEncoding;
    // The text is local time, equal to UTC plus the offset. The offset is therefore subtracted
    // below: +0100 gives 60 minutes, which takes 3600 seconds off.
    offsetMinutes = (text[zoneAt] == '+' ? 1 : -1) * static_cast<int64_t>(offsetHours * 60 + offsetMins);
  }
  // Two-digit years 00 to 69 mean 2000 to 2069, and 70 to 99 mean 1900 to 1999.
  const unsigned year = yy < 70 ? 2000 + yy : 1900 + yy;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return kCodecBadEncoding;
  int64_t days = DaysBeforeYear(year);
  for (unsigned m = 1; m < month; ++m) days += DaysInMonth(year, m);
  days += day - 1;
  const int64_t total = days * kSecondsPerDay + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  // Results before 1970 or from 2070 on are rejected. The upper bound, 36525 days times 86400 =
  // 3155760000, still fits in uint32_t. Example: 7001010000+0100 gives -3600 and fails.
  if (total < 0 || total >= DaysBeforeYear(2070) * kSecondsPerDay) return kCodecBadEncoding;
  *seconds = static_cast<uint32_t>(total);
  return 0;
}

int SecondsToUTCTime(uint32_t seconds, char text[13]) {
  int64_t days = seconds / kSecondsPerDay;
  uint32_t rest = seconds % kSecondsPerDay;
  unsigned year = 1970;
  while (days >= ((year % 4 == 0) ? 366 : 365)) days -= (year++ % 4 == 0) ? 366 : 365;
  // Instants in 2070 or later are refused, because their two-digit year would read back as 1970 or
  // later.
  if (year > 2069) return kCodecBadArgument;
  unsigned month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  // Example: 2678400 seconds is 31 days. No whole year is subtracted, January's 31 days are, and
  // this leaves month 2, day 1: 700201000000Z.
  const unsigned fields[6] = {year % 100, month, static_cast<unsigned>(days) + 1, rest / 3600, rest / 60 % 60,
                              rest % 60};
  for (int i = 0; i < 6; ++i) {
    text[2 * i] = static_cast<char>('0' + fields[i] / 10);
    text[2 * i + 1] = static_cast<char>('0' + fields[i] % 10);
  }
  text[12] = 'Z';
  return 0;
}

}  // namespace crypto
