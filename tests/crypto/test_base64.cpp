// Base64 through the encode and decode families: RFC 4648 vectors whole and in pieces of every
// size, OpenSSL's encoder as a second opinion, and the decoder's refusals.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "crypto/base64.h"
#include "crypto/operation_families.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/crypto_test_support.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// Owns one algorithm object set up for Base64 and destroys it when the scope ends, so each codec
// run starts from a fresh object.
class Base64Object {
 public:
  Base64Object() {
    EXPECT_EQ(CreateAlgorithmObject(&m_object), kOk);
    EXPECT_EQ(SetAlgorithmInfo(m_object, GetAlgInfoBase64, nullptr), kOk);
  }
  ~Base64Object() { DestroyAlgorithmObject(&m_object); }
  AlgorithmObject* get() { return m_object; }

 private:
  AlgorithmObject* m_object = nullptr;
};

// `text` collects output up to the point of failure. `status` is the last call's code.
struct Result {
  int status = kOk;
  std::string text;
};

// Runs the whole input through encode (or decode) in pieces of `piece` bytes (0: in one piece).
Result RunCodec(bool encode, const std::string& input, size_t piece) {
  Base64Object b64;
  Result r;
  EXPECT_EQ(encode ? EncodeInit(b64.get()) : DecodeInit(b64.get()), kOk);
  // Makes the loop run once with the whole input. Empty input skips the loop, so only the final
  // call runs.
  if (piece == 0) piece = input.size() + 1;
  unsigned char out[4096];
  for (size_t at = 0; at < input.size(); at += piece) {
    const auto* in = reinterpret_cast<const unsigned char*>(input.data() + at);
    const auto n = static_cast<uint32_t>(std::min(piece, input.size() - at));
    // Reset before each call, so a failed call cannot leave an earlier count behind.
    uint32_t outLen = 0;
    r.status = encode ? EncodeUpdate(b64.get(), out, &outLen, sizeof out, in, n)
                      : DecodeUpdate(b64.get(), out, &outLen, sizeof out, in, n);
    // Returns at the first failing update without calling the final. The text written so far stays
    // in the result.
    if (r.status != kOk) return r;
    r.text.append(reinterpret_cast<char*>(out), outLen);
  }
  uint32_t outLen = 0;
  // The final flushes whatever the updates held back. Its output is kept only when it succeeds.
  r.status = encode ? EncodeFinal(b64.get(), out, &outLen, sizeof out) : DecodeFinal(b64.get(), out, &outLen, sizeof out);
  if (r.status == kOk) r.text.append(reinterpret_cast<char*>(out), outLen);
  return r;
}

TEST(Base64, RfcVectorsInEveryPieceSize) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    // Piece sizes run up to the encoded length for both directions. A size at or above the plain
    // length just means one update when encoding.
    for (size_t piece = 0; piece <= encoded.size(); ++piece) {
      Result e = RunCodec(true, plain, piece);
      EXPECT_EQ(e.status, kOk);
      EXPECT_EQ(e.text, encoded) << "piece " << piece;
      Result d = RunCodec(false, encoded, piece);
      EXPECT_EQ(d.status, kOk);
      EXPECT_EQ(d.text, plain) << "piece " << piece;
    }
  }
}

