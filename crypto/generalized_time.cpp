/*
 * Converts GeneralizedTime text to a time record and back, and compares records. Parsing fills the
 * record field by field, turns a fractional hour or minute into the finer fields, then normalises
 * to UTC by removing the zone offset. Formatting and comparing also normalise first, so their
 * results are in UTC. The BER element functions wrap parsing and formatting with their own status
 * codes.
 */
#include "crypto/generalized_time.h"

#include "crypto/ber_codec.h"
#include "crypto/ber_hooks.h"
#include "crypto/cert_status.h"

namespace crypto {

namespace {

bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Reads exactly count decimal digits; *value is written only on success.
bool Digits(const unsigned char* text, uint32_t count, unsigned* value) {
  unsigned result = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!Digit(text[i])) return false;
    result = result * 10 + (text[i] - '0');
  }
  *value = result;
  return true;
}

// Moves to the previous day, taking the month length from DaysInMonth. 1 January of year 0 has no
// previous day, so its caller rejects that case first.
void StepBackDay(GeneralizedTimeRecord* r) {
  if (r->day > 1) {
    --r->day;
    return;
  }
  if (r->month > 1) {
    --r->month;
  } else {
    r->month = 12;
    --r->year;
  }
  r->day = static_cast<uint16_t>(DaysInMonth(r->year, r->month));
}

int StepForwardDay(GeneralizedTimeRecord* r) {
  if (r->day < DaysInMonth(r->year, r->month)) {
    ++r->day;
    return 0;
  }
  r->day = 1;
  if (r->month < 12) {
    ++r->month;
    return 0;
  }
  // Going past 31 December 9999 would need a fifth year digit, which the four-digit format cannot
  // hold.
  if (r->year >= 9999) return kCertBadValue;
  r->month = 1;
  ++r->year;
  return 0;
}

}  // namespace

int NormalizeGeneralizedTime(GeneralizedTimeRecord* record) {
  const int z = record->zoneOffset;
  if (z == 0) return 0;
  // Offsets are minutes east, so subtracting gives UTC. For example, 10:15 at +0130 gives minute
  // -15 and hour 9, and the borrow then yields 08:45. For a negative offset the remainder and
  // quotient are negative, so the same steps add time instead.
  int minute = record->minute - z % 60;
  int hour = record->hour - z / 60;
  while (minute < 0) minute += 60, --hour;
  while (minute > 59) minute -= 60, ++hour;
  // Works on a copy so that a failure leaves the record as it was. With an offset under 24 hours,
  // as the parser allows, one day step is enough.
  GeneralizedTimeRecord r = *record;
  if (hour < 0) {
    if (r.year == 0 && r.month == 1 && r.day == 1) return kCertBadValue;
    hour += 24;
    StepBackDay(&r);
  } else if (hour >= 24) {
    hour -= 24;
    if (StepForwardDay(&r) != 0) return kCertBadValue;
  }
  r.hour = static_cast<uint16_t>(hour);
  r.minute = static_cast<uint16_t>(minute);
  r.zoneOffset = 0;
  *record = r;
  return 0;
}

