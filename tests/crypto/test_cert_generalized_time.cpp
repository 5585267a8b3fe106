// GeneralizedTime text: parsing, normalising to UTC, formatting and comparing.
#include <cstring>
#include <string>

#include "crypto/cert_status.h"
#include "crypto/generalized_time.h"
#include "crypto_test_support.h"

namespace {

using namespace crypto;

// Parse measures the literal with strlen, so the parser gets exactly the text characters and no
// terminating zero.
int Parse(const char* text, GeneralizedTimeRecord* record) {
  return ParseGeneralizedTime(record, reinterpret_cast<const unsigned char*>(text),
                              static_cast<uint32_t>(std::strlen(text)));
}

std::string Format(GeneralizedTimeRecord record) {
  // 26 bytes is more than the longest form expected below, "20000101120000.123456Z" at 22
  // characters.
  char text[26];
  uint32_t len = 0;
  // Any nonzero status becomes "error", which matches no expected form, so a formatting failure
  // shows up as a mismatch for that row.
  if (FormatGeneralizedTime(text, &len, &record) != 0) return "error";
  return std::string(text, len);
}

TEST(GeneralizedTime, ParsesNormalisesAndFormats) {
  struct Case {
    const char* text;
    int status;
    const char* formatted;  // the normalised UTC form
  } cases[] = {
      {"20000229120000Z", 0, "20000229120000Z"},
      {"19000229120000Z", 0, "19000229120000Z"},  // no century rule
      {"20010229120000Z", kCertBadValue, nullptr},
      {"19991231230000-0130", 0, "20000101003000Z"},
      {"20000101003000+0130", 0, "19991231230000Z"},
      {"20000301000000+0001", 0, "20000229235900Z"},
      {"20000101120000.500Z", 0, "20000101120000.5Z"},
      {"20000101120000,123456", 0, "20000101120000.123456Z"},
      {"2000010112", 0, "20000101120000Z"},
      {"200001011230", 0, "20000101123000Z"},
      {"2000010112.5Z", 0, "20000101123000Z"},    // half an hour
      {"200001011230.25Z", 0, "20000101123015Z"},  // a quarter of a minute
      {"20000101120000ZX", kCertBadValue, nullptr},
      {"20000101120000.1234567Z", kCertBadValue, nullptr},
      {"20000101120000.Z", kCertBadValue, nullptr},
      {"2000010112000000Z", kCertBadValue, nullptr},  // a third pair
      {"20000101126000Z", kCertBadValue, nullptr},
      {"20000101240000Z", kCertBadValue, nullptr},
      {"20000132120000Z", kCertBadValue, nullptr},
      {"20001301120000Z", kCertBadValue, nullptr},
      {"20000101120000+2400", kCertBadValue, nullptr},
      {"20000101120000+01", kCertBadValue, nullptr},
      {"200001011", kCertBadValue, nullptr},
      {"99991231230000-0100", kCertBadValue, nullptr},  // past 9999
      {"2000010112000a", kCertBadValue, nullptr},
  };
  // Every row must give its listed status, and only rows that parse are checked further.
  for (const Case& c : cases) {
    GeneralizedTimeRecord record;
    EXPECT_EQ(Parse(c.text, &record), c.status) << c.text;
    if (c.status == 0) {
      // Accepted text comes back in UTC: "19991231230000-0130" is 1h30 behind UTC, so 23:00 plus
      // 1h30 rolls over to 00:30 on 1 January 2000.
      EXPECT_EQ(record.zoneOffset, 0) << c.text;
      EXPECT_EQ(Format(record), c.formatted) << c.text;
    }
  }
}

TEST(GeneralizedTime, ComparesFieldByField) {
  GeneralizedTimeRecord a, b;
  ASSERT_EQ(Parse("20000101120000.25Z", &a), 0);
  ASSERT_EQ(Parse("20000101120000.5Z", &b), 0);
  // The records differ only in their fraction, .25 against .5, so the comparison has to reach the
  // fractional field.
  EXPECT_LT(CompareGeneralizedTime(a, b), 0);
  EXPECT_GT(CompareGeneralizedTime(b, a), 0);
  EXPECT_EQ(CompareGeneralizedTime(a, a), 0);
  GeneralizedTimeRecord local = a;
  local.hour = 13;
  local.zoneOffset = 60;  // 13:00 at +0100 is 12:00 UTC
  // This is equal only if the offset is applied before comparing: 13:00 minus 60 minutes is 12:00,
  // the hour of a. A raw field-by-field comparison would call local the later time.
  EXPECT_EQ(CompareGeneralizedTime(a, local), 0);
}

TEST(GeneralizedTime, ElementDecodingCodes) {
  GeneralizedTimeRecord record;
  // A null element and the four digits "2000" are expected to give different codes,
  // kCertBadEncoding and kCertBadInput.
  EXPECT_EQ(DecodeGeneralizedTimeElement(nullptr, 0, &record), kCertBadEncoding);
  const unsigned char bad[] = "2000";
  EXPECT_EQ(DecodeGeneralizedTimeElement(bad, 4, &record), kCertBadInput);
}

}  // namespace
