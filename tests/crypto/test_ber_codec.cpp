// The certificate library's template codec: headers, template decoding, the canonical DER copy,
// the encoder and its value hooks, and UTCTime conversion.
#include <cstring>
#include <string>

#include "crypto/ber_codec.h"
#include "crypto/ber_hooks.h"
#include "crypto/cert_status.h"
#include "crypto/toolkit_memory.h"
#include "crypto_test_support.h"

namespace {

using namespace crypto;
using crypto_test::Bytes;
using crypto_test::FromHex;
using crypto_test::ToHex;

// SEQUENCE { INTEGER }, the integer bound to slot 1 as its content.
const BERTemplateEntry kSequenceOfInteger[] = {
    {0x30, nullptr, nullptr, 0},
    {0x02, ContentDecodeHook, nullptr, 1},
    {kBerEnd, nullptr, nullptr, 0},
};

// SET OF OCTET STRING.
const BERTemplateEntry kSetOfOctets[] = {
    {0x31 | kBerOf, nullptr, nullptr, 0},
    {0x04, nullptr, nullptr, 0},
};

// SEQUENCE { [0] EXPLICIT INTEGER OPTIONAL, BOOLEAN OPTIONAL, BIT STRING, ANY OPTIONAL }
const BERTemplateEntry kMixed[] = {
    {0x30, nullptr, nullptr, 0},
    {0xA0 | kBerOptional, nullptr, nullptr, 0},
    {0x02, SmallIntegerDecodeHook, nullptr, 1},
    {0x01 | kBerOptional, BooleanDecodeHook, nullptr, 2},
    {0x03, BitStringDecodeHook, nullptr, 3},
    {kBerAny | kBerOptional, nullptr, nullptr, 4},
    {kBerEnd, nullptr, nullptr, 0},
};

// Only the status matters here: total length, identifier and content are read into locals and
// discarded.
int ReadHeaderStatus(const Bytes& data) {
  uint32_t total = 0, idLen = 0;
  unsigned id = 0;
  BERBytes content;
  return BERReadHeader(&total, &id, &idLen, &content, data.data(), static_cast<uint32_t>(data.size()));
}

// These are the header reader's own codes. The same bytes inside BERDecode can map to a different
// code, as the last-but-one case of the next test shows.
TEST(BerHeader, ReadHeaderReportsItsOwnCodes) {
  struct Case {
    const char* hex;
    int status;
  } cases[] = {
      {"04 02 41 42", 0},
      {"04 81 02 41 42", 0},            // long form is still BER
      {"30 80 02 01 05 00 00", 0},      // indefinite, ends at 00 00
      {"04 85 00 00 00 00 01", kCertTruncated},  // five length octets
      {"04 03 41 42", kCertTruncated},  // content past the end
      {"04 82 00", kCertTruncated},     // length octets past the end
      {"1f", kCertTruncated},           // high tag number without its octets
      {"04 80 41 00 00", kCertBadInput},  // indefinite primitive
      {"04 01 41 42", kCertBadInput},   // does not fill the buffer
      {"30 80 02 01 05", kCertTruncated},  // ends before the end-of-contents octets
      {"", kCertTruncated},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadHeaderStatus(FromHex(c.hex)), c.status) << c.hex;
}

TEST(BerHeader, IndefiniteNestingIsBounded) {
  Bytes within, beyond;
  // Opens exactly kBerMaxDepth indefinite-length sequences, and the next line closes each one with
  // end-of-contents octets.
  for (unsigned i = 0; i < kBerMaxDepth; ++i) within.insert(within.end(), {0x30, 0x80});
  for (unsigned i = 0; i < kBerMaxDepth; ++i) within.insert(within.end(), {0x00, 0x00});
  EXPECT_EQ(ReadHeaderStatus(within), 0);
  // Two levels past the limit must be refused even though every level is closed.
  for (unsigned i = 0; i < kBerMaxDepth + 2; ++i) beyond.insert(beyond.end(), {0x30, 0x80});
  for (unsigned i = 0; i < kBerMaxDepth + 2; ++i) beyond.insert(beyond.end(), {0x00, 0x00});
  EXPECT_EQ(ReadHeaderStatus(beyond), kCertBadInput);
  // Deep nesting that never closes runs out of input instead of running away.
  Bytes open(400, 0x30);
  // Sets every odd byte to the indefinite-length marker, giving 200 nested open sequences with no
  // end. Only a nonzero status is required, not a particular code.
  for (size_t i = 1; i < open.size(); i += 2) open[i] = 0x80;
  EXPECT_NE(ReadHeaderStatus(open), 0);
}

TEST(BerDecode, SequenceOfIntegerAndItsFailures) {
  struct Case {
    const char* hex;
    int status;
    const char* content;  // of the INTEGER when decoded
  } cases[] = {
      {"30 03 02 01 05", 0, "05"},
      {"30 80 02 01 05 00 00", 0, "05"},
      {"30 04 02 02 01 00", 0, "0100"},
      {"30 03 02 01 05 00", kCertBadEncoding, nullptr},  // trailing byte
      {"30 03 04 01 05", kCertBadInput, nullptr},        // wrong identifier
      {"30 00", kCertBadInput, nullptr},                 // mandatory element missing
      {"30 06 02 01 05 02 01 06", kCertBadInput, nullptr},  // content longer than the children
      {"30 04 02 03 05", kCertBadInput, nullptr},        // child runs past its parent
      {"30 85 00 00 00 00 03 02 01 05", kCertBadInput, nullptr},  // header failures are 1797 here
      {"31 03 02 01 05", kCertBadInput, nullptr},
  };
  for (const Case& c : cases) {
    const Bytes data = FromHex(c.hex);
    BERBytes value;
    // The slots array is indexed by each entry's last field. Index 0 stays null because entries
    // carrying 0 bind nothing.
    void* slots[2] = {nullptr, &value};
    uint32_t consumed = 0;
    // The consumed count is filled in but not checked here.
    EXPECT_EQ(BERDecode(&consumed, kSequenceOfInteger, slots, data.data(), static_cast<uint32_t>(data.size())),
              c.status)
        << c.hex;
    if (c.status == 0) {
      // ContentDecodeHook stores only the INTEGER's content without its header, so "02 02 01 00"
      // yields "0100".
      EXPECT_EQ(ToHex(value.data, value.len), c.content) << c.hex;
    }
  }
}

TEST(BerDecode, OptionalElementsAndHooks) {
  struct Case {
    const char* hex;
    int status;
    uint16_t version;
    int boolean;
    uint32_t bitLen;
    uint32_t unused;
    uint32_t anyLen;
  } cases[] = {
      {"30 04 03 02 05 a0", 0, 0, 0, 1, 5, 0},
      {"30 0d a0 03 02 01 02 01 01 ff 03 01 00 05 00", 0, 2, 1, 0, 0, 2},
      {"30 07 01 01 00 03 02 00 ff", 0, 0, 0, 1, 0, 0},
      {"30 04 03 02 08 ff", kCertBadInput, 0, 0, 0, 0, 0},           // unused count above 7
      {"30 03 03 01 03", kCertBadInput, 0, 0, 0, 0, 0},              // unused bits without data
      {"30 0a a0 05 02 03 01 00 00 03 01 00", kCertBadInput, 0, 0, 0, 0, 0},  // more than 16 bits
      {"30 05 a0 03 02 01 02", kCertBadInput, 0, 0, 0, 0, 0},  // BIT STRING missing
  };
  for (const Case& c : cases) {
    const Bytes data = FromHex(c.hex);
    uint16_t version = 0;
    int boolean = 0;
    BERBitString bits;
    BERBytes any;
    // One slot per bound entry in kMixed, numbered 1 to 4. The ANY slot receives the whole
    // element, so the "05 00" of the second case gives anyLen 2.
    void* slots[5] = {nullptr, &version, &boolean, &bits, &any};
    // A null consumed pointer is accepted when the caller does not need the count.
    EXPECT_EQ(BERDecode(nullptr, kMixed, slots, data.data(), static_cast<uint32_t>(data.size())), c.status) << c.hex;
    // On failure the slot values are left unchecked, since decoding may have stopped partway.
    if (c.status != 0) continue;
    EXPECT_EQ(version, c.version) << c.hex;
    EXPECT_EQ(boolean, c.boolean) << c.hex;
    EXPECT_EQ(bits.len, c.bitLen) << c.hex;
    EXPECT_EQ(bits.unusedBits, c.unused) << c.hex;
    EXPECT_EQ(any.len, c.anyLen) << c.hex;
  }
}

TEST(BerDecode, UnboundSubtreesAreOnlyMeasured) {
  // The inner SEQUENCE has no bound slot: its children are not decoded, so a wrong child passes.
  const BERTemplateEntry entries[] = {
      {0x30, nullptr, nullptr, 0},
      {0x30, nullptr, nullptr, 0},
      {0x02, nullptr, nullptr, 0},
      {kBerEnd, nullptr, nullptr, 0},
      {0x04, ContentDecodeHook, nullptr, 1},
      {kBerEnd, nullptr, nullptr, 0},
  };
  const Bytes data = FromHex("30 08 30 03 04 01 00 04 01 07");
  BERBytes octets;
  void* slots[2] = {nullptr, &octets};
  EXPECT_EQ(BERDecode(nullptr, entries, slots, data.data(), static_cast<uint32_t>(data.size())), 0);
  EXPECT_EQ(ToHex(octets.data, octets.len), "07");
  // The DER check walks every element and sees the mismatch.
  BEROutput der;
  EXPECT_EQ(BERDecodeToDER(&der, entries, data.data(), static_cast<uint32_t>(data.size())), kCertBadEncoding);
}

TEST(BerDecodeToDer, RewritesBerIntoDer) {
  struct Case {
    const BERTemplateEntry* entries;
    const char* in;
    const char* der;  // nullptr: refused with 1793
  } cases[] = {
      {kSequenceOfInteger, "30 80 02 01 05 00 00", "3003020105"},
      {kSequenceOfInteger, "30 81 04 02 81 01 05", "3003020105"},
      {kSequenceOfInteger, "30 03 02 01 05", "3003020105"},
      {kSetOfOctets, "31 06 04 01 02 04 01 01", "31 06 04 01 01 04 01 02"},
      {kSetOfOctets, "31 07 04 02 01 01 04 01 01", "31 07 04 01 01 04 02 01 01"},
      {kMixed, "30 04 03 02 05 bf", "3004030205a0"},  // unused bits cleared
      {kSequenceOfInteger, "30 03 02 01 05 00", nullptr},  // more than one element
      {kSequenceOfInteger, "30 03 04 01 05", nullptr},
      {kSequenceOfInteger, "30 80 02 01 05", nullptr},
  };
  for (const Case& c : cases) {
    const Bytes in = FromHex(c.in);
    BEROutput out;
    const int status = BERDecodeToDER(&out, c.entries, in.data(), static_cast<uint32_t>(in.size()));
    if (c.der == nullptr) {
      EXPECT_EQ(status, kCertBadEncoding) << c.in;
      continue;
    }
    ASSERT_EQ(status, 0) << c.in;
    EXPECT_EQ(ToHex(out.data, out.len), ToHex(FromHex(c.der))) << c.in;
    // On success the caller owns out.data and frees it with ToolkitFree.
    ToolkitFree(out.data);
  }
}

// Runs one encode hook into a fresh encoder with `kind` as the tag, then finishes. Returns the hex
// of the output, or "error" on failure, with the code passed back through `status` when given. An
// empty string means the hook wrote nothing.
std::string EncodeWith(BEREncodeHook hook, uint32_t kind, const void* slot, int* status = nullptr) {
  BEREncoder encoder;
  int result = hook(&encoder, kind, slot);
  BEROutput out;
  if (result == 0) result = encoder.Finish(&out);
  if (status != nullptr) *status = result;
  if (result != 0) return "error";
  std::string hex = ToHex(out.data, out.len);
  ToolkitFree(out.data);
  return hex;
}

TEST(BerEncodeHooks, IntegersAndBitStrings) {
  struct IntegerCase {
    const char* value;
    const char* encoding;
  } integers[] = {{"00 80", "02020080"}, {"", "020100"}, {"00 00 01", "020101"}, {"7f", "02017f"}, {"ff 01", "020300ff01"}};
  for (const IntegerCase& c : integers) {
    const Bytes value = FromHex(c.value);
    const BERBytes bytes{value.data(), static_cast<uint32_t>(value.size())};
    EXPECT_EQ(EncodeWith(IntegerEncodeHook, 0x02, &bytes), c.encoding) << c.value;
  }
  struct BitCase {
    const char* bits;
    const char* encoding;
  } named[] = {{"60", "03020560"}, {"80 00", "03020780"}, {"00", "030100"}, {"ff", "030200ff"}, {"01 00", "03020001"}};
  for (const BitCase& c : named) {
    const Bytes value = FromHex(c.bits);
    const BERBitString bits{value.data(), static_cast<uint32_t>(value.size()), 0};
    EXPECT_EQ(EncodeWith(NamedBitStringEncodeHook, 0x03, &bits), c.encoding) << c.bits;
  }
  const unsigned char octet = 0xFF;
  const BERBitString withUnused{&octet, 1, 3};
  // Unlike the named form, this hook keeps the given unused count and clears those low bits: FF
  // with 3 unused becomes F8.
  EXPECT_EQ(EncodeWith(BitStringEncodeHook, 0x03, &withUnused), "030203f8");
  int status = 0;
  const BERBitString bad{&octet, 1, 8};
  EncodeWith(BitStringEncodeHook, 0x03, &bad, &status);
  EXPECT_EQ(status, kCodecBadArgument);
  const uint16_t small = 0x0180;
  EXPECT_EQ(EncodeWith(SmallIntegerEncodeHook, 0x02, &small), "02020180");
  const int yes = 1, no = 0;
  EXPECT_EQ(EncodeWith(BooleanEncodeHook, 0x01, &yes), "0101ff");
  // A false boolean makes the hook write nothing, so the encoding is empty.
  EXPECT_EQ(EncodeWith(BooleanEncodeHook, 0x01, &no), "");
}

TEST(BerEncoder, TemplateEncodeSortsSetsAndSecondFinishIsRefused) {
  const Bytes b = FromHex("04 01 02"), a = FromHex("04 01 01");
  BEREncoder encoder;
  // The SET begun here comes out with its raw children reordered: b was put before a, but a is
  // written first.
  ASSERT_EQ(encoder.Begin(0x31, true), 0);
  ASSERT_EQ(encoder.PutRaw(b.data(), 3), 0);
  ASSERT_EQ(encoder.PutRaw(a.data(), 3), 0);
  ASSERT_EQ(encoder.End(), 0);
  BEROutput out;
  ASSERT_EQ(encoder.Finish(&out), 0);
  EXPECT_EQ(ToHex(out.data, out.len), "3106040101040102");
  ToolkitFree(out.data);
  BEROutput again;
  // A finished encoder refuses a second Finish.
  EXPECT_EQ(encoder.Finish(&again), kCodecBadArgument);

  // A template with a constructed entry and a slot value: the sequence is rebuilt around it.
  const Bytes integer = FromHex("02 01 05");
  // The slot holds a whole encoded element. The entry has no hook, so the element is placed inside
  // the rebuilt SEQUENCE header.
  BERBytes slot{integer.data(), 3};
  void* slots[2] = {nullptr, &slot};
  const BERTemplateEntry entries[] = {
      {0x30, nullptr, nullptr, 0}, {0x02, nullptr, nullptr, 1}, {kBerEnd, nullptr, nullptr, 0}};
  ASSERT_EQ(BEREncode(&out, entries, slots), 0);
  EXPECT_EQ(ToHex(out.data, out.len), "3003020105");
  ToolkitFree(out.data);
  void* empty[2] = {nullptr, nullptr};
  EXPECT_EQ(BEREncode(&out, entries, empty), kCertBadValue);  // mandatory value missing
}

TEST(BerEncoder, LongContentGetsMinimalLongForm) {
  for (uint32_t len : {127u, 128u, 255u, 256u, 65535u, 65536u}) {
    std::vector<unsigned char> header;
    BERWriteHeader(header, 0x04, len);
    BERElement parsed;
    Bytes element = header;
    // Appends zero content so the parsed element is complete within the buffer.
    element.resize(header.size() + len);
    ASSERT_EQ(BERParseHeader(&parsed, element.data(), static_cast<uint32_t>(element.size())), 0) << len;
    EXPECT_EQ(parsed.contentLen, len);
    // Minimal long form: 128 needs one length octet after 0x81 (3 bytes in all), 256 needs two,
    // and 65536 needs three.
    const size_t expected = len < 128 ? 2 : len < 256 ? 3 : len < 65536 ? 4 : 5;
    EXPECT_EQ(header.size(), expected) << len;
  }
}

// Two-digit years 70 to 99 fall in the 1900s and 00 to 69 in the 2000s. An offset is undone to
// reach UTC, so +0100 subtracts 3600 seconds and -0130 adds 5400. The result must stay within 1970
// to 2069 after the offset. 946684800 is (30 * 365 + 7) * 86400, the start of 2000.
TEST(UtcTime, ConvertsWithOffsetsAndRefusesBadText) {
  struct Case {
    const char* text;
    int status;
    uint32_t seconds;
  } cases[] = {
      {"700101000000Z", 0, 0},
      {"991231235959Z", 0, 946684799},
      {"000101000000+0100", 0, 946684800 - 3600},
      {"000101000000-0130", 0, 946684800 + 5400},
      {"0001010000Z", 0, 946684800},
      {"000229120000Z", 0, 951825600},  // leap day of 2000
      {"690101000000Z", 0, 3124224000u},  // 2069
      {"691231235959-0001", kCodecBadEncoding, 0},  // past 2069 after the offset
      {"700101000000+0001", kCodecBadEncoding, 0},  // before 1970 after the offset
      {"010229000000Z", kCodecBadEncoding, 0},
      {"001301000000Z", kCodecBadEncoding, 0},
      {"000101240000Z", kCodecBadEncoding, 0},
      {"000101000060Z", kCodecBadEncoding, 0},
      {"000101000000+2400", kCodecBadEncoding, 0},
      {"000101000000", kCodecBadEncoding, 0},
      {"00010100000Z", kCodecBadEncoding, 0},
      {"0001010000a0Z", kCodecBadEncoding, 0},
      {"000101000000z", kCodecBadEncoding, 0},
  };
  for (const Case& c : cases) {
    uint32_t seconds = 0;
    EXPECT_EQ(UTCTimeToSeconds(reinterpret_cast<const unsigned char*>(c.text), static_cast<uint32_t>(std::strlen(c.text)),
                               &seconds),
              c.status)
        << c.text;
    if (c.status == 0) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

TEST(UtcTime, FormatsAndRoundTrips) {
  // SecondsToUTCTime writes exactly 13 characters, YYMMDDHHMMSSZ, with no terminating NUL, so the
  // text is always read with an explicit length.
  char text[13];
  for (uint32_t seconds : {0u, 946684799u, 951825600u, 1704067199u, 3124224000u}) {
    ASSERT_EQ(SecondsToUTCTime(seconds, text), 0);
    uint32_t back = 0;
    ASSERT_EQ(UTCTimeToSeconds(reinterpret_cast<const unsigned char*>(text), 13, &back), 0);
    EXPECT_EQ(back, seconds);
  }
  ASSERT_EQ(SecondsToUTCTime(946684799u, text), 0);
  EXPECT_EQ(std::string(text, 13), "991231235959Z");
  EXPECT_EQ(SecondsToUTCTime(3155760000u, text), kCodecBadArgument);  // 2070
}

TEST(CertStatusTranslation, KeepOrDefaultAndCodecChain) {
  // The default replaces ordinary failures, while success, no-memory and cancellation are passed
  // through unchanged.
  EXPECT_EQ(StatusKeepOrDefault(kCertBadInput, kCertBadIssuer), kCertBadIssuer);
  EXPECT_EQ(StatusKeepOrDefault(kCertNoMemory, kCertBadIssuer), kCertNoMemory);
  EXPECT_EQ(StatusKeepOrDefault(kCertCancelled, kCertBadIssuer), kCertCancelled);
  EXPECT_EQ(StatusKeepOrDefault(0, kCertBadIssuer), 0);
  const int codec[] = {kCodecTruncated, kCodecBadEncoding, kCodecOutputLength, kCodecNoMemory, kCodecBadArgument};
  const int cert[] = {kCertTruncated, kCertBadInput, kCertOutputLength, kCertNoMemory, kCertBadValue};
  const int low[] = {6, 5, 10, 128, 2};
  // The three arrays are parallel: each codec code maps to the cert code and the low code at the
  // same index.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(CodecToCertStatus(codec[i]), cert[i]);
    EXPECT_EQ(CodecToLowStatus(codec[i]), low[i]);
  }
  EXPECT_EQ(ToolkitToCertStatus(537), kCertEncodingTooLong);
  // Codes without a mapping come back unchanged.
  EXPECT_EQ(ToolkitToCertStatus(540), 540);
}

}  // namespace
