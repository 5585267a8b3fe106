#pragma once
// GeneralizedTime values: the time record, parsing the text form YYYYMMDDHH[MM[SS]][.f][Z|+hhmm]
// into it, formatting it back, normalising to UTC and comparing. Codes: 1793, 1795, 1797.
#include <cstdint>

namespace crypto {

class BEREncoder;

struct GeneralizedTimeRecord {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint32_t fraction = 0;  // millionths of a second
  int16_t zoneOffset = 0;  // minutes east of UTC
};

// 0 or 1795; the record comes out normalised to UTC.
int ParseGeneralizedTime(GeneralizedTimeRecord* record, const unsigned char* text, uint32_t len);
// 1793 for missing or empty contents, 1797 when parsing fails.
int DecodeGeneralizedTimeElement(const unsigned char* data, uint32_t len, GeneralizedTimeRecord* record);
// Writes at most 22 characters (room for 26); 1795 when normalisation fails.
int FormatGeneralizedTime(char text[26], uint32_t* len, GeneralizedTimeRecord* record);
int EncodeGeneralizedTimeElement(BEREncoder* encoder, unsigned tag, uint32_t flags, const GeneralizedTimeRecord* record);
// Applies a non-zero zone offset; 1795 when the year would pass 9999.
int NormalizeGeneralizedTime(GeneralizedTimeRecord* record);
// Positive when a is later, negative when earlier, 0 when equal. A failed normalisation
// returns its status (1795), so callers check the inputs first.
int CompareGeneralizedTime(GeneralizedTimeRecord a, GeneralizedTimeRecord b);

}  // namespace crypto
