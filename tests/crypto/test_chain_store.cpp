// The certificate chain store with the built-in test root: chain blocks made by the project's
// tools (certs/chain_cases.txt), damaged blocks, and the store's index operations.
#include <cstdlib>
#include <cstring>

#include "cert_test_files.h"
#include "crypto/builtin_root.h"
#include "crypto/cert_chain_store.h"
#include "crypto/certificate.h"
#include "crypto/toolkit_memory.h"

namespace {

using namespace crypto;
using cert_test::Bytes;
using cert_test::ReadCaseList;
using cert_test::ReadCertFile;

// The chain fixtures are issued under the project's test root; a build that embeds another root
// (TAVORO_ROOT_CERT) cannot validate them.
bool BuiltWithTestRoot() { return BuiltinRootCertificate() == ReadCertFile("root.der"); }

#define REQUIRE_TEST_ROOT() \
  if (!BuiltWithTestRoot()) GTEST_SKIP() << "this build embeds another root certificate"

int Parse(CCertChainStore& store, const Bytes& block, int validate = 1) {
  return store.ParseChainBlock(block.data(), static_cast<uint32_t>(block.size()), validate);
}

TEST(ChainStore, BuiltInRootStandsAlone) {
  CCertChainStore store;
  EXPECT_EQ(store.Count(), 1u);
  EXPECT_EQ(store.Validate(), 1);
}

TEST(ChainStore, BlocksValidateAsListed) {
  REQUIRE_TEST_ROOT();
  const auto rows = ReadCaseList("chain_cases.txt");
  ASSERT_GE(rows.size(), 15u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    SCOPED_TRACE(row[0]);
    const Bytes block = ReadCertFile(row[0]);
    CCertChainStore store;
    const int expected = row[1] == "ok" ? static_cast<int>(block.size()) : -1;
    EXPECT_EQ(Parse(store, block), expected);
    // Without validation every well-formed block is taken as it is.
    CCertChainStore unchecked;
    EXPECT_EQ(Parse(unchecked, block, 0), static_cast<int>(block.size()));
    EXPECT_EQ(unchecked.Validate(), row[1] == "ok" ? 1 : 0);
  }
}

void PutU32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A block of one 5-byte item (30 03 02 01 05) with the given pad count and pad bytes.
Bytes OneItemBlock(uint32_t pad, unsigned char padByte = 0) {
  Bytes item;
  PutU32(item, pad << 24 | 5);
  item.insert(item.end(), {0x30, 0x03, 0x02, 0x01, 0x05});
  item.insert(item.end(), pad, padByte);
  Bytes block;
  PutU32(block, static_cast<uint32_t>(item.size()));
  block.insert(block.end(), item.begin(), item.end());
  return block;
}

TEST(ChainStore, DamagedBlocksAreRefused) {
  ASSERT_EQ(OneItemBlock(3).size(), 16u);
  {
    CCertChainStore store;
    EXPECT_EQ(Parse(store, OneItemBlock(3), 0), 16);
    EXPECT_EQ(Parse(store, OneItemBlock(7), 0), 20);  // pad up to 7 is allowed when it keeps the alignment
  }
  const Bytes good = ReadCertFile("chain_good.bin");
  struct Case {
    const char* what;
    Bytes block;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated by one byte", Bytes(good.begin(), good.end() - 1)});
  cases.push_back({"head only", Bytes(good.begin(), good.begin() + 4)});
  cases.push_back({"fewer than four bytes", Bytes(good.begin(), good.begin() + 3)});
  cases.push_back({"pad 8", OneItemBlock(8)});
  cases.push_back({"pad that does not reach a multiple of 4", OneItemBlock(2)});
  cases.push_back({"pad bytes that are not zero", OneItemBlock(3, 0x55)});
  Bytes pastBlock = good;
  pastBlock[5] = 0x7F;  // the first certificate claims more than the block holds
  cases.push_back({"length past the block", pastBlock});
  Bytes headTooLarge = good;
  headTooLarge[3] = static_cast<unsigned char>(headTooLarge[3] + 4);
  cases.push_back({"head larger than the data", headTooLarge});
  Bytes huge = good;
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
  cases.push_back({"head of 4 GiB", huge});
  cases.push_back({"item shorter than its word", Bytes{0, 0, 0, 2, 0, 0}});
  for (const Case& c : cases) {
    CCertChainStore store;
    EXPECT_EQ(Parse(store, c.block, 0), -1) << c.what;
  }
  CCertChainStore store;
  EXPECT_EQ(store.ParseChainBlock(nullptr, 0, 0), -1);
}

TEST(ChainStore, EmptyBlockAndTrailingBytes) {
  REQUIRE_TEST_ROOT();
  CCertChainStore store;
  const Bytes empty = {0, 0, 0, 0};
  EXPECT_EQ(Parse(store, empty), 4);
  EXPECT_EQ(store.Count(), 1u);
  // Bytes after the block belong to whatever follows it in the file.
  Bytes followed = ReadCertFile("chain_good.bin");
  const int length = static_cast<int>(followed.size());
  followed.insert(followed.end(), {1, 2, 3});
  CCertChainStore other;
  EXPECT_EQ(Parse(other, followed), length);
  EXPECT_EQ(other.Count(), 3u);
}

TEST(ChainStore, FailedValidationKeepsTheAppendedCertificates) {
  REQUIRE_TEST_ROOT();
  CCertChainStore store;
  EXPECT_EQ(Parse(store, ReadCertFile("chain_wrong_issuer.bin")), -1);
  EXPECT_EQ(store.Count(), 2u);
}

uint32_t GetU32(const Bytes& in, size_t at) {
  return uint32_t{in[at]} << 24 | uint32_t{in[at + 1]} << 16 | uint32_t{in[at + 2]} << 8 | in[at + 3];
}

// The last key of the store, to compare contents before and after a call.
Bytes LastKey(CCertChainStore& store) {
  unsigned char* key = nullptr;
  uint32_t length = 0;
  if (store.GetCertKey(CCertChainStore::kLastItem, &key, &length) != 1) return {};
  Bytes copy(key, key + length);
  std::free(key);
  return copy;
}

// A block whose first certificate reads and whose second does not leaves the store as it was:
// a caller that reuses the store must not find (and validate) the front of a cut chain.
TEST(ChainStore, BlockThatFailsHalfwayLeavesTheStoreAsItWas) {
  REQUIRE_TEST_ROOT();
  const Bytes three = ReadCertFile("chain_three_levels.bin");
  const uint32_t first = GetU32(three, 4);
  const size_t second = 8 + (first & 0xFFFFFF) + (first >> 24);
  ASSERT_LT(second + 4, three.size());
  struct Case {
    const char* what;
    Bytes block;
  };
  std::vector<Case> cases;
  Bytes past = three;
  past[second + 1] = 0x7F;  // the second certificate claims more than the block holds
  cases.push_back({"second certificate past the block", past});
  Bytes badPad = three;
  badPad[second] = 0x08;
  cases.push_back({"second certificate with pad 8", badPad});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int validate : {0, 1}) {
      CCertChainStore store;
      ASSERT_EQ(Parse(store, ReadCertFile("chain_good.bin")), static_cast<int>(ReadCertFile("chain_good.bin").size()));
      const uint32_t count = store.Count();
      const Bytes key = LastKey(store);
      EXPECT_EQ(Parse(store, c.block, validate), -1);
      EXPECT_EQ(store.Count(), count);
      EXPECT_EQ(LastKey(store), key);
      EXPECT_EQ(store.Validate(), 1);

      CCertChainStore fresh;
      EXPECT_EQ(Parse(fresh, c.block, validate), -1);
      EXPECT_EQ(fresh.Count(), 1u);
      // The whole block still parses into the store afterwards.
      EXPECT_EQ(Parse(fresh, three, validate), static_cast<int>(three.size()));
      EXPECT_EQ(fresh.Count(), 4u);  // the root and the block's three certificates
    }
  }
}