TEST(Base64, AgreesWithOpenSSLAndRoundTrips) {
  // A fixed seed keeps the random inputs the same on every run. Lengths stepping by 7 pass through
  // every remainder mod 3, so each padding case appears.
  std::mt19937 rng(11);
  for (size_t len = 0; len < 300; len += 7) {
    std::string plain(len, '\0');
    for (auto& c : plain) c = static_cast<char>(rng());
    // EVP_EncodeBlock writes a terminating NUL that it does not count. For len = 7, the buffer is
    // 4 * 3 + 1 = 13 and n is 12.
    std::string expected(4 * ((len + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                                  reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(len));
    expected.resize(static_cast<size_t>(n));
    // Pieces of 5 and 3 line up with neither the 3-byte input groups nor the 4-character output
    // groups, so the codec must carry partial groups across updates.
    Result e = RunCodec(true, plain, 5);
    EXPECT_EQ(e.text, expected);
    Result d = RunCodec(false, expected, 3);
    EXPECT_EQ(d.status, kOk);
    EXPECT_EQ(d.text, plain);
  }
}

TEST(Base64, UpdatesHoldBackWhatTheFinalNeeds) {
  Base64Object b64;
  unsigned char out[16];
  // Starts at a value no call should return, so the check below shows the update really set it.
  uint32_t outLen = 99;
  ASSERT_EQ(EncodeInit(b64.get()), kOk);
  ASSERT_EQ(EncodeUpdate(b64.get(), out, &outLen, sizeof out, reinterpret_cast<const unsigned char*>("abc"), 3), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outLen), "YWJj");
  ASSERT_EQ(EncodeFinal(b64.get(), out, &outLen, sizeof out), kOk);
  EXPECT_EQ(outLen, 0u);
  // The object is used again after a final without a new init. A single byte is held back, since
  // only the final knows whether padding is needed.
  ASSERT_EQ(EncodeUpdate(b64.get(), out, &outLen, sizeof out, reinterpret_cast<const unsigned char*>("a"), 1), kOk);
  EXPECT_EQ(outLen, 0u);
  // The padded group needs 4 bytes, so capacity 3 is refused. The next line shows the held byte
  // survives the refusal.
  EXPECT_EQ(EncodeFinal(b64.get(), out, &outLen, 3), kErrOutputLength);
  ASSERT_EQ(EncodeFinal(b64.get(), out, &outLen, sizeof out), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outLen), "YQ==");

  ASSERT_EQ(DecodeInit(b64.get()), kOk);
  ASSERT_EQ(DecodeUpdate(b64.get(), out, &outLen, sizeof out, reinterpret_cast<const unsigned char*>("YWJj"), 4), kOk);
  // Unlike the encoder, the decoder keeps even a complete group back for the final.
  EXPECT_EQ(outLen, 0u);
  ASSERT_EQ(DecodeFinal(b64.get(), out, &outLen, sizeof out), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outLen), "abc");
}

TEST(Base64, DecodeStatuses) {
  struct Case {
    const char* text;
    int status;
    const char* plain;
  };
  // The two cases without notes: a group of only pads is refused as bad data, and a whole group
  // followed by two characters with no pads leaves a partial group at the final.
  const Case cases[] = {
      {"Y W\r\nJ\tj", kOk, "abc"},   // white space between characters
      {"YW=j", kOk, "a"},            // a pad in third place ends the group
      {"YQ==YQ==", kErrData, ""},    // pad in the middle
      {"YWJ", kErrInputLength, ""},  // partial group at the final
      {"YW*j", kErrData, ""},        // outside the alphabet
      {"Y===", kErrData, ""},        // pad among the first two
      {"====", kErrData, ""},
      {"YWJjZA", kErrInputLength, ""},
  };
  for (const Case& c : cases) {
    // Each text is tried whole, one character per update, and split across updates in threes. The
    // status must not depend on where the input is split.
    for (size_t piece : {0, 1, 3}) {
      Result r = RunCodec(false, c.text, piece);
      EXPECT_EQ(r.status, c.status) << c.text << " piece " << piece;
      if (c.status == kOk) {
        EXPECT_EQ(r.text, c.plain) << c.text;
      }
    }
  }
}

TEST(Base64, OutputCapacityIsCheckedBeforeWriting) {
  Base64Object b64;
  unsigned char out[8] = {};
  uint32_t outLen = 0;
  ASSERT_EQ(EncodeInit(b64.get()), kOk);
  // Six bytes encode to 8 characters, one more than the capacity of 7.
  EXPECT_EQ(EncodeUpdate(b64.get(), out, &outLen, 7, reinterpret_cast<const unsigned char*>("abcdef"), 6),
            kErrOutputLength);
  // On refusal, outLen reports the size that was needed. out[0] still being 0 shows nothing was
  // written.
  EXPECT_EQ(outLen, 8u);
  EXPECT_EQ(out[0], 0);

  // Decoding stops at the group that does not fit; the groups before it are written.
  ASSERT_EQ(DecodeInit(b64.get()), kOk);
  // Three 4-character groups each decode to 3 bytes. Capacity 4 holds the first group but not the
  // second.
  EXPECT_EQ(DecodeUpdate(b64.get(), out, &outLen, 4, reinterpret_cast<const unsigned char*>("YWJjYWJjYWJj"), 12),
            kErrOutputLength);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");

  // A final without room keeps the group: it can be asked again with room.
  ASSERT_EQ(DecodeInit(b64.get()), kOk);
  ASSERT_EQ(DecodeUpdate(b64.get(), out, &outLen, 8, reinterpret_cast<const unsigned char*>("YW=="), 4), kOk);
  // Zero capacity is refused, and the next call shows the pending group was kept.
  EXPECT_EQ(DecodeFinal(b64.get(), out, &outLen, 0), kErrOutputLength);
  ASSERT_EQ(DecodeFinal(b64.get(), out, &outLen, 8), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outLen), "a");
}

}  // namespace