int ParseGeneralizedTime(GeneralizedTimeRecord* record, const unsigned char* text, uint32_t len) {
  // The record is reset first, so it holds zeros after any failure.
  GeneralizedTimeRecord r;
  *record = r;
  unsigned year, month, day, hour;
  if (text == nullptr || len < 10 || !Digits(text, 4, &year) || !Digits(text + 4, 2, &month) ||
      !Digits(text + 6, 2, &day) || !Digits(text + 8, 2, &hour))
    return kCertBadValue;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23) return kCertBadValue;
  r.year = static_cast<uint16_t>(year);
  r.month = static_cast<uint16_t>(month);
  r.day = static_cast<uint16_t>(day);
  r.hour = static_cast<uint16_t>(hour);
  int pairs = 0;  // minute, then second
  bool fractionRead = false;
  uint32_t pos = 10;
  while (pos < len) {
    const unsigned char c = text[pos];
    if (Digit(c)) {
      unsigned value;
      // Minute and second each come as two digits up to 59, and never after a fraction.
      if (pairs >= 2 || fractionRead || len - pos < 2 || !Digits(text + pos, 2, &value) || value > 59)
        return kCertBadValue;
      (pairs == 0 ? r.minute : r.second) = static_cast<uint16_t>(value);
      ++pairs;
      pos += 2;
    } else if (c == '.' || c == ',') {
      if (fractionRead) return kCertBadValue;
      ++pos;
      uint32_t digits = 0;
      uint64_t value = 0;
      while (pos < len && Digit(text[pos])) {
        if (++digits > 6) return kCertBadValue;
        value = value * 10 + (text[pos++] - '0');
      }
      if (digits == 0) return kCertBadValue;
      if (pos < len && text[pos] != '+' && text[pos] != '-' && text[pos] != 'Z') return kCertBadValue;
      // Scales to millionths, so ".5" becomes 500000.
      for (uint32_t i = digits; i < 6; ++i) value *= 10;  // millionths
      // A fraction of the hour or of the minute becomes the following fields.
      uint64_t micros = value;
      // A fraction of .5 of the hour gives 1800000000 micros, which becomes minute 30 and second
      // 0; .25 of a minute gives 15 seconds.
      if (pairs == 0) micros *= 3600;
      if (pairs == 1) micros *= 60;
      if (pairs < 2) {
        const uint64_t wholeSeconds = micros / 1000000;
        if (pairs == 0) r.minute = static_cast<uint16_t>(wholeSeconds / 60);
        r.second = static_cast<uint16_t>(wholeSeconds % 60);
        micros %= 1000000;
      }
      r.fraction = static_cast<uint32_t>(micros);
      fractionRead = true;
    } else if (c == '+' || c == '-') {
      unsigned hh, mm;
      if (len - pos != 5 || !Digits(text + pos + 1, 2, &hh) || !Digits(text + pos + 3, 2, &mm) || hh > 23 ||
          mm > 59)
        return kCertBadValue;
      r.zoneOffset = static_cast<int16_t>((c == '+' ? 1 : -1) * static_cast<int>(hh * 60 + mm));
      // The zone must be exactly a sign plus four digits at the end. Text with neither Z nor an
      // offset keeps offset 0.
      pos = len;
    } else if (c == 'Z') {
      if (pos + 1 != len) return kCertBadValue;
      pos = len;
    } else {
      return kCertBadValue;
    }
  }
  const int status = NormalizeGeneralizedTime(&r);
  if (status != 0) return status;
  *record = r;
  return 0;
}

int DecodeGeneralizedTimeElement(const unsigned char* data, uint32_t len, GeneralizedTimeRecord* record) {
  if (data == nullptr || len == 0) return kCertBadEncoding;
  return ParseGeneralizedTime(record, data, len) == 0 ? 0 : kCertBadInput;
}

int FormatGeneralizedTime(char text[26], uint32_t* len, GeneralizedTimeRecord* record) {
  // Normalises the caller's record in place before writing it.
  if (NormalizeGeneralizedTime(record) != 0) return kCertBadValue;
  const unsigned fields[6] = {record->year, record->month, record->day, record->hour, record->minute, record->second};
  const unsigned widths[6] = {4, 2, 2, 2, 2, 2};
  uint32_t pos = 0;
  for (int i = 0; i < 6; ++i) {
    unsigned value = fields[i];
    for (unsigned w = widths[i]; w > 0; --w) {
      text[pos + w - 1] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    pos += widths[i];
  }
  if (record->fraction != 0) {
    text[pos++] = '.';
    uint32_t fraction = record->fraction % 1000000;
    // Trailing zeros are dropped below, so 250000 is written as .25.
    unsigned digits = 6;
    while (fraction % 10 == 0) fraction /= 10, --digits;
    for (unsigned i = digits; i > 0; --i) {
      text[pos + i - 1] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    pos += digits;
  }
  // No terminating NUL is written; the length comes back in *len.
  text[pos++] = 'Z';
  *len = pos;
  return 0;
}

int EncodeGeneralizedTimeElement(BEREncoder* encoder, unsigned tag, uint32_t /*flags*/,
                                 const GeneralizedTimeRecord* record) {
  // Formats a copy so that the caller's const record is not normalised.
  GeneralizedTimeRecord copy = *record;
  char text[26];
  uint32_t len = 0;
  const int status = FormatGeneralizedTime(text, &len, &copy);
  if (status != 0) return status;
  return BERPutValue(encoder, reinterpret_cast<const unsigned char*>(text), len, tag);
}

int CompareGeneralizedTime(GeneralizedTimeRecord a, GeneralizedTimeRecord b) {
  if (int status = NormalizeGeneralizedTime(&a); status != 0) return status;
  if (int status = NormalizeGeneralizedTime(&b); status != 0) return status;
  // The fields run from most to least significant, so the first difference decides the result.
  const int64_t fa[7] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.fraction};
  const int64_t fb[7] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.fraction};
  for (int i = 0; i < 7; ++i)
    if (fa[i] != fb[i]) return fa[i] > fb[i] ? 1 : -1;
  return 0;
}

}  // namespace crypto