TEST(ChainStore, FailuresSayWhereTheyHappened) {
  REQUIRE_TEST_ROOT();
  struct Case {
    const char* block;
    const char* reason;
  } cases[] = {
      {"chain_wrong_issuer.bin", "certificate 1: not signed by certificate 0 (status 1838)"},
      {"chain_after_ca_end.bin", "certificate 2: validity starts outside the window of certificate 1"},
      {"chain_ou_tavoro_ca2.bin", "certificate 1: intermediate without a Tavoro CA organizational unit"},
      {"chain_leaf_unknown_critical.bin", "certificate 1: does not decode"},
  };
  for (const Case& c : cases) {
    CCertChainStore store;
    EXPECT_EQ(Parse(store, ReadCertFile(c.block)), -1) << c.block;
    EXPECT_EQ(store.LastFailure(), c.reason) << c.block;
  }
  CCertChainStore store;
  EXPECT_EQ(Parse(store, OneItemBlock(2), 0), -1);
  EXPECT_EQ(store.LastFailure(), "chain block offset 4: pad 2 is wrong");
  EXPECT_EQ(Parse(store, ReadCertFile("chain_good.bin")), static_cast<int>(ReadCertFile("chain_good.bin").size()));
  EXPECT_EQ(store.LastFailure(), "");
}

