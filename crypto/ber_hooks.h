#pragma once
// Value hooks shared by the certificate library's templates, and the UTCTime conversion of
// certificate validity (unsigned 32-bit seconds since 1970-01-01 00:00:00 UTC).
#include <cstdint>

#include "crypto/ber_codec.h"

namespace crypto {

struct BERBitString {
  const unsigned char* data = nullptr;
  uint32_t len = 0;
  uint32_t unusedBits = 0;
};

// Decode hooks; the slot type follows each name.
int ContentDecodeHook(const BERElement& element, void* slot);     // BERBytes: the content octets
int BooleanDecodeHook(const BERElement& element, void* slot);     // int: 1 when the first octet is set
int IntegerContentDecode(const BERElement& element, void* slot);  // BERBytes: unsigned, leading zeros dropped
int SmallIntegerDecodeHook(const BERElement& element, void* slot);  // uint16_t
int BitStringDecodeHook(const BERElement& element, void* slot);     // BERBitString
int UTCTimeDecodeHook(const BERElement& element, void* slot);       // uint32_t seconds
// The bits as an unsigned value of `bits` bits, the first bit highest; more significant bits
// than that (or more than 32) is 2049.
int BitStringToBits(const BERElement& element, unsigned bits, uint32_t* value);

// Encode hooks; `kind` carries the identifier in its low byte.
int OptionalOctetsEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot);  // BERBytes
int BooleanEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot);         // int
int SmallIntegerEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot);    // uint16_t
int IntegerEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot);         // BERBytes
int BitStringEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot);       // BERBitString
int NamedBitStringEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot);  // BERBitString
int UTCTimeEncodeHook(BEREncoder* encoder, uint32_t kind, const void* slot);         // uint32_t

// YYMMDDHHMM[SS](Z|+hhmm|-hhmm); 2049 for anything else or a result past 2069.
int UTCTimeToSeconds(const unsigned char* text, uint32_t len, uint32_t* seconds);
// 13 characters YYMMDDHHMMSSZ; 2052 past 2069.
int SecondsToUTCTime(uint32_t seconds, char text[13]);

// Days of a month (1-12); February has 29 days in every year divisible by 4.
unsigned DaysInMonth(unsigned year, unsigned month);

}  // namespace crypto