TEST(ChainStore, KeysAndValidityByIndex) {
  REQUIRE_TEST_ROOT();
  CCertChainStore store;
  unsigned char* key = nullptr;
  uint32_t keyLen = 0;
  ASSERT_EQ(store.GetCertKey(CCertChainStore::kLastItem, &key, &keyLen), 1);  // the root's own key
  CCertChainStore fromRoot;
  unsigned char* rootKey = nullptr;
  uint32_t rootKeyLen = 0;
  ASSERT_EQ(fromRoot.GetCertKey(0, &rootKey, &rootKeyLen), 1);
  EXPECT_EQ(Bytes(key, key + keyLen), Bytes(rootKey, rootKey + rootKeyLen));
  std::free(key);
  std::free(rootKey);

  ASSERT_EQ(Parse(store, ReadCertFile("chain_good.bin")), static_cast<int>(ReadCertFile("chain_good.bin").size()));
  CertificateObject* leaf = nullptr;
  ASSERT_EQ(C_CreateCertObject(&leaf, nullptr), 0);
  const Bytes leafDer = ReadCertFile("signing.der");
  ASSERT_EQ(C_SetCertBER(leaf, leafDer.data(), static_cast<uint32_t>(leafDer.size())), 0);
  CertFields fields;
  ASSERT_EQ(C_GetCertFields(leaf, &fields), 0);
  ASSERT_EQ(store.GetCertKey(CCertChainStore::kLastItem, &key, &keyLen), 1);
  EXPECT_EQ(Bytes(key, key + keyLen), Bytes(fields.subjectPublicKey, fields.subjectPublicKey + fields.subjectPublicKeyLen));
  std::free(key);
  uint32_t start = 0, end = 0;
  ASSERT_EQ(store.GetCertValidity(2, &start, &end), 1);
  EXPECT_EQ(start, fields.validityStart);
  EXPECT_EQ(end, fields.validityEnd);
  C_DestroyCertObject(&leaf);
  EXPECT_EQ(store.GetCertKey(3, &key, &keyLen), 0);
  EXPECT_EQ(store.GetCertValidity(3, &start, &end), 0);
  EXPECT_EQ(store.GetCertKey(0, nullptr, &keyLen), 0);
}

TEST(ChainStore, ItemArrayDoublesWhenFull) {
  CCertChainStore store;
  EXPECT_EQ(store.Capacity(), 4u);
  for (int i = 1; i <= 4; ++i) {
    auto* bytes = static_cast<unsigned char*>(ToolkitMalloc(1));
    EXPECT_EQ(store.AddCert(bytes, 1), i);
  }
  EXPECT_EQ(store.Count(), 5u);
  EXPECT_EQ(store.Capacity(), 8u);
  EXPECT_EQ(store.Validate(), 0);  // the added bytes are no certificates
}

TEST(ChainStore, Base64CertificatesAreAppended) {
  CCertChainStore store;
  const char text[] = "MAMCAQU=";  // 30 03 02 01 05
  EXPECT_EQ(store.AddBase64Cert(text, sizeof text - 1), 1);
  EXPECT_EQ(store.AddBase64Cert("!!!!", 4), -1);
  EXPECT_EQ(store.Count(), 2u);
}

}  // namespace
